// Screenshots of the shared controls in the product's style: the on/off
// switch, a header collapsing at three widths and shadowed cards in two
// accents, on a private X display with openbox, written to
// <build>/screenshots/.  Exits 77 (skipped) where Xvfb or openbox is missing.
#include <QApplication>
#include <QFile>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>
#include <cstdio>
#include <memory>

#include "core/config_manager.h"
#include "core/defaults.h"
#include "fakes/private_home.h"
#include "fakes/screenshots.h"
#include "fakes/x11_session.h"
#include "gui/toolkit/controls/card_shadow.h"
#include "gui/toolkit/controls/header_chrome.h"
#include "gui/toolkit/controls/toggle_switch.h"
#include "gui/theme/icons.h"
#include "gui/theme/palettes.h"
#include "gui/theme/stylesheets.h"
#include "gui/theme/tokens.h"
#include "gui/theme/typography.h"

using namespace orvane;
using namespace orvane::test::shots;
namespace theme = orvane::gui::theme;
namespace controls = orvane::gui::controls;

namespace {

QLabel* text(const QString& s, const char* property = nullptr) {
    auto* l = new QLabel(s);
    if (property) l->setProperty(property, true);
    return l;
}

// A settings row with its switch, the way a settings section lays one out.
void switch_shot(bool on, const QString& name) {
    QWidget panel;
    panel.setObjectName(QStringLiteral("switchPanel"));
    theme::palettes::set_stylesheet(&panel, QStringLiteral("QWidget#switchPanel { background: %1; }")
                                                .arg(QString::fromLatin1(theme::BG_SURFACE)));
    auto* row = new QHBoxLayout(&panel);
    row->setContentsMargins(20, 16, 20, 16);
    auto* words = new QVBoxLayout;
    words->addWidget(text(QStringLiteral("Interface sounds")));
    words->addWidget(text(QStringLiteral("A soft chime when the day's tasks are done."), "muted"));
    row->addLayout(words, 1);
    row->addWidget(controls::make_toggle(on, [](bool) {}, nullptr, QColor(theme::palettes::current_accent())));
    panel.resize(440, 76);
    panel.show();
    settle(400);  // the thumb has slid home
    save_widget(&panel, name);
}

// A header like the main window's: the wordmark that never gives ground and
// the controls in their order of giving ground.
struct Header {
    QWidget bar;
    QHBoxLayout* layout = new QHBoxLayout(&bar);
    std::unique_ptr<controls::HeaderChrome> chrome;
    Header() {
        bar.setObjectName(QStringLiteral("headerBar"));
        theme::palettes::set_stylesheet(
            &bar, QStringLiteral("QWidget#headerBar { background: %1; }"
                                 "QPushButton { background: rgba(255,255,255,0.06); border: 1px solid %2;"
                                 " border-radius: 14px; padding: 5px 12px; color: %3; }"
                                 "QLabel#status { color: #3DD68C; padding: 0 6px; }")
                      .arg(QString::fromLatin1(theme::BG_SURFACE), QString::fromLatin1(theme::BORDER_SUBTLE),
                           QString::fromLatin1(theme::TEXT_PRIMARY)));
        layout->setContentsMargins(16, 10, 16, 10);
        layout->setSpacing(0);
        auto* mark = text(QStringLiteral("Orvane"), "h2");
        mark->setFixedWidth(170);
        layout->addWidget(mark);
        layout->addStretch(1);
        chrome = std::make_unique<controls::HeaderChrome>(&bar, layout);
        const QString accent = theme::palettes::current_accent();
        auto* all = new controls::CollapsiblePill(QStringLiteral("\u2726 All features"));
        auto* feedback = new controls::CollapsiblePill(QStringLiteral("\u2709 Feedback"));
        auto* cowork = new controls::CollapsiblePill(QStringLiteral("\u25ce Co-work"));
        auto* search = new controls::CollapsiblePill(QStringLiteral("Search"), nullptr,
                                                     theme::icons::icon_search(QStringLiteral("#F5F7FA")));
        search->setToolTip(QStringLiteral("Find anything"));
        auto* focus = new controls::CollapsiblePill(QStringLiteral("\u25c9 Focus"));
        auto* status = new controls::CollapsibleStatus(QStringLiteral("\u25cf Active"));
        status->setObjectName(QStringLiteral("status"));
        QWidget* order[] = {all, feedback, cowork, search, focus, status};
        for (QWidget* w : order) {
            layout->addWidget(w);
            if (w != status) controls::add_gap(layout, 8);
            chrome->add(w);
        }
        (void)accent;
    }
    void shoot(int width, const QString& name) {
        bar.resize(width, bar.sizeHint().height());
        settle(250);
        std::printf("%s: width %d, %d collapsed\n", qPrintable(name), width, chrome->collapsed_count());
        save_widget(&bar, name);
    }
};

// The Today page's cards with their shadow, on the page's background.
void cards_shot(const QString& name) {
    QWidget page;
    page.setObjectName(QStringLiteral("shadowPage"));
    theme::palettes::set_stylesheet(&page, QStringLiteral("QWidget#shadowPage { background: %1; }")
                                               .arg(QString::fromLatin1(theme::BG_BASE)));
    auto* col = new QVBoxLayout(&page);
    col->setContentsMargins(36, 28, 36, 40);
    col->setSpacing(30);
    const struct {
        const char* title;
        const char* line;
    } cards[] = {{"Now", "Writing the quarterly summary \u00b7 25 min left"},
                 {"Tasks (1/3)", "Draft the outline \u2713   Review numbers   Send to Mira"},
                 {"Activity", "2 h 10 min focused today, 3 short breaks"}};
    for (const auto& c : cards) {
        auto* box = new QGroupBox(QString::fromUtf8(c.title));
        box->setObjectName(QStringLiteral("shadowCard"));
        theme::palettes::set_stylesheet(
            box, QStringLiteral("QGroupBox#shadowCard { background: %1; border: 1px solid %2; border-radius: %3px;"
                                " margin-top: 30px; color: %4; font-size: 14px; font-weight: 700; }"
                                "QGroupBox#shadowCard::title { subcontrol-origin: margin; subcontrol-position: top left;"
                                " left: 4px; top: 4px; }")
                     .arg(QString::fromLatin1(theme::BG_CARD), QString::fromLatin1(theme::BORDER_SUBTLE))
                     .arg(theme::RADIUS_MD)
                     .arg(QString::fromLatin1(theme::TEXT_PRIMARY)));
        controls::add_card_shadow(box);  // blur 24, offset 4, alpha 60
        auto* inner = new QVBoxLayout(box);
        inner->setContentsMargins(16, 16, 16, 16);
        inner->addWidget(text(QString::fromUtf8(c.line)));
        auto* row = new QHBoxLayout;
        auto* edit = new QLineEdit;
        edit->setPlaceholderText(QStringLiteral("Add a task and hit Enter\u2026"));
        row->addWidget(edit, 1);
        row->addWidget(new QPushButton(QStringLiteral("+ Add")));
        inner->addLayout(row);
        col->addWidget(box);
    }
    page.resize(560, 520);
    page.show();
    settle(300);
    save_widget(&page, name);
}

}  // namespace

