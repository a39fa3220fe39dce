// Whether a newer release of the program exists: one small public JSON
// file (the release manifest) is fetched, its version compared with the
// running one, and the answer given as one of three signals on the GUI
// thread.  Nothing is installed; whoever listens offers the download.
//
// The start-up makes one quiet check a few seconds after start (subject
// to the cooldown, listening for update_available only); the ABOUT
// section's "Check for updates" forces one and listens for all three.
#pragma once

#include <QObject>
#include <QPointer>
#include <QString>
#include <atomic>
#include <memory>
#include <string>
#include <vector>

#include "core/json.h"
#include "data/json_metatype.h"

class QThread;

namespace orvane {
class ConfigManager;
}

namespace orvane::gui::update {

inline constexpr char MANIFEST_URL[] = "https://orvane.app/latest.json";
inline constexpr int COOLDOWN_SECONDS = 21600;
inline constexpr int FETCH_TIMEOUT_SECONDS = 5;
inline constexpr char THREAD_NAME[] = "ZuveveUpdater";
// Why a check failed, in words a person can act on (the transfer layer's
// own text goes to nobody: it names hosts and library errors).
inline constexpr char NO_CONNECTION[] = "No connection to the update server right now.";
inline constexpr char SERVER_ERROR[] = "The update server answered with an error.  Try again later.";
inline constexpr char UNREADABLE[] = "The update server's answer could not be read.  Try again later.";
inline constexpr char NO_VERSION[] = "Update manifest is missing a version.";
// The quiet check at start, this long after the program started.
inline constexpr int STARTUP_CHECK_DELAY_MS = 3000;

// A version text as numbers: split at every full stop, each piece trimmed
// and read as a whole number (0 when it is not one); an empty text reads
// as 0.0.0.
std::vector<long long> read_version(const std::string& text);
// The remote version is newer: greater number by number from the left,
// and where one is a prefix of the other, the longer one.
bool is_newer(const std::string& remote, const std::string& local);

class Updater : public QObject {
    Q_OBJECT
public:
    // `manifest_url`: where the manifest is fetched (tests give the fake
    // backend's).  `config` must outlive the updater.
    Updater(ConfigManager* config, std::string running_version, QObject* parent = nullptr,
            std::string manifest_url = MANIFEST_URL);
    // Ends a fetch under way and waits (bounded) for its thread; one still
    // running after that is left to finish on its own and answers nobody.
    ~Updater() override;

    // Starts a check on a thread of its own and returns at once; nothing
    // while this updater's previous check still runs and, unless forced,
    // nothing while the cooldown since the last successful fetch runs.
    void check_async(bool force = false);
    // A check of this updater is under way.
    bool checking() const { return busy_; }
    const std::string& running_version() const { return version_; }

    // The cooldown since the last successful fetch is over (at `now`).
    static bool cooldown_over(const ConfigManager& config, double now);

signals:
    void update_available(const orvane::json& manifest);
    void no_update();
    void check_failed(const QString& reason);

private:
    ConfigManager* config_;
    std::string version_;
    std::string manifest_url_;
    QPointer<QThread> worker_;
    bool busy_ = false;  // from the start of a check until its answer
    std::shared_ptr<std::atomic<bool>> stopping_ = std::make_shared<std::atomic<bool>>(false);
};

}  // namespace orvane::gui::update
