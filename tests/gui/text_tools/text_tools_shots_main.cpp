// Screenshots of the text tools on a private X display with openbox, in
// the product's look: each text popup idle, busy and with a result, the
// write request with its settings panel, and the preview working (with
// its shimmer) and with text.
#include <QApplication>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QToolButton>

#include "core/config_manager.h"
#include "core/defaults.h"
#include "fakes/private_home.h"
#include "fakes/product_look.h"
#include "fakes/screenshots.h"
#include "fakes/ui_ports.h"
#include "fakes/x11_session.h"
#include "gui/anywhere/text_tools/text_tools.h"
#include "gui/anywhere/text_tools/write_field.h"
#include "gui/theme/motion.h"

using namespace orvane;
using namespace orvane::test::shots;
namespace tt = orvane::gui::text_tools;

namespace {

// The popups' microphone, never clicked here: a recording never starts.
orvane::gui::dictation::MicServices silent_mic() {
    return {[](orvane::dictation::SpeechOptions) -> std::shared_ptr<orvane::dictation::SpeechWorker> { return nullptr; },
            {}};
}

const QString kEmail = QStringLiteral(
    "hey, so i looked at the numbers again and i think we should maybe push the launch a week? "
    "the onboarding flow still has bugs and marketing wont be ready until the 14th anyway. "
    "let me know what u think, we can talk tmrw");

template <class Popup, class Busy, class Result>
void three(Popup* p, const QString& name, Busy busy, Result result) {
    p->show_centered();
    settle_still(p);
    save_window(p, name + QStringLiteral("-idle"));
    busy(p);
    settle(200);
    save_window(p, name + QStringLiteral("-busy"));
    result(p);
    settle(200);
    save_window(p, name + QStringLiteral("-result"));
    p->close();
}

}  // namespace

int main(int argc, char** argv) {
    test::PrivateHome home("text-tools-shots");
    if (!home.valid()) return 2;
    test::XSession session;
    if (!start_display(session, "1280x900x24", "text-tools")) return 77;

    QApplication app(argc, argv);
    ConfigManager config(home.path().toStdString() + "/config.json", default_config());
    product_look(app, config);
    gui::theme::motion::set_reduce_motion(true);
    test::FakeUiPorts ui;

    {
        QPointer<tt::TextTransformPopup> p = new tt::TextTransformPopup(ui, kEmail, &config, silent_mic());
        three(
            p.data(), QStringLiteral("text-transform"),
            [](tt::TextTransformPopup* w) { w->chip(QStringLiteral("Professional"))->click(); },
            [](tt::TextTransformPopup* w) {
                w->set_result(QStringLiteral(
                    "Hi team,\n\nAfter reviewing the numbers, I suggest we move the launch by one week. The onboarding "
                    "flow still has open issues, and marketing will not be ready until the 14th.\n\nCould we discuss "
                    "this tomorrow?"));
            });
        delete p;
    }
    {
        QPointer<tt::SelectionActionsPopup> p =
            new tt::SelectionActionsPopup(kEmail, QStringLiteral("Rewrite this as a short status update for Slack."));
        three(
            p.data(), QStringLiteral("selection-actions"),
            [](tt::SelectionActionsPopup* w) { w->chip(QStringLiteral("Action items"))->click(); },
            [](tt::SelectionActionsPopup* w) {
                w->set_result(QStringLiteral("- [ ] Decide on a one-week launch delay\n- [ ] Fix the onboarding "
                                             "flow bugs\n- [ ] Confirm marketing is ready by the 14th"));
            });
        delete p;
    }
    {
        QPointer<tt::RewriteSelectionPopup> p = new tt::RewriteSelectionPopup(kEmail);
        three(
            p.data(), QStringLiteral("rewrite-selection"),
            [](tt::RewriteSelectionPopup* w) { w->chip(QStringLiteral("Friendly"))->click(); },
            [](tt::RewriteSelectionPopup* w) {
                w->set_result(QStringLiteral(
                    "Hi! I took another look at the numbers, and I think pushing the launch by a week might be "
                    "smart. The onboarding flow still needs some fixes, and marketing won't be ready until the 14th "
                    "anyway. What do you think? Happy to chat tomorrow!"));
            });
        delete p;
    }
    {
        QPointer<tt::WriteRequestPopup> p = new tt::WriteRequestPopup(ui, &config, silent_mic());
        p->show_centered();
        p->input()->setText(QStringLiteral("a short, warm reply thanking Sam for the intro"));
        settle_still(p);
        save_window(p, QStringLiteral("write-request"));
        p->gear()->click();
        settle_still(p->settings_panel());
        save_window(p->settings_panel(), QStringLiteral("write-settings"));
        p->settings_panel()->close();
        p->close();
        delete p;
    }
    {
        gui::theme::motion::set_reduce_motion(false);
        QPointer<tt::WritePreviewPopup> p =
            new tt::WritePreviewPopup(QStringLiteral("a short, warm reply thanking Sam for the intro"));
        p->show_centered();
        settle(600);
        save_area(p->frameGeometry(), QStringLiteral("write-preview-working"));
        p->set_text(QStringLiteral(
            "Hi Sam,\n\nThank you so much for the introduction to Priya. We had a great first call today and "
            "already found a couple of ways to work together.\n\nI really appreciate you thinking of me.\n\nBest,\nAna"));
        settle_still(p);
        save_window(p, QStringLiteral("write-preview"));
        p->close();
        delete p;
    }
    return finish("text-tools");
}
