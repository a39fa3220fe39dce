// What the person sees of the update check: the update message when a
// newer release is out (with Download and Later), and the manual check of
// the ABOUT section with its three answers as the message or a toast.
// GUI thread only; nothing here raises into its caller.
#pragma once

#include <QObject>
#include <QPointer>
#include <QString>
#include <string>

#include "core/json.h"
#include "gui/preferences/update/updater.h"

class QAbstractButton;
class QWidget;

namespace orvane {
class ConfigManager;
}
namespace orvane::gui::controls {
class UiPorts;
}

namespace orvane::gui::update {

inline constexpr char UPDATE_TITLE[] = "Update available";
inline constexpr char DOWNLOAD[] = "Download";
inline constexpr char LATER[] = "Later";
inline constexpr char CHECKING[] = "Checking for updates…";
inline constexpr char LATEST[] = "You're on the latest version (v%1).";
inline constexpr char CHECK_FAILED[] = "Couldn't check for updates: %1";
inline constexpr char VERSION_GREY[] = "#9aa3b2";
inline constexpr int NOTES_WHOLE_UP_TO = 400;
inline constexpr int NOTES_CUT_TO = 380;

// The release notes as shown: trimmed; whole up to 400 characters, else
// their first 380 and "…".
QString shown_notes(const QString& notes);
// The update message's rich text for a manifest while `running` runs
// (every piece of the manifest escaped).
QString update_message_html(const json& manifest, const QString& running);
// Where Download goes: the manifest's `url` when it is a secure web
// address, else the download page setting.
std::string download_address(const json& manifest, const ConfigManager* config);

// Shows the update message over `parent` through `ui`; Download opens the
// installer's address in the browser, Later does nothing.  A failure to open
// is ignored.
void show_update_available(controls::UiPorts& ui, QWidget* parent, const json& manifest, const QString& running,
                           const ConfigManager* config);

// The running version the program reports ("0.0.0-dev" when the build
// names none).
std::string running_version();

struct UpdateCheckServices {
    QPointer<QWidget> window;  // toasts and the message sit over it
    ConfigManager* config = nullptr;
    std::string running_version;
    std::string manifest_url = MANIFEST_URL;
};

// The ABOUT section's "Check for updates", one per window: the updater is
// made on first use and kept.
class UpdateCheck : public QObject {
    Q_OBJECT
public:
    // The toasts ("info", "success" or "warning") and the update message go
    // through `ui`.
    UpdateCheck(controls::UiPorts& ui, UpdateCheckServices services, QObject* parent = nullptr);

    // Says "Checking for updates…" and starts a forced check (nothing more
    // while one runs); `button`, when given, stays disabled until the answer.
    void run(QAbstractButton* button = nullptr);

    // The three answers.
    void on_update_available(const json& manifest);
    void on_no_update();
    void on_check_failed(const QString& reason);

    Updater* updater() const { return updater_; }

private:
    void toast(const QString& kind, const QString& text);
    void release_button();

    controls::UiPorts& ui_;
    UpdateCheckServices s_;
    Updater* updater_ = nullptr;
    QPointer<QAbstractButton> button_;
};

}  // namespace orvane::gui::update
