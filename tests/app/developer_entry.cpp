// The program as it ships in developer mode, for the developer section on
// the real boot.  It is built beside the program (build/app), so it finds
// the tools folder of the application's root and the speech plug-in just
// as the program does.  Its backend is a loopback fake whose transcription
// answers the bench's sentence, and the account's token is a test token.
//
// The driver inside it checks that every button of the catalogue has its
// handler, enabled and without the not-wired note, and that no hook the
// previews and the dictation bench call is missing; it presses the
// program's narrow-window audit on the page on screen (taken as
// dev-audit-this-page.png); then it presses
// "Dictation: time it", answers its question with "Run it", sees the
// toast, waits for the bench's report (taken as
// dev-dictation-bench.png) and checks the cloud was asked once.  It prints
// "developer e2e: PASSED" or its failures, then quits.
//
// Without ORVANE_DEVELOPER_E2E_ROOT set it is the program as it ships.
#include <QAbstractButton>
#include <QApplication>
#include <QDialog>
#include <QFile>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTimer>

#include <algorithm>
#include <cstdlib>
#include <map>
#include <string>

#include "backend_address.h"
#include "core/json.h"
#include "e2e_driver.h"
#include "fakes/fake_backend.h"
#include "fakes/screenshots.h"
#include "gui/developer/dev_probes/window_sources.h"
#include "gui/developer/dev_tools/catalogue.h"
#include "gui/developer/dev_tools/dev_tools.h"
#include "gui/toolkit/surfaces/collapsible.h"
#include "gui/toolkit/surfaces/toast.h"
#include "gui/window/sidebar/sidebar_shell.h"

