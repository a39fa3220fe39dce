#include "gui/theme/typography.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QFontDatabase>
#include <QGuiApplication>

#include "core/caught.h"
#include "gui/theme/assets.h"

namespace orvane::gui::theme::typography {

namespace {

struct FontState {
    QString family = QString::fromLatin1(FALLBACK_FAMILY);
    bool found = false;
    bool consulted = false;
};

FontState& state() {
    static FontState s;
    return s;
}

bool have_gui_application() {
    return qobject_cast<QGuiApplication*>(QCoreApplication::instance()) != nullptr;
}

bool is_generic(const QString& name) {
    static const QStringList generic{QStringLiteral("serif"), QStringLiteral("monospace"),
                                     QStringLiteral("system-ui"), QStringLiteral("sans-serif")};
    return generic.contains(name);
}

}  // namespace

const QStringList& FALLBACK_FAMILIES() {
    static const QStringList f{QStringLiteral("Segoe UI"), QStringLiteral("system-ui"), QStringLiteral("sans-serif")};
    return f;
}

const QStringList& FONT_FILE_NAMES() {
    static const QStringList n{QStringLiteral("Inter-Regular"), QStringLiteral("Inter-Medium"),
                               QStringLiteral("Inter-SemiBold"), QStringLiteral("Inter-Bold"),
                               QStringLiteral("InterVariable")};
    return n;
}

QString fonts_folder() { return assets_dir() + QStringLiteral("/fonts/Inter"); }

bool is_inter_name(const QString& name) {
    const QString n = name.trimmed().toLower();
    return n == QStringLiteral("inter") || n.startsWith(QStringLiteral("inter "));
}

std::optional<QString> choose_family(const QStringList& names, bool from_own_files) {
    for (const QString& n : names)
        if (n.trimmed().compare(QStringLiteral("inter"), Qt::CaseInsensitive) == 0) return n;
    for (const QString& n : names)
        if (is_inter_name(n)) return n;
    if (from_own_files)
        for (const QString& n : names)
            if (n.contains(QStringLiteral("inter"), Qt::CaseInsensitive)) return n;
    return std::nullopt;
}

bool load_app_fonts() { return load_app_fonts(fonts_folder()); }

bool load_app_fonts(const QString& folder) {
    FontState& s = state();
    if (s.found) return true;
    if (!have_gui_application()) return false;
    try {
        QStringList families;
        bool any = false;
        for (const QString& name : FONT_FILE_NAMES()) {
            for (const char* ext : {".ttf", ".otf"}) {
                const QString path = folder + QLatin1Char('/') + name + QLatin1String(ext);
                if (!QFileInfo::exists(path)) continue;
                const int id = QFontDatabase::addApplicationFont(path);
                if (id < 0) continue;
                any = true;
                families += QFontDatabase::applicationFontFamilies(id);
                break;
            }
        }
        if (!any) return false;
        if (const auto chosen = choose_family(families, true)) {
            s.family = *chosen;
            s.found = true;
            return true;
        }
    } catch (...) {
        log_caught("typography: load_app_fonts");
    }
    return false;
}

QString resolve_family() {
    FontState& s = state();
    if (s.found || s.consulted) return s.family;
    if (!have_gui_application()) return s.family;
    try {
        if (const auto chosen = choose_family(QFontDatabase::families(), false)) {
            s.family = *chosen;
            s.found = true;
        }
    } catch (...) {
        log_caught("typography: resolve_family");
    }
    s.consulted = true;
    return s.family;
}

bool is_inter_loaded() { return state().found; }
bool font_database_consulted() { return state().consulted; }

QFont app_default_font(int pixel_size, int weight) {
    QFont f(resolve_family());
    f.setPixelSize(pixel_size);
    f.setWeight(static_cast<QFont::Weight>(weight));
    f.setHintingPreference(QFont::PreferNoHinting);
    f.setStyleStrategy(QFont::PreferAntialias);
    return f;
}

QString css_font_stack_for(const QString& family) {
    QStringList names{family};
    for (const QString& f : FALLBACK_FAMILIES())
        if (!names.contains(f)) names << f;
    QStringList parts;
    for (const QString& n : names) parts << (is_generic(n) ? n : QLatin1Char('\'') + n + QLatin1Char('\''));
    return parts.join(QStringLiteral(", "));
}

QString css_font_stack() { return css_font_stack_for(resolve_family()); }

QString drawable_signs(const QString& text) {
    static const bool wide = [] {
        for (const auto ws : {QFontDatabase::Japanese, QFontDatabase::SimplifiedChinese,
                              QFontDatabase::TraditionalChinese, QFontDatabase::Korean})
            if (!QFontDatabase::families(ws).isEmpty()) return true;
        return false;
    }();
    if (wide) return text;
    QString out = text;
    out.replace(QChar(0xff0b), QLatin1Char('+'));
    out.replace(QChar(0xff0d), QChar(0x2212));
    return out;
}

void reset_for_tests() { state() = FontState{}; }

}  // namespace orvane::gui::theme::typography
