// Screenshots of the setup wizard on a private X display with openbox,
// written to <build>/screenshots/wizard-*.png: every screen, the extras
// banner, the privacy cards, the name tooltip and the name asked at the
// finish.  Exits 77 (skipped) where Xvfb or openbox is missing.
#include <QApplication>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QTimer>
#include <QWindow>
#include <cstdio>
#include <functional>

#include "ai/profile_store.h"
#include "core/config_manager.h"
#include "core/defaults.h"
#include "fakes/private_home.h"
#include "fakes/product_look.h"
#include "fakes/screenshots.h"
#include "fakes/ui_ports.h"
#include "fakes/x11_session.h"
#include "gui/toolkit/controls/modals.h"
#include "gui/window/onboarding/wizard.h"

namespace {

using namespace orvane;
using gui::onboarding::OnboardingWizardV2;
using orvane::test::shots::settle;

bool wizard_shots_wait(const std::function<bool()>& pred, int ms = 10000) {
    QElapsedTimer t;
    t.start();
    while (!pred()) {
        if (t.elapsed() > ms) return false;
        settle(20);
    }
    return true;
}

void shoot(QWidget& w, const char* name) {
    if (!wizard_shots_wait([&] { return w.isVisible() && w.windowHandle() && w.windowHandle()->isExposed(); })) {
        std::printf("%s never showed\n", name);
        ++orvane::test::shots::failures();
        return;
    }
    settle(500);
    orvane::test::shots::save_window(&w, QString::fromUtf8(name));
}

void scroll_to(OnboardingWizardV2& w, const std::string& key) {
    QWidget* q = w.question(key);
    for (QWidget* p = q; p; p = p->parentWidget())
        if (auto* area = qobject_cast<QScrollArea*>(p)) {
            area->ensureWidgetVisible(q, 0, 0);
            const int top = q->mapTo(area->widget(), QPoint(0, 0)).y();
            area->verticalScrollBar()->setValue(top - 8);
            return;
        }
}

}  // namespace

int main(int argc, char** argv) {
    orvane::test::PrivateHome home("wizard-shots");
    if (!home.valid()) return 2;
    orvane::test::XSession session;
    if (!orvane::test::shots::start_display(session, "1280x900x24", "setup wizard")) return 77;

    QApplication app(argc, argv);
    const std::string dir = home.path().toStdString();
    ConfigManager config(dir + "/config.json", default_config());
    orvane::test::shots::product_look(app, config);
    ai::ProfileStore profiles(dir + "/profile.json");

    // The program's own boxes (the name question is shot below).
    orvane::test::FakeUiPorts ui;
    ui.real_boxes = true;
    OnboardingWizardV2 w(ui, profiles, &config);
    w.resize(700, 720);
    w.move(60, 40);
    w.show();
    shoot(w, "wizard-greeting");
    w.show_step(1);
    shoot(w, "wizard-signin");
    w.show_step(2);
    w.question("display_name")->line_edit()->setText(QStringLiteral("Gwen"));
    shoot(w, "wizard-essentials");
    scroll_to(w, "screen_awareness");
    shoot(w, "wizard-privacy-cards");
    w.show_step(3);
    shoot(w, "wizard-extras");
    w.show_step(w.day_screen_index());
    shoot(w, "wizard-day");
    w.show_step(w.final_screen_index());
    shoot(w, "wizard-final");

    // Continue on the essentials with no name: the tooltip under the field.
    w.question("display_name")->line_edit()->clear();
    w.show_step(2);
    settle(300);
    w.footer_button(QStringLiteral("Continue"))->click();
    settle(400);
    shoot(w, "wizard-name-tooltip");

    // The finish with no name asks for one in the program's own modal.
    bool asked = false;
    auto* poll = new QTimer(&app);
    poll->setInterval(50);
    QObject::connect(poll, &QTimer::timeout, [&] {
        for (QWidget* top : QApplication::topLevelWidgets())
            if (auto* m = qobject_cast<gui::controls::ZuveveModal*>(top); m && m->isVisible()) {
                poll->stop();
                shoot(*m, "wizard-name-ask");
                asked = true;
                m->reject();
                return;
            }
    });
    poll->start();
    w.finish(false);
    if (!asked) {
        std::printf("the name was never asked\n");
        ++orvane::test::shots::failures();
    }
    return orvane::test::shots::finish("setup wizard");
}
