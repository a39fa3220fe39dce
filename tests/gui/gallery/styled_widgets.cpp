// The standard widgets under the application stylesheet.
#include <QApplication>
#include <QCalendarWidget>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QDoubleSpinBox>
#include <QElapsedTimer>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPixmap>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QSlider>
#include <QSpinBox>
#include <QTabWidget>
#include <QTimeEdit>
#include <QVBoxLayout>
#include <cstdio>
#include <memory>

#include "core/config_manager.h"
#include "fakes/event_wait.h"
#include "gallery.h"
#include "gui/theme/badges.h"
#include "gui/theme/palettes.h"
#include "gui/theme/stylesheets.h"

namespace orvane::gallery {

namespace theme = orvane::gui::theme;

void settle(int ms) {
    QElapsedTimer t;
    t.start();
    while (t.elapsed() < ms) orvane::test::run_events_once();
}

void Shots::save(const QPixmap& pixmap, const QString& name) {
    const QString path = folder_ + QLatin1Char('/') + name + QStringLiteral(".png");
    if (pixmap.isNull() || !pixmap.save(path)) {
        std::printf("gallery: could not save %s\n", qPrintable(path));
        ++failures_;
        return;
    }
    ++count_;
}

void Shots::window(QWidget* w, const QString& name) {
    w->show();
    w->raise();
    settle(250);
    save(w->grab(), name);
}

void Shots::screen_area(int x, int y, int width, int height, const QString& name) {
    QScreen* screen = QGuiApplication::primaryScreen();
    save(screen ? screen->grabWindow(0, x, y, width, height) : QPixmap(), name);
}

namespace {

QLabel* label(const QString& text, const char* property = nullptr) {
    auto* l = new QLabel(text);
    if (property) l->setProperty(property, true);
    return l;
}

QPushButton* button(const QString& text, const char* property = nullptr, bool enabled = true) {
    auto* b = new QPushButton(text);
    if (property) b->setProperty(property, true);
    b->setEnabled(enabled);
    return b;
}

std::unique_ptr<QWidget> build_page(const QString& title) {
    auto page = std::make_unique<QWidget>();
    page->setWindowTitle(title);
    auto* outer = new QVBoxLayout(page.get());
    outer->setContentsMargins(24, 24, 24, 24);
    outer->setSpacing(14);

    auto* head = new QHBoxLayout;
    head->addWidget(label(title, "h1"));
    head->addWidget(theme::badges::beta_pill());
    head->addStretch(1);
    outer->addLayout(head);
    outer->addWidget(label("Section heading", "h2"));
    outer->addWidget(label("Muted helper text under a heading, as settings rows use it.", "muted"));
    outer->addWidget(label("MICRO LABEL", "micro"));

    auto* buttons = new QHBoxLayout;
    buttons->addWidget(button("Primary"));
    buttons->addWidget(button("Secondary", "secondary"));
    buttons->addWidget(button("Delete", "danger"));
    buttons->addWidget(button("Disabled", nullptr, false));
    buttons->addStretch(1);
    outer->addLayout(buttons);

    auto* grid = new QGridLayout;
    grid->setHorizontalSpacing(12);
    grid->setVerticalSpacing(10);
    auto* line = new QLineEdit;
    line->setPlaceholderText("Type a task");
    auto* bad = new QLineEdit("not-a-time");
    bad->setProperty("error", true);
    auto* combo = new QComboBox;
    combo->addItems({"Gentle", "Balanced", "Firm"});
    auto* off_combo = new QComboBox;
    off_combo->addItem("Disabled choice");
    off_combo->setEnabled(false);
    auto* spin = new QSpinBox;
    spin->setRange(0, 120);
    spin->setValue(25);
    spin->setSuffix(" min");
    auto* dspin = new QDoubleSpinBox;
    dspin->setValue(1.5);
    auto* date = new QDateEdit(QDate(2026, 12, 14));
    date->setCalendarPopup(true);
    auto* time = new QTimeEdit(QTime(21, 0));
    grid->addWidget(line, 0, 0);
    grid->addWidget(bad, 0, 1);
    grid->addWidget(combo, 1, 0);
    grid->addWidget(off_combo, 1, 1);
    grid->addWidget(spin, 2, 0);
    grid->addWidget(dspin, 2, 1);
    grid->addWidget(date, 3, 0);
    grid->addWidget(time, 3, 1);
    outer->addLayout(grid);

    auto* checks = new QHBoxLayout;
    auto* on = new QCheckBox("Reminders");
    on->setChecked(true);
    checks->addWidget(on);
    checks->addWidget(new QCheckBox("Sounds"));
    auto* radio = new QRadioButton("Cloud");
    radio->setChecked(true);
    checks->addWidget(radio);
    checks->addWidget(new QRadioButton("Local"));
    checks->addStretch(1);
    outer->addLayout(checks);

    auto* lower = new QHBoxLayout;
    auto* list = new QListWidget;
    list->addItems({"Write the report", "Review the draft", "Send it off"});
    list->setCurrentRow(1);
    list->setFixedHeight(130);
    lower->addWidget(list, 1);
    auto* tabs = new QTabWidget;
    auto* tab_body = new QWidget;
    auto* tab_layout = new QVBoxLayout(tab_body);
    auto* slider = new QSlider(Qt::Horizontal);
    slider->setValue(60);
    tab_layout->addWidget(slider);
    auto* progress = new QProgressBar;
    progress->setValue(40);
    progress->setTextVisible(false);
    tab_layout->addWidget(progress);
    tab_layout->addStretch(1);
    tabs->addTab(tab_body, "Today");
    tabs->addTab(new QWidget, "Week");
    tabs->addTab(new QWidget, "Month");
    tabs->setFixedHeight(130);
    lower->addWidget(tabs, 1);
    outer->addLayout(lower);

    auto* cardframe = new QFrame;
    cardframe->setObjectName("card");
    auto* card_layout = new QVBoxLayout(cardframe);
    card_layout->addWidget(label("A card surface with a primary action"));
    auto* named = new QPushButton("Named primary");
    named->setObjectName("primaryBtn");
    card_layout->addWidget(named);
    outer->addWidget(cardframe);
    page->resize(720, page->sizeHint().height());
    return page;
}

}  // namespace

void styled_widgets(ConfigManager& config, Shots& shots) {
    struct Variant {
        const char* name;
        const char* palette;
        bool contrast;
    };
    for (const Variant& v : {Variant{"theme-teal", "teal", false}, Variant{"theme-rose", "rose", false},
                             Variant{"theme-high-contrast", "teal", true}}) {
        config.set({"settings", "ui_palette"}, v.palette);
        config.set({"settings", "high_contrast"}, v.contrast);
        theme::palettes::apply(&config);
        theme::stylesheets::compose_app_stylesheet(&config);
        auto page = build_page(QString::fromLatin1(v.name));
        shots.window(page.get(), QString::fromLatin1(v.name));
    }
    config.set({"settings", "ui_palette"}, "teal");
    config.set({"settings", "high_contrast"}, false);
    theme::palettes::apply(&config);
    theme::stylesheets::compose_app_stylesheet(&config);
}

}  // namespace orvane::gallery
