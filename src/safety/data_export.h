// Download my data: one plain ZIP of every store file of the data folder,
// the configuration with its secrets replaced, and a README whose index
// lists exactly what the ZIP holds.  Nothing is sent anywhere.
//
// The secret key list lives here too, with scrub_secrets and
// restore_secrets: every place that writes the configuration out of the
// program goes through them, and an import keeps this machine's
// credentials through them.
//
// The archive is written as "<name>.part" (owner-only) beside its final
// name and moved into place only when it is complete, never over a file
// that is there; a failure deletes it, so an archive in the folder is
// always a whole one.  One export runs at a time.
#pragma once

#include <QObject>
#include <QString>
#include <atomic>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "core/json.h"

namespace orvane {
class ConfigManager;
}

namespace orvane::safety {

// The text a secret's value becomes.
inline constexpr char kRedacted[] = "[REDACTED]";

// The names that are secret wherever they stand in the configuration:
// the eight fixed ones, then the last part of every registry entry marked
// secret (each once).
const std::vector<std::string>& secret_keys();
bool is_secret_key(std::string_view key);

// A copy of `data` in which every secret key's value, whatever it is,
// became "[REDACTED]"; maps and lists are scrubbed all the way down.
json scrub_secrets(const json& data);

// `incoming` with every secret taken from `current`: an incoming secret
// keeps the current value under that key, or is dropped when there is
// none; secrets of `current` that the result lacks are added.  A list's
// elements are restored against nothing, so a secret inside a list goes.
json restore_secrets(const json& incoming, const json& current);

// ------------------------------------------------------------ the archive

// One row of the README's index: the entry's name and what it holds.
struct FileNote {
    const char* entry;
    const char* note;
};
// In the README's order.
const std::vector<FileNote>& file_notes();

// The entries copied from the data folder, in archive order, after
// config.json: the three files beside it, then the stores of data/.
const std::vector<std::string>& store_entries();
inline constexpr char kDictationEntry[] = "data/dictation_history.json";

inline constexpr char kSupportContact[] = "support@orvane.app";
inline constexpr char kPrivacyPolicy[] = "https://orvane.app/privacy";

// README.txt for the entries really written, the export's date
// ("YYYY-MM-DD"), whether the person left the transcripts out, and this
// platform's data folder (for moving to another machine).
std::string readme_text(const std::vector<std::string>& written, const std::string& date, bool left_out_dictation,
                        const std::string& data_folder);

// "zuveve-export-<date>.zip", else "-2", "-3"... before ".zip": the first
// name for which neither the archive nor its ".part" is in the folder.
std::string pick_archive_name(const std::string& folder, const std::string& date);

// The folder an export goes to when none is given: the platform's download
// folder, then Downloads, Desktop, home, else the working folder (the first
// that exists).
std::string default_output_folder();

struct ExportRequest {
    // The folder holding the running config.json.
    std::string data_root;
    // Empty: default_output_folder().  Created when missing.
    std::string out_dir;
    bool include_dictation = true;
    // "YYYY-MM-DD"; empty: today's local date.
    std::string date;
    // This platform's data folder, named by the README; empty: local_data_base()/Vardenne.
    std::string platform_data_folder;
    // Called first, on the thread that builds: every open store writes what
    // its writer still holds, so the archive has what the person just did.
    std::function<void()> flush_stores;
};

struct ExportResult {
    std::string path;                  // the archive
    std::vector<std::string> entries;  // in archive order, README.txt last
};

// Builds the archive on the calling thread.  Throws std::runtime_error
// (the message names a file and the kind of failure, never content) when
// config.json is not in the data root, the folder cannot be made or
// written, or a store cannot be read; nothing is left behind then.
ExportResult build_export(const ExportRequest& request);

// Builds the archive on a held thread of its own ("data-export",
// core/worker_threads.h) with its own copy of the request; the way out
// waits for it, this object does not.  Its signals are emitted on the GUI
// thread once the archive is done, while this object still exists.
class DataExporter : public QObject {
    Q_OBJECT
public:
    // The data root is the folder of the configuration's file, read at
    // each export.
    explicit DataExporter(ConfigManager* config, QObject* parent = nullptr);
    ~DataExporter() override;

    // False, starting nothing, while an export runs.
    bool export_async(const QString& out_dir, bool include_dictation);
    bool running() const { return state_->running.load(); }
    // Waits for a running export (tests).
    void wait();
    void set_flush_stores(std::function<void()> flush) { flush_stores_ = std::move(flush); }

signals:
    void export_complete(QString zip_path);
    void export_failed(QString reason);

private:
    ConfigManager* config_;
    std::function<void()> flush_stores_;
    // Shared with the thread, which may outlive this object.
    struct State {
        std::atomic<bool> running{false};
        std::mutex mu;
        std::condition_variable ended;
        bool busy = false;  // the thread has not ended yet
    };
    std::shared_ptr<State> state_ = std::make_shared<State>();
};

}  // namespace orvane::safety
