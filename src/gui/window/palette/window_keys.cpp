#include "gui/window/palette/window_keys.h"

#include <QFont>
#include <QFontDatabase>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QShortcut>
#include <QVBoxLayout>
#include <algorithm>

#include "core/caught.h"
#include "gui/window/dashboard/dashboard.h"
#include "gui/day/day_page/day_pages.h"
#include "gui/toolkit/controls/ui_ports.h"
#include "gui/window/sidebar/sidebar_shell.h"
#include "gui/theme/palettes.h"
#include "gui/theme/tokens.h"

namespace orvane::gui::palette {

using dashboard::Dashboard;

namespace {

// The first page whose label passes the test, selected; -1 when none does.
int select_first(Dashboard& w, const std::function<bool(const QString&)>& test) {
    if (!w.tabs()) return -1;
    for (int i = 0; i < w.tabs()->count(); ++i)
        if (test(w.tabs()->tabText(i))) {
            w.tabs()->setCurrentIndex(i);
            return i;
        }
    return -1;
}

// Every handler swallows its own failure: a key never takes the window down.
void guarded(const char* what, const std::function<void()>& fn) {
    try {
        fn();
    } catch (...) {
        log_caught(what);
    }
}

QShortcut* bind(Dashboard& w, const QString& keys, std::function<void()> fn, const char* what) {
    auto* shortcut = new QShortcut(QKeySequence(keys), &w);
    shortcut->setContext(Qt::WindowShortcut);
    shortcut->setObjectName(keys);
    QObject::connect(shortcut, &QShortcut::activated, &w, [fn = std::move(fn), what] { guarded(what, fn); });
    return shortcut;
}

void focus_reminders(Dashboard& w) {
    const int index = select_first(w, [](const QString& l) {
        return l.contains("clock", Qt::CaseInsensitive) || l.contains("reminder", Qt::CaseInsensitive);
    });
    if (index < 0) return;
    w.show_clock_page(QStringLiteral("reminders"));
}

QString card_qss() {
    const QString mono = QStringLiteral("\"%1\", monospace").arg(QString::fromLatin1(theme::FONT_MONO));
    return QStringLiteral(
               "QDialog#shortcutsCard { background: %7; }"
               "QLabel#shortcutsHeading { color: %1; font-size: %2px; font-weight: %3; letter-spacing: %4px; }"
               "QLabel#shortcutsTitle { color: %5; font-size: 20px; font-weight: 700; padding-bottom: 8px; }"
               "QLabel#shortcutKey { background: %6; color: %1; border: 1px solid %8; border-radius: %9px; "
               "font-family: %10; font-size: 12px; padding: 4px 10px; }"
               "QLabel#shortcutText { color: %11; font-size: 13px; }")
        .arg(theme::TEXT_BRAND())
        .arg(theme::TYPE_LABEL.size)
        .arg(theme::TYPE_LABEL.weight)
        .arg(theme::TYPE_LABEL.letter_spacing)
        .arg(QString::fromLatin1(theme::TEXT_PRIMARY))
        .arg(QString::fromLatin1(theme::BG_INPUT))
        .arg(QString::fromLatin1(theme::BG_ELEVATED))
        .arg(QString::fromLatin1(theme::BORDER_DEFAULT))
        .arg(theme::RADIUS_SM)
        .arg(mono)
        .arg(QString::fromLatin1(theme::TEXT_SECONDARY));
}

}  // namespace

void focus_brain_dump(Dashboard& w) {
    const int index = select_first(w, [](const QString& l) { return l.contains("brain", Qt::CaseInsensitive); });
    if (index < 0) return;
    if (auto* input = w.tabs()->widget(index)->findChild<QWidget*>(QString::fromLatin1(dashboard::kBrainDumpInputName)))
        input->setFocus(Qt::ShortcutFocusReason);
}

const std::vector<ShortcutRow>& shortcut_rows() {
    static const std::vector<ShortcutRow> rows = {
        {"Ctrl + K", "Search anything (command palette)"},
        {"Ctrl + 1 to 9", "Jump to the Nth sidebar tab"},
        {"Ctrl + Tab", "Next tab  \u00b7  Ctrl + Shift + Tab for previous"},
        {"Ctrl + N", "Add or edit today's mission"},
        {"Ctrl + B", "Brain Dump (jump + focus input)"},
        {"Ctrl + R", "Reminders, in Clock"},
        {"Ctrl + ,", "Settings"},
        {"Ctrl + E", "Download my data"},
        {"Ctrl + /  \u00b7  F1", "Show this shortcut list"},
        {"Esc", "Close the focused dialog"},
        {"Tab", "Move focus through interactive elements"},
    };
    return rows;
}

ShortcutsCard::ShortcutsCard(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("shortcutsCard"));
    setWindowTitle(QString::fromLatin1(kShortcutsTitle));
    setModal(true);
    setMinimumSize(480, 420);
    theme::palettes::set_stylesheet(this, card_qss());
    auto* col = new QVBoxLayout(this);
    col->setContentsMargins(20, 20, 20, 16);
    col->setSpacing(8);
    const auto label = [this](const QString& text, const char* name) {
        auto* l = new QLabel(this);
        l->setTextFormat(Qt::PlainText);
        l->setText(text);
        l->setObjectName(QString::fromLatin1(name));
        return l;
    };
    col->addWidget(label(QStringLiteral("KEYBOARD SHORTCUTS"), "shortcutsHeading"));
    col->addWidget(label(QStringLiteral("Power-user moves"), "shortcutsTitle"));
    std::vector<QLabel*> key_labels;
    for (const ShortcutRow& r : shortcut_rows()) {
        auto* row = new QHBoxLayout;
        row->setSpacing(16);
        QLabel* keys = label(QString::fromUtf8(r.keys), "shortcutKey");
        keys->setMinimumWidth(120);
        keys->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
        QFont mono(QString::fromLatin1(theme::FONT_MONO));
        mono.setStyleHint(QFont::Monospace);
        mono.setPixelSize(12);
        keys->setFont(mono);
        key_labels.push_back(keys);
        row->addWidget(keys);
        row->addWidget(label(QString::fromUtf8(r.description), "shortcutText"), 1);
        col->addLayout(row);
    }
    // One width for every key label, so the descriptions line up.
    ensurePolished();
    int widest = 120;
    for (QLabel* keys : key_labels) {
        keys->ensurePolished();
        widest = std::max(widest, keys->sizeHint().width());
    }
    for (QLabel* keys : key_labels) keys->setMinimumWidth(widest);
    col->addStretch(1);
    auto* foot = new QHBoxLayout;
    foot->addStretch(1);
    auto* close = new QPushButton(QStringLiteral("Close"), this);
    close->setObjectName(QStringLiteral("shortcutsClose"));
    close->setCursor(Qt::PointingHandCursor);
    connect(close, &QPushButton::clicked, this, &QDialog::accept);
    foot->addWidget(close);
    col->addLayout(foot);
}

