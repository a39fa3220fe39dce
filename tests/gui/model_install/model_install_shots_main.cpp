// Screenshots of the local-model dialogs on a private X display with
// openbox, written to <build>/screenshots/model-*.png: the installer while
// choosing, the installer downloading at 40 % (a loopback hub that stalls
// there), and the deleter listing two models.  Exits 77 (skipped) where
// Xvfb or openbox is missing.
#include <httplib.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QLineEdit>
#include <QListWidget>
#include <QProgressBar>

#include <atomic>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <thread>

#include "core/config_manager.h"
#include "core/defaults.h"
#include "fakes/private_home.h"
#include "fakes/screenshots.h"
#include "fakes/ui_ports.h"
#include "fakes/x11_session.h"
#include "gui/preferences/model_install/model_install_dialog.h"
#include "gui/theme/palettes.h"
#include "gui/theme/stylesheets.h"
#include "gui/theme/typography.h"

namespace {

using namespace orvane;
namespace mi = orvane::gui::model_install;
namespace fs = std::filesystem;
using orvane::test::shots::settle;

bool wait_for(const std::function<bool()>& pred, int ms = 10000) {
    QElapsedTimer t;
    t.start();
    while (!pred()) {
        if (t.elapsed() > ms) return false;
        settle(20);
    }
    return true;
}

void put(const std::string& folder, const std::string& file, qint64 bytes) {
    fs::create_directories(fs::path(ai::local::models_root()) / folder);
    QFile f(QString::fromStdString((fs::path(ai::local::models_root()) / folder / file).string()));
    if (f.open(QIODevice::WriteOnly)) f.resize(bytes);
}

}  // namespace

int main(int argc, char** argv) {
    orvane::test::PrivateHome home("model-shots");
    if (!home.valid()) return 2;
    orvane::test::XSession session;
    if (!orvane::test::shots::start_display(session, "1400x1000x24", "model dialogs")) return 77;

    QApplication app(argc, argv);
    gui::theme::typography::load_app_fonts();
    app.setFont(gui::theme::typography::app_default_font());
    ConfigManager config(home.path().toStdString() + "/config.json", default_config());
    gui::theme::palettes::apply(&config);
    gui::theme::stylesheets::compose_app_stylesheet(&config);

    // A hub whose file stops at 40 % until the program ends.
    const std::size_t total = 20 * 1048576;
    std::atomic<bool> release{false};
    httplib::Server hub;
    hub.Get("/o/n/resolve/main/big.gguf", [&](const httplib::Request&, httplib::Response& res) {
        res.set_content_provider(total, "application/octet-stream",
                                 [&](std::size_t offset, std::size_t, httplib::DataSink& sink) {
                                     const std::size_t stop = total * 2 / 5;
                                     if (offset < stop) {
                                         std::string chunk(std::min<std::size_t>(65536, stop - offset), 'w');
                                         if (offset == 0) chunk.replace(0, 4, "GGUF");
                                         sink.write(chunk.data(), chunk.size());
                                         return true;
                                     }
                                     while (!release) std::this_thread::sleep_for(std::chrono::milliseconds(5));
                                     return false;
                                 });
    });
    const int port = hub.bind_to_any_port("127.0.0.1");
    std::thread serving([&] { hub.listen_after_bind(); });

    mi::Seams seams;
    seams.available_ram = [] { return std::optional<std::uint64_t>(12345ull * 1048576u); };
    orvane::test::FakeUiPorts ui;
    seams.ui = &ui;
    seams.download.base_url = "http://127.0.0.1:" + std::to_string(port);
    seams.download.allow_loopback_http = true;

    put("bartowski_Llama-3.2-3B-Instruct-GGUF", "Llama-3.2-3B-Instruct-Q4_K_M.gguf", 2020ll * 1048576);

    {  // Choosing.
        mi::ModelInstallDialog d(nullptr, false, seams);
        d.resize(720, 600);
        d.move(40, 40);
        d.show();
        d.list()->setCurrentRow(1);
        settle(500);
        orvane::test::shots::save_window(&d, QStringLiteral("model-install-choosing"));
        d.hide();
    }
    {  // Downloading at 40 %.
        mi::ModelInstallDialog d(nullptr, false, seams);
        d.resize(720, 600);
        d.move(40, 40);
        d.show();
        d.repo_field()->setText(QStringLiteral("o/n"));
        d.file_field()->setText(QStringLiteral("big.gguf"));
        d.start_download();
        if (!wait_for([&] { return d.progress_bar()->value() >= 40; })) {
            std::printf("the download did not reach 40 %%\n");
            ++orvane::test::shots::failures();
        }
        settle(400);
        orvane::test::shots::save_window(&d, QStringLiteral("model-install-downloading"));
        release = true;
        d.reject();
    }
    put("moondream_moondream2-gguf", "moondream2-text-model-f16.gguf", 2839ll * 1048576);
    put("moondream_moondream2-gguf", "moondream2-mmproj-f16.gguf", 868ll * 1048576);
    {  // Deleting, with two models on disk.
        mi::ModelDeleteDialog d(nullptr, {}, seams);
        d.resize(720, 460);
        d.move(40, 40);
        d.show();
        d.list()->setCurrentRow(1);
        settle(500);
        orvane::test::shots::save_window(&d, QStringLiteral("model-delete-two"));
        d.hide();
    }
    release = true;
    hub.stop();
    serving.join();
    fs::remove_all(ai::local::models_root());
    return orvane::test::shots::finish("model dialogs");
}
