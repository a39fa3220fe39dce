// The whole program over the fake credential store, with a driver that
// reads its orders from standard input, one a line:
//   backup-now                 Back up now in the BACKUP & RESTORE section
//   export                     Download my data, without the dictated text;
//                              prints "exported <zip>"
//   restore <zip> <password>   Restore from backup… with the file and the
//                              password as the person would give them
//   wipe                       Delete all Orvane data…, both boxes answered
//   quit                       ends the run
// A copy started with --after-restore waits for the report at start and
// prints it.  Every box the program shows is answered by the driver and
// printed as "restore e2e: BOX <title> | <text>".
//
// ORVANE_RESTORE_E2E_ENCRYPT names a store (relative to the data root) that
// is put under encryption at rest before the program starts, with a data
// key in this run's fake credential store.  Without ORVANE_RESTORE_E2E_ROOT
// it is the program as it ships over the fake credential store.
#include <QApplication>
#include <QDir>
#include <QFile>
#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <sstream>

#include "core/config_manager.h"
#include "core/defaults.h"
#include "core/shell_services.h"
#include "core/store_files.h"
#include "e2e_driver.h"
#include "gui/window/dashboard/data_safety_wiring.h"
#include "gui/window/dashboard/real_ui_ports.h"
#include "gui/preferences/settings/backup_settings.h"
#include "gui/preferences/settings/data_download.h"
#include "gui/preferences/settings/data_safety.h"
#include "gui/preferences/settings/export_options.h"
#include "oslayer/fake/fake_os.h"
#include "safety/data_export.h"
#include "safety/encrypted_backup.h"
#include "safety/restore_staging.h"