void cycle_tab(Dashboard& w, int delta) {
    if (!w.tabs() || w.tabs()->count() == 0) return;
    const int n = w.tabs()->count();
    w.tabs()->setCurrentIndex(((w.tabs()->currentIndex() + delta) % n + n) % n);
}

void show_shortcuts_help(Dashboard& w) {
    ShortcutsCard card(&w);
    w.ui().run_dialog(card);
}

void bind_shortcuts(Dashboard& w) {
    bind(w, QStringLiteral("Ctrl+K"), [&w] { w.frame().open_command_palette(w); }, "Ctrl+K");
    for (int n = 1; n <= 9; ++n)
        bind(w, QStringLiteral("Ctrl+%1").arg(n),
             [&w, n] {
                 if (w.tabs() && w.tabs()->count() >= n) w.tabs()->setCurrentIndex(n - 1);
             },
             "page key");
    bind(w, QStringLiteral("Ctrl+N"),
         [&w] {
             if (auto* pages = day_page::day_pages_of(w)) pages->open_daily_mission_prompt();
         },
         "Ctrl+N");
    bind(w, QStringLiteral("Ctrl+B"), [&w] { focus_brain_dump(w); }, "Ctrl+B");
    bind(w, QStringLiteral("Ctrl+R"), [&w] { focus_reminders(w); }, "Ctrl+R");
    bind(w, QStringLiteral("Ctrl+,"),
         [&w] {
             select_first(w, [](const QString& l) { return l.trimmed().compare("settings", Qt::CaseInsensitive) == 0; });
         },
         "Ctrl+,");
    bind(w, QStringLiteral("Ctrl+/"), [&w] { show_shortcuts_help(w); }, "Ctrl+/");
    bind(w, QStringLiteral("F1"), [&w] { show_shortcuts_help(w); }, "F1");
    bind(w, QStringLiteral("Ctrl+E"), [&w] { w.export_data_now(); }, "Ctrl+E");
    bind(w, QStringLiteral("Ctrl+Tab"), [&w] { cycle_tab(w, 1); }, "Ctrl+Tab");
    bind(w, QStringLiteral("Ctrl+Shift+Tab"), [&w] { cycle_tab(w, -1); }, "Ctrl+Shift+Tab");
    bind(w, QStringLiteral("Ctrl+Z"), [&w] { w.dashboard_undo(); }, "Ctrl+Z");
    bind(w, QStringLiteral("Ctrl+Y"), [&w] { w.dashboard_redo(); }, "Ctrl+Y");
}

}  // namespace orvane::gui::palette
