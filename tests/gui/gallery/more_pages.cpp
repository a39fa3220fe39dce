// Surfaces beyond the standard widgets: every icon, the product mark,
// toasts of each kind and a stack of capsules.
#include <QApplication>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QScreen>
#include <QVBoxLayout>
#include <memory>

#include "core/config_manager.h"
#include "gallery.h"
#include "gui/toolkit/surfaces/capsule.h"
#include "gui/toolkit/surfaces/circle_button.h"
#include "gui/toolkit/surfaces/toast.h"
#include "gui/theme/icons.h"
#include "gui/theme/motion.h"
#include "gui/theme/palettes.h"
#include "gui/theme/stylesheets.h"

namespace orvane::gallery {

namespace theme = orvane::gui::theme;
namespace surfaces = orvane::gui::surfaces;

namespace {

void use_accent(ConfigManager& config, const char* palette) {
    config.set({"settings", "ui_palette"}, palette);
    theme::palettes::apply(&config);
    theme::stylesheets::compose_app_stylesheet(&config);
}

void icon_sheet(Shots& shots) {
    auto page = std::make_unique<QWidget>();
    auto* grid = new QGridLayout(page.get());
    grid->setContentsMargins(20, 20, 20, 20);
    grid->setHorizontalSpacing(14);
    grid->setVerticalSpacing(10);
    QStringList names = theme::icons::icon_names();
    for (const QString& n : theme::icons::icon_names())
        if (theme::icons::has_variant(n)) names << n + QStringLiteral("_off");
    const int columns = 4;
    int i = 0;
    for (const QString& name : names) {
        auto* cell = new QWidget;
        auto* row = new QHBoxLayout(cell);
        row->setContentsMargins(0, 0, 0, 0);
        row->setSpacing(6);
        for (auto [colour, size] : {std::pair{QStringLiteral("#F5F7FA"), 16}, std::pair{QStringLiteral("#18C8C8"), 16},
                                    std::pair{QStringLiteral("#F5F7FA"), 32}, std::pair{QStringLiteral("#18C8C8"), 32}}) {
            auto* l = new QLabel;
            if (auto icon = theme::icons::icon_by_name(name, colour, size))
                l->setPixmap(icon->pixmap(QSize(size, size)));
            l->setFixedSize(34, 34);
            l->setAlignment(Qt::AlignCenter);
            row->addWidget(l);
        }
        auto* caption = new QLabel(name);
        caption->setProperty("muted", true);
        row->addWidget(caption, 1);
        grid->addWidget(cell, i / columns, i % columns);
        ++i;
    }
    page->resize(1180, page->sizeHint().height());
    shots.window(page.get(), QStringLiteral("icons"));
}

void mark_page(ConfigManager& config, Shots& shots) {
    auto page = std::make_unique<QWidget>();
    auto* row = new QHBoxLayout(page.get());
    row->setContentsMargins(24, 24, 24, 24);
    row->setSpacing(24);
    const QString teal = QStringLiteral("#18C8C8"), amber = QStringLiteral("#F2C230");
    auto add = [&](const QString& caption, const QString& asset = theme::icons::mark_asset_path()) {
        auto* col = new QVBoxLayout;
        auto* mark = new QLabel;
        mark->setPixmap(theme::icons::pixmap_zuveve_mark_small(96, teal, amber, asset));
        auto* word = new QLabel;
        word->setPixmap(theme::icons::pixmap_zuveve_wordmark(170, 44, teal, amber, QStringLiteral("#F5F7FA"), asset));
        auto* small = new QLabel;
        small->setPixmap(theme::icons::pixmap_zuveve_mark_small(18, teal, amber, asset));
        col->addWidget(mark);
        col->addWidget(word);
        col->addWidget(small);
        auto* c = new QLabel(caption);
        c->setProperty("muted", true);
        col->addWidget(c);
        row->addLayout(col);
    };
    use_accent(config, "teal");
    add(QStringLiteral("teal (asset)"));
    use_accent(config, "rose");
    add(QStringLiteral("rose (asset, tinted)"));
    const QString none = QStringLiteral("/nonexistent/mark.png");
    use_accent(config, "teal");
    add(QStringLiteral("painted, teal"), none);
    use_accent(config, "rose");
    add(QStringLiteral("painted, rose"), none);
    use_accent(config, "teal");
    shots.window(page.get(), QStringLiteral("mark"));
}

void toast_page(Shots& shots) {
    auto page = std::make_unique<QWidget>();
    page->resize(900, 560);
    auto* note = new QLabel(QStringLiteral("Toasts over a window (each kind, with and without a button)"), page.get());
    note->move(24, 20);
    note->setProperty("h2", true);
    page->show();
    // Each toast sits in its own strip, so all of them show at once.
    const char* kinds[] = {"success", "info", "warning", "error"};
    int y = 60;
    for (const char* kind : kinds) {
        for (bool button : {false, true}) {
            auto* strip = new QWidget(page.get());
            strip->setGeometry(button ? 450 : 0, y, 450, 110);
            strip->show();
            surfaces::ToastOptions o;
            o.duration_ms = 60000;
            if (button) {
                o.action_label = QStringLiteral("Undo");
                o.action_callback = [] {};
            }
            const QString text = button ? QStringLiteral("Task moved to tomorrow") : QStringLiteral("Saved your changes");
            surfaces::show_toast(strip, text, QString::fromLatin1(kind), o);
        }
        y += 120;
    }
    shots.window(page.get(), QStringLiteral("toasts"));
}

void capsule_page(Shots& shots) {
    // A real top-level window behind the stack, so the capsules show over it.
    auto window = std::make_unique<QWidget>();
    window->setWindowTitle(QStringLiteral("A window"));
    window->setGeometry(140, 60, 1000, 420);
    auto* text = new QLabel(QStringLiteral("Another application's window"), window.get());
    text->move(30, 360);
    window->show();
    settle(200);
    QCursor::setPos(QPoint(640, 300));
    surfaces::CapsuleOptions plain;
    plain.duration_ms = 0;
    surfaces::show_capsule(QStringLiteral("Welcome back. Your mission for today is still open."), plain);
    surfaces::CapsuleOptions two = plain;
    two.action_label = QStringLiteral("Snooze 10 min");
    two.secondary_label = QStringLiteral("Done");
    surfaces::show_capsule(QStringLiteral("Reminder: stand up, stretch and drink a glass of water before the next "
                                          "block starts, then pick up the report where you left it."),
                           two);
    surfaces::CapsuleOptions amber = plain;
    amber.accent = QStringLiteral("#F2C230");
    amber.secondary_label = QStringLiteral("Not now");
    surfaces::show_capsule(QStringLiteral("Discord closes in 2 minutes."), amber);
    settle(700);
    const QRect area = QGuiApplication::primaryScreen()->geometry();
    shots.screen_area(area.x() + 340, area.y(), 600, 380, QStringLiteral("capsules"));
    for (auto* c : surfaces::capsule_stack()) c->dismiss();
    settle(400);
}

}  // namespace

// The dictation module's round buttons: the three kinds at two sizes, on
// the dark card they sit on.
void circle_buttons(Shots& shots) {
    auto page = std::make_unique<QWidget>();
    page->setStyleSheet(QStringLiteral("background: #151A22;"));
    auto* row = new QHBoxLayout(page.get());
    row->setContentsMargins(20, 20, 20, 20);
    row->setSpacing(16);
    for (int size : {24, 40})
        for (const char* kind : {"x", "check", "chevron"})
            row->addWidget(new surfaces::CircleButton(QString::fromLatin1(kind), QColor("#2A3340"), QColor("#F5F7FA"),
                                                      QColor("#18C8C8"), QColor("#0B1016"), size));
    shots.window(page.get(), QStringLiteral("circle_buttons"));
}

void more_pages(ConfigManager& config, Shots& shots) {
    icon_sheet(shots);
    mark_page(config, shots);
    toast_page(shots);
    capsule_page(shots);
    circle_buttons(shots);
}

}  // namespace orvane::gallery