namespace {

using namespace orvane;
using namespace orvane::test::e2e;
namespace gs = orvane::gui::settings_page;

bool g_after_restore = false;
std::vector<std::string> g_boxes;
std::string g_password;

void box(const std::string& kind, const QString& title, const QString& body) {
    g_boxes.push_back(title.toStdString());
    say("BOX " + kind + " " + title.toStdString() + " | " + body.toStdString());
}

bool back_up_now(gui::dashboard::Dashboard& w) {
    if (!w.switch_to_tab(QStringLiteral("Settings"))) return fail("no Settings page");
    gs::DataSafety& safety = gui::dashboard::data_safety(w);
    if (!wait_for([&] { return safety.controls().backups != nullptr; }, 20000))
        return fail("the BACKUP & RESTORE section was not built");
    gs::EncBackupBlock* block = safety.controls().backups;
    bool done = false, ok = false;
    QObject::connect(block, &gs::EncBackupBlock::backup_finished, [&](bool good) {
        done = true;
        ok = good;
    });
    block->run_enc_backup_now();
    if (!wait_for([&] { return done; }, 60000)) return fail("Back up now never finished");
    if (!ok) return fail("Back up now failed");
    say("backed up");
    return true;
}

bool export_data(gui::dashboard::Dashboard& w) {
    w.export_data_now();
    gs::DataDownload* download = w.data_download();
    safety::DataExporter* exporter = download->exporter();
    if (!exporter) return fail("Download my data started nothing");
    // The export can end on its worker before a connection made here would
    // see its signal (it takes milliseconds), so wait for it to stop and look
    // for what it wrote.
    if (!wait_for([&] { return !exporter->running(); }, 60000)) return fail("Download my data never finished");
    QString folder = download->window().out_dir;
    if (folder.isEmpty()) folder = QString::fromStdString(safety::default_output_folder());
    const QStringList made = QDir(folder).entryList({QStringLiteral("zuveve-export-*.zip")}, QDir::Files, QDir::Time);
    if (made.isEmpty()) return fail("Download my data wrote no file");
    say("exported " + QDir(folder).absoluteFilePath(made.first()).toStdString());
    return true;
}

// The program's own ports, but every box is answered by the driver (each
// question yes, a password with the order's), the picker answers the file
// of the order and the export's question is answered without the
// transcripts.
class Ports final : public gui::dashboard::RealUiPorts {
public:
    void alert(QWidget*, const QString& title, const QString& body, const QString&) override {
        box("alert", title, body);
    }
    bool confirm(QWidget*, const QString& title, const QString& body, const QString&, const QString&, bool,
                 bool) override {
        box("confirm", title, body);
        return true;
    }
    std::optional<QString> prompt(QWidget*, const QString& title, const QString& body, const QString&,
                                  const QString&) override {
        box("prompt", title, body);
        return QString::fromStdString(g_password);
    }
    std::optional<QString> ask_secret(QWidget*, const QString& title, const QString& label) override {
        box("prompt", title, label);
        return QString::fromStdString(g_password);
    }
    QString open_file(QWidget*, const QString&, const QString&, const QString&) override { return picked; }
    int run_dialog(QDialog& d) override {
        if (auto* question = qobject_cast<gs::ExportOptionsDialog*>(&d)) {
            question->set_include_dictation(false);
            return static_cast<int>(QDialog::Accepted);
        }
        return RealUiPorts::run_dialog(d);
    }
    QString picked;
};
Ports g_ports;

bool restore(gui::dashboard::Dashboard& w, const std::string& zip, const std::string& password) {
    g_password = password;
    g_ports.picked = QString::fromStdString(zip);
    gui::dashboard::data_safety(w).restore_from_backup();
    return true;
}

bool drive() {
    gui::dashboard::Dashboard* w = main_window();
    if (!w) return fail("no main window");
    if (g_after_restore) {
        if (!wait_for([] { return !g_boxes.empty(); }, 30000)) return fail("no report at start");
        QFile done(QString::fromStdString(driver().root + "/after-restore.done"));
        done.open(QIODevice::WriteOnly);
        done.write(g_boxes.front().c_str());
        return true;
    }
    std::string line;
    while (std::getline(std::cin, line)) {
        std::istringstream words(line);
        std::string order;
        words >> order;
        say("order " + order);
        if (order == "backup-now") {
            if (!back_up_now(*w)) return false;
        } else if (order == "export") {
            if (!export_data(*w)) return false;
        } else if (order == "restore") {
            std::string zip, password;
            words >> zip >> password;
            restore(*w, zip, password);
            return true;  // the restore quits the program itself
        } else if (order == "wipe") {
            gui::dashboard::wipe_all_data(*w);
            return true;  // so does the wipe
        } else if (order == "quit") {
            return true;
        } else if (!order.empty()) {
            return fail("unknown order " + order);
        }
    }
    return true;
}

void encrypt_at_rest(const std::string& root, const char* rel) {
    const std::string path = root + "/" + rel;
    QFile f(QString::fromStdString(path));
    if (!f.open(QIODevice::ReadOnly)) return;
    const std::string text = f.readAll().toStdString();
    f.close();
    {
        // A configuration of its own, beside the data root's, only to switch
        // encryption at rest on for this one write.
        ConfigManager temp(root + "/seed-config.json", default_config());
        temp.set({"settings", "encrypt_local_data"}, true);
        configure(&temp);
        write_text_atomic(path, text);
        configure(nullptr);
    }
    QFile::remove(QString::fromStdString(root + "/seed-config.json"));
}

}  // namespace

int main(int argc, char** argv) {
    // Credentials live in this process only.
    static os::fake::FakeCredentialStore credentials;
    static os::Platform platform = os::native_platform();
    platform.credentials = &credentials;
    os::set_platform(&platform);
    for (int i = 1; i < argc; ++i)
        if (std::string(argv[i]) == safety::restore_staging::RELAUNCH_FLAG) g_after_restore = true;
    if (const char* root = std::getenv("ORVANE_RESTORE_E2E_ROOT"); root && *root) {
        if (const char* rel = std::getenv("ORVANE_RESTORE_E2E_ENCRYPT"); rel && *rel) encrypt_at_rest(root, rel);
        if (const char* pw = std::getenv("ORVANE_RESTORE_E2E_PASSWORD"); pw && *pw) safety::set_backup_password(pw);
    }
    Driver d;
    d.name = "restore";
    d.drive = drive;
    app::BootOptions options;
    options.ui_ports = &g_ports;
    options.shell.apply_pending_restore = [](const std::string& root, const std::string& data_dir) {
        return safety::restore_staging::apply_pending(root, data_dir);
    };
    return run_program(argc, argv, "ORVANE_RESTORE_E2E_ROOT", std::move(d), options);
}