int main(int argc, char** argv) {
    test::PrivateHome home("controls-shots");
    if (!home.valid()) return 2;
    test::XSession session;
    if (!start_display(session, "1280x800x24", "controls")) return 77;
    QApplication app(argc, argv);
    theme::typography::load_app_fonts();
    app.setFont(theme::typography::app_default_font());
    ConfigManager config(home.path().toStdString() + "/config.json", default_config());
    theme::palettes::apply(&config);
    theme::stylesheets::compose_app_stylesheet(&config);

    switch_shot(true, QStringLiteral("switch-on"));
    switch_shot(false, QStringLiteral("switch-off"));

    {
        Header h;
        h.bar.show();
        h.shoot(1100, QStringLiteral("header-probe"));
        const std::vector<int> t = h.chrome->measure_thresholds();
        h.shoot(t.front() + 40, QStringLiteral("header-widest"));
        h.shoot((t[2] + t[3]) / 2, QStringLiteral("header-middle"));
        h.shoot(t.back() - 30, QStringLiteral("header-narrowest"));
    }
    QFile::remove(out_dir() + QStringLiteral("/header-probe.png"));

    for (const char* palette : {"teal", "rose"}) {
        config.set({"settings", "ui_palette"}, palette);
        theme::palettes::apply(&config);
        theme::stylesheets::compose_app_stylesheet(&config);
        cards_shot(QStringLiteral("cards-shadow-%1").arg(QLatin1String(palette)));
    }
    return finish("controls");
}