namespace {

using namespace orvane;
using namespace orvane::test::e2e;
using gui::dashboard::Dashboard;
namespace dev = orvane::gui::dev_tools;

constexpr char kSentence[] = "the meeting starts at nine in the morning";
constexpr char kTranscribe[] = "POST /v1/transcribe";

test::FakeBackend& backend() {
    static test::FakeBackend server;
    return server;
}


// Every row of the catalogue has its handler in the running program.
bool every_button_has_its_handler(Dashboard* w, dev::DevTools* tools) {
    tools->section()->setExpanded(true);
    std::map<QString, QPushButton*> buttons;
    for (QPushButton* b : tools->section()->findChildren<QPushButton*>()) buttons[b->text()] = b;
    int rows = 0;
    for (const auto& family : dev::catalogue())
        for (const auto& row : family.rows) {
            ++rows;
            const std::string label = row.label.toStdString();
            if (!tools->has_handler(row.handler)) fail("no handler " + row.handler + " for " + label);
            const auto it = buttons.find(row.label);
            if (it == buttons.end()) {
                fail("no button " + label);
                continue;
            }
            if (!it->second->isEnabled()) fail("the button " + label + " is disabled");
            if (it->second->toolTip().contains(QString::fromLatin1(dev::kNotWiredHere)))
                fail("the button " + label + " says its owner is not wired");
        }
    for (const std::string& hook : gui::dev_probes::absent_hooks(*w)) fail("the window lacks the hook " + hook);
    say("every one of the " + std::to_string(rows) + " buttons has its handler");
    return driver().failures.empty();
}

// The developer section's button with this label, or null.
QPushButton* button(dev::DevTools* tools, const QString& label) {
    for (QPushButton* b : tools->section()->findChildren<QPushButton*>())
        if (b->text() == label) return b;
    return nullptr;
}

bool time_a_dictation(Dashboard* w, dev::DevTools* tools) {
    QPushButton* press = button(tools, QStringLiteral("Dictation: time it"));
    if (!press) return fail("no \"Dictation: time it\" button");

    // The question, answered as a person would; then the report, read and
    // taken, and closed.
    bool asked = false;
    QString title, report;
    QTimer watch;
    watch.setInterval(100);
    QObject::connect(&watch, &QTimer::timeout, [&] {
        auto* modal = qobject_cast<QDialog*>(QApplication::activeModalWidget());
        if (!modal) return;
        if (!asked) {
            for (QAbstractButton* b : modal->findChildren<QAbstractButton*>())
                if (b->text() == QStringLiteral("Run it")) {
                    asked = true;
                    b->click();
                    return;
                }
            return;
        }
        if (!report.isEmpty()) return;
        auto* box = modal->findChild<QPlainTextEdit*>();
        if (!box) return;
        title = modal->windowTitle();
        report = box->toPlainText();
        modal->resize(1000, 620);
        test::shots::settle(400);
        test::shots::save_widget(modal, QStringLiteral("dev-dictation-bench"));
        modal->reject();
    });
    watch.start();
    press->click();
    if (!asked) return fail("the bench did not ask first");
    const QString said = QStringLiteral("Timing a dictation. This takes about half a minute; I will show you the numbers.");
    bool toasted = false;
    for (auto* toast : w->findChildren<gui::surfaces::Toast*>())
        toasted = toasted || (toast->message_label() && toast->message_label()->text() == said);
    if (!toasted) return fail("no toast says the bench is timing a dictation");
    if (!wait_for([&] { return !report.isEmpty(); }, 150000)) return fail("no report within 150 s");
    watch.stop();
    say("the bench reported");
    if (title != QStringLiteral("Dictation bench")) fail("the report's title is " + title.toStdString());
    for (const char* line :
         {"Dictation bench: 2 runs, 1.0 s of silence after the sentence\n", "\nSaid: \"", "\nLocal engine: pocketsphinx",
          "\nModels: small.en\n", "\nCloud: asked once, on the first run\n", "\nvoice activity (room level, end of speech)",
          "\naudio conditioning (16 kHz, trim, gain, edges)", "\nlocal transcription (its own model)",
          "\ncloud transcription", "\ndictionary", "\nclean-up", "\nthe way words get in",
          "\nHeard by local (its own model):\n  run 1: \"", "\nHeard by the cloud:\n  run 1: \""})
        if (!report.contains(QString::fromUtf8(line))) fail(std::string("the report lacks ") + line);
    if (!report.contains(QStringLiteral("/tools/dictation_bench --help")))
        fail("the report has no hint on the tool's --help");
    if (backend().count(kTranscribe) != 1)
        fail("the cloud was asked " + std::to_string(backend().count(kTranscribe)) + " times");
    (void)w;
    if (!driver().failures.empty()) std::printf("%s\n", report.toStdString().c_str());
    return driver().failures.empty();
}

// The narrow-window audit is the program's own: pressed, its report names
// the page on screen, not a harness it could not find (taken as
// dev-audit-this-page.png).
bool audit_the_page(Dashboard* w, dev::DevTools* tools) {
    QPushButton* press = button(tools, QStringLiteral("Narrow window: audit this page now"));
    if (!press) return fail("no \"Narrow window: audit this page now\" button");
    QString report;
    QTimer watch;
    watch.setInterval(100);
    QObject::connect(&watch, &QTimer::timeout, [&] {
        auto* modal = qobject_cast<QDialog*>(QApplication::activeModalWidget());
        auto* box = modal ? modal->findChild<QPlainTextEdit*>() : nullptr;
        if (!box || !report.isEmpty()) return;
        report = box->toPlainText();
        test::shots::settle(300);
        test::shots::save_widget(modal, QStringLiteral("dev-audit-this-page"));
        modal->reject();
    });
    watch.start();
    press->click();
    if (!wait_for([&] { return !report.isEmpty(); }, 20000)) return fail("the audit showed no report");
    const QString label = w->tabs()->tabText(w->tabs()->currentIndex());
    if (!report.startsWith(label + QStringLiteral(", window ")))
        return fail("the audit said: " + report.left(200).toStdString());
    say("the narrow-window audit measured " + label.toStdString());
    return true;
}

bool drive() {
    test::shots::open_folder();
    Dashboard* w = nullptr;
    if (!wait_for([&] { return (w = main_window()) && w->isVisible(); }, 20000))
        return fail("the main window did not come up");
    put_companion_away(w);
    // The developer section is on Settings (a page is built the first time
    // someone opens it).
    w->build_page(QStringLiteral("Settings"));
    dev::DevTools* tools = dev::DevTools::of(*w);
    if (!tools || !tools->section()) return fail("developer mode is on and there is no developer section");
    if (!every_button_has_its_handler(w, tools)) return false;
    if (!audit_the_page(w, tools)) return false;
    if (!time_a_dictation(w, tools)) return false;
    return test::shots::failures() == 0 || fail("a screenshot could not be written");
}

}  // namespace

int main(int argc, char** argv) {
    app::BootOptions options;
    if (const char* root = std::getenv("ORVANE_DEVELOPER_E2E_ROOT")) {
        backend().add_transcript(kSentence);
        if (!test::point_config_at(root, backend().base_url())) {
            std::printf("developer e2e: could not write the backend address\n");
            return 1;
        }
        options.account_token = [] { return std::string("test-token"); };
    }
    Driver d;
    d.name = "developer";
    d.drive = drive;
    return run_program(argc, argv, "ORVANE_DEVELOPER_E2E_ROOT", std::move(d), options);
}
