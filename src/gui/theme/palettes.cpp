#include "gui/theme/palettes.h"

#include <QApplication>
#include <QWidget>
#include <algorithm>
#include <array>

#include "core/caught.h"
#include "core/config_manager.h"
#include "core/rounding.h"
#include "gui/theme/look_settings.h"
#include "gui/theme/themes.h"
#include "gui/theme/tokens.h"

namespace orvane::gui::theme::palettes {

namespace {

struct AccentState {
    QString accent = QString::fromLatin1(ACCENT_DEFAULT);
    SubstitutionTable table;
    bool installed = false;
    int installs = 0;
    // The application's sheet as its composer wrote it, before recolouring.
    QString app_source;
    bool app_source_known = false;
};

// The sheet a widget was given through the recolouring setter, before
// recolouring: an accent change recolours it afresh from this.
constexpr char kSourceProperty[] = "_orvane_sheet_source";

void raw_widget_sheet(QWidget* widget, const QString& text) {
    try {
        widget->setStyleSheet(text);
    } catch (...) {
        log_caught("palettes: set_raw_stylesheet (widget->setStyleSheet)");
    }
}

void raw_app_sheet(QApplication* app, const QString& text) {
    try {
        app->setStyleSheet(text);
    } catch (...) {
        log_caught("palettes: set_raw_stylesheet (app->setStyleSheet)");
    }
}

AccentState& state() {
    static AccentState s;
    return s;
}

int hex_value(QChar c) {
    const char16_t u = c.unicode();
    if (u >= '0' && u <= '9') return u - '0';
    if (u >= 'a' && u <= 'f') return u - 'a' + 10;
    if (u >= 'A' && u <= 'F') return u - 'A' + 10;
    return -1;
}

std::optional<int> channel(const QString& s, int from, int len) {
    if (from >= s.size()) return std::nullopt;
    const QString part = s.mid(from, len);
    int v = 0;
    for (QChar c : part) {
        const int h = hex_value(c);
        if (h < 0) return std::nullopt;
        v = v * 16 + h;
    }
    return v;
}

int shade_channel(double v) {
    const double r = round_half_even(v);
    return static_cast<int>(std::clamp(r, 0.0, 255.0));
}

QString rgba_prefix(const Rgb& c) {
    return QStringLiteral("rgba(%1, %2, %3,").arg(c.r).arg(c.g).arg(c.b);
}

const std::array<const char*, 2> kBase{"#18C8C8", "#18c8c8"};
const std::array<const char*, 7> kHover{"#2ED8D8", "#2ed8d8", "#36d8d8", "#3de5e5", "#3DE5E5", "#1FD3D3", "#1fd3d3"};
const std::array<const char*, 7> kPress{"#0FA8A8", "#0fa8a8", "#0F8F8F", "#0f8f8f", "#20d0d0", "#14A6A6", "#14a6a6"};
const std::array<const char*, 5> kSoft{"#6CEBEB", "#6cebeb", "#5EE7E7", "#5ee7e7", "#6ceBEB"};
const std::array<const char*, 2> kRgba{"rgba(24, 200, 200,", "rgba(24,200,200,"};

}  // namespace

const std::vector<std::pair<QString, QString>>& PRESETS() {
    static const std::vector<std::pair<QString, QString>> p{
        {"teal", "#18C8C8"}, {"sky", "#3B9EFF"},   {"indigo", "#7C7CF0"},  {"violet", "#B06CF0"},
        {"rose", "#F0709A"}, {"coral", "#FF7A66"}, {"amber", "#F2B233"},   {"emerald", "#3DD68C"},
        {"lime", "#9BD64A"}, {"slate", "#8AA0B8"},
    };
    return p;
}

const std::vector<std::pair<QString, QString>>& PRESET_LABELS() {
    static const std::vector<std::pair<QString, QString>> l{
        {"teal", "Teal"}, {"sky", "Sky"},     {"indigo", "Indigo"}, {"violet", "Violet"},   {"rose", "Rose"},
        {"coral", "Coral"}, {"amber", "Amber"}, {"emerald", "Emerald"}, {"lime", "Lime"}, {"slate", "Slate"},
    };
    return l;
}

std::optional<QString> preset_color(const QString& name) {
    for (const auto& [n, c] : PRESETS())
        if (n == name) return c;
    return std::nullopt;
}

std::optional<Rgb> parse_color(const QString& text) {
    QString s = text;
    while (s.startsWith(QLatin1Char('#'))) s.remove(0, 1);
    if (s.size() == 3) s = QString(s[0]) + s[0] + s[1] + s[1] + s[2] + s[2];
    const auto r = channel(s, 0, 2), g = channel(s, 2, 2), b = channel(s, 4, 2);
    if (!r || !g || !b) return std::nullopt;
    return Rgb{*r, *g, *b};
}

QString to_hex(const Rgb& c) {
    return QStringLiteral("#%1%2%3")
        .arg(c.r, 2, 16, QLatin1Char('0'))
        .arg(c.g, 2, 16, QLatin1Char('0'))
        .arg(c.b, 2, 16, QLatin1Char('0'))
        .toUpper();
}

QString lighten(const QString& color, double t) {
    const auto c = parse_color(color);
    if (!c) return color;
    auto f = [t](int v) { return shade_channel(v + (255 - v) * t); };
    return to_hex({f(c->r), f(c->g), f(c->b)});
}

QString darken(const QString& color, double t) {
    const auto c = parse_color(color);
    if (!c) return color;
    auto f = [t](int v) { return shade_channel(v - v * t); };
    return to_hex({f(c->r), f(c->g), f(c->b)});
}

Shades shades_of(const QString& accent) {
    return {lighten(accent, 0.12), darken(accent, 0.16), darken(accent, 0.28), lighten(accent, 0.38)};
}

SubstitutionTable build_table(const QString& accent) {
    SubstitutionTable t;
    if (accent.compare(QLatin1String(ACCENT_DEFAULT), Qt::CaseInsensitive) == 0) return t;
    const auto rgb = parse_color(accent);
    if (!rgb) return t;
    const Shades sh = shades_of(accent);
    for (const char* s : kBase) t.emplace_back(QString::fromLatin1(s), accent);
    for (const char* s : kHover) t.emplace_back(QString::fromLatin1(s), sh.hover);
    for (const char* s : kPress) t.emplace_back(QString::fromLatin1(s), sh.press);
    for (const char* s : kSoft) t.emplace_back(QString::fromLatin1(s), sh.soft);
    for (const char* s : kRgba) t.emplace_back(QString::fromLatin1(s), rgba_prefix(*rgb));
    return t;
}

QString remap(const QString& text, const SubstitutionTable& table) {
    if (text.isEmpty() || table.empty()) return text;
    try {
        // Entries grouped by their first character, in table order; at each
        // place of the original text the first entry that matches wins and
        // the scan goes on after it.
        std::array<std::vector<const std::pair<QString, QString>*>, 128> by_first{};
        for (const auto& e : table) {
            if (e.first.isEmpty()) continue;
            const char16_t c = e.first[0].unicode();
            if (c < 128) by_first[c].push_back(&e);
        }
        QString out;
        const qsizetype n = text.size();
        const QChar* data = text.constData();
        qsizetype copied = 0;
        for (qsizetype i = 0; i < n;) {
            const char16_t c = data[i].unicode();
            const std::pair<QString, QString>* hit = nullptr;
            if (c < 128) {
                for (const auto* e : by_first[c]) {
                    const qsizetype len = e->first.size();
                    if (i + len <= n && QStringView(data + i, len) == QStringView(e->first)) {
                        hit = e;
                        break;
                    }
                }
            }
            if (!hit) {
                ++i;
                continue;
            }
            if (out.isEmpty()) out.reserve(n + n / 8);
            out.append(QStringView(data + copied, i - copied));
            out.append(hit->second);
            i += hit->first.size();
            copied = i;
        }
        if (copied == 0) return text;
        out.append(QStringView(data + copied, n - copied));
        return out;
    } catch (...) {
        log_caught("palettes: remap");
        return text;
    }
}

QString resolve_accent(const ConfigManager* config) {
    const QString custom = look::ui_accent(config).trimmed();
    if (!custom.isEmpty() && parse_color(custom)) {
        if (custom.startsWith(QLatin1Char('#'))) return custom;
        return QLatin1Char('#') + custom;
    }
    QString name = look::ui_palette(config).trimmed();
    if (name.isEmpty()) name = QStringLiteral("teal");
    if (const auto c = preset_color(name)) return *c;
    return QString::fromLatin1(ACCENT_DEFAULT);
}

namespace {

// A sheet in the default accent's texts: one built from the accent tokens
// holds the accent current then, which a later change must find again.
QString in_default_accent(const QString& text) {
    const SubstitutionTable& table = state().table;
    if (table.empty()) return text;
    SubstitutionTable back;
    back.reserve(table.size());
    for (const auto& [from_default, to_accent] : table) back.emplace_back(to_accent, from_default);
    return remap(text, back);
}

// Every sheet the recolouring setters gave, the application's included,
// recoloured for the accent now current, and every widget drawn again
// (a widget that paints itself reads the accent as it paints).
void recolour_shown() {
    auto* app = qobject_cast<QApplication*>(QCoreApplication::instance());
    if (!app) return;
    const AccentState& s = state();
    if (s.app_source_known) {
        const QString sheet = remap(s.app_source, s.table);
        if (app->styleSheet() != sheet) raw_app_sheet(app, sheet);
    }
    for (QWidget* w : QApplication::allWidgets()) {
        const QVariant source = w->property(kSourceProperty);
        if (source.isValid()) {
            const QString sheet = remap(source.toString(), s.table);
            if (w->styleSheet() != sheet) raw_widget_sheet(w, sheet);
        }
        w->update();
    }
}

}  // namespace

QString apply(const ConfigManager* config) {
    AccentState& s = state();
    const QString accent = resolve_accent(config);
    const bool changed = s.installed && accent.compare(s.accent, Qt::CaseInsensitive) != 0;
    s.accent = accent;
    s.table = build_table(accent);

    const Shades sh = shades_of(accent);
    const auto rgb = parse_color(accent).value_or(Rgb{24, 200, 200});
    const QString rgb_text = QStringLiteral("%1, %2, %3").arg(rgb.r).arg(rgb.g).arg(rgb.b);
    repoint_accent_tokens({accent, sh.hover, sh.press, sh.deep, sh.soft,
                           QStringLiteral("rgba(%1, 0.40)").arg(rgb_text),
                           QStringLiteral("rgba(%1, 0.80)").arg(rgb_text)});
    for (KeyPalette* p : {&themes::DARK(), &themes::LIGHT()}) {
        p->set("accent", accent);
        p->set("accent_hover", sh.hover);
        p->set("accent_pressed", sh.press);
        p->set("accent_text", sh.soft);
    }
    if (!s.installed) {
        s.installed = true;
        ++s.installs;
    }
    if (changed) recolour_shown();
    return accent;
}

QString current_accent() { return state().accent; }
const SubstitutionTable& current_table() { return state().table; }
bool recolouring_installed() { return state().installed; }
int recolouring_installs() { return state().installs; }

void set_stylesheet(QWidget* widget, const QString& text) {
    if (!widget) return;
    const AccentState& s = state();
    const QString sheet = s.installed ? remap(text, s.table) : text;
    widget->setProperty(kSourceProperty, in_default_accent(text));
    // The same sheet again would polish the widget and everything in it
    // anew and draw it again, though nothing changed.
    if (widget->styleSheet() == sheet) return;
    raw_widget_sheet(widget, sheet);
}

void set_app_stylesheet(QApplication* app, const QString& text) {
    if (!app) return;
    AccentState& s = state();
    s.app_source = in_default_accent(text);
    s.app_source_known = true;
    const QString sheet = s.installed ? remap(text, s.table) : text;
    if (app->styleSheet() == sheet) return;
    raw_app_sheet(app, sheet);
}

void set_raw_stylesheet(QWidget* widget, const QString& text) {
    if (!widget) return;
    // A sheet set as it is keeps its colours through an accent change.
    widget->setProperty(kSourceProperty, QVariant());
    raw_widget_sheet(widget, text);
}

void set_raw_stylesheet(QApplication* app, const QString& text) {
    if (!app) return;
    state().app_source_known = false;
    raw_app_sheet(app, text);
}

void reset_for_tests() {
    state() = AccentState{};
    repoint_accent_tokens({DEFAULT_BRAND_TEAL, DEFAULT_BRAND_TEAL_HOVER, DEFAULT_BRAND_TEAL_PRESS,
                           DEFAULT_BRAND_TEAL_DEEP, DEFAULT_TEXT_BRAND_SOFT, DEFAULT_BORDER_BRAND,
                           DEFAULT_BORDER_BRAND_STRONG});
    themes::reset_for_tests();
}

}  // namespace orvane::gui::theme::palettes
