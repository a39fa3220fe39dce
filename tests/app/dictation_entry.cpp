// The program as it ships, for the dictation run: its backend address is
// the loopback fake backend started here (whose transcription answers
// "hello from orvane" each time), and the signed-in token the start-up
// hands to the window is a test token.  Everything else is the real program:
// the real hotkey, microphone, speech worker and typing.
//
// ORVANE_DICTATION_E2E_ROOT names the data root whose config.json gets the
// backend address; without it this is the program unchanged.
#include <QApplication>
#include <QFile>
#include <QTimer>
#include <QWidget>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "boot.h"
#include "fakes/entry_shell.h"
#include "backend_address.h"
#include "core/json.h"
#include "fakes/fake_backend.h"

namespace {

using namespace orvane;

constexpr char kWords[] = "hello from orvane";

test::FakeBackend& backend() {
    static test::FakeBackend server;
    return server;
}


// Says so once the main window, which lends the test token to every
// dictation, is there.
void arm_token() {
    if (!std::getenv("ORVANE_DICTATION_E2E_ROOT")) return;
    auto* poll = new QTimer(qApp);
    QObject::connect(poll, &QTimer::timeout, poll, [poll] {
        for (QWidget* w : QApplication::topLevelWidgets()) {
            if (w->inherits("QMainWindow")) {
                std::printf("dictation e2e: token set\n");
                std::fflush(stdout);
                poll->stop();
                poll->deleteLater();
                return;
            }
        }
    });
    poll->start(50);
}

}  // namespace

Q_COREAPP_STARTUP_FUNCTION(arm_token)

int main(int argc, char** argv) {
    app::BootOptions options;
    options.shell = test::entry_shell();
    if (const char* root = std::getenv("ORVANE_DICTATION_E2E_ROOT")) {
        for (int i = 0; i < 8; ++i) backend().add_transcript(kWords);
        if (!test::point_config_at(root, backend().base_url())) {
            std::printf("dictation e2e: could not write the backend address\n");
            return 1;
        }
        std::printf("dictation e2e: backend at %s\n", backend().base_url().c_str());
        std::fflush(stdout);
        options.account_token = [] { return std::string("test-token"); };
        return app::program_main(argc, argv, options);
    }
    return app::program_main(argc, argv, options);
}
