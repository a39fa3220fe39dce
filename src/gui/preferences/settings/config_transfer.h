// Export Config, Import Config and "What Orvane sees", the window's side.
//
// Export writes the configuration with every secret replaced to a file the
// person picks and says so in a toast; a failure says so in one error toast
// and leaves no file behind.  Import reads a file the person picks, refuses
// what is not a configuration file, asks, then writes what the import rules
// (safety/config_transfer.h) take from it with one save, and repaints the
// lists.  The transparency dialog says what stays on the machine and what
// reaches the cloud, its first paragraph following the real state of sync.
// The file pickers, the lists' repaint, the sync state and the browser are
// slots, so tests answer them without a modal loop.  GUI thread only.
#pragma once

#include <QDialog>
#include <QObject>
#include <QPointer>
#include <QString>
#include <functional>
#include <string>
#include <utility>
#include <vector>

class QLabel;
class QPushButton;
class QWidget;

namespace orvane {
class ConfigManager;
}

namespace orvane::gui::controls {
class UiPorts;
}

namespace orvane::gui::settings_page {

// ----- export
inline constexpr char kExportConfigTitle[] = "Export Config";
inline constexpr char kJsonFilter[] = "JSON Files (*.json)";
inline constexpr char kConfigExportedTo[] = "Config exported to %1";
inline constexpr char kConfigExportFailed[] = "Couldn't finish that export.  Try a different folder?";

// ----- import
inline constexpr char kImportConfigTitle[] = "Import Config";
inline constexpr char kImportFailedTitle[] = "Import failed";
inline constexpr char kImportFailedText[] = "Could not read file:<br><br>";
inline constexpr char kInvalidFileTitle[] = "Invalid file";
inline constexpr char kInvalidFileText[] = "This doesn't look like an Vardenne config file.";
inline constexpr char kImportConfirmTitle[] = "Import config";
inline constexpr char kImportConfirmText[] =
    "This will replace your current apps, sites, schedules, and settings. Your sign-in and API key will be "
    "kept.<br><br>Continue?";
inline constexpr char kImportButton[] = "Import";
inline constexpr char kConfigImported[] = "Config imported";
// "Config imported (1 key left out)", "(3 keys left out)".
QString config_imported_text(int left_out);

// ----- "What Orvane sees"
inline constexpr char kTransparencyTitle[] = "What Orvane sees";
inline constexpr char kTransparencyHeading[] = "What Orvane sees, and what stays on your machine";
inline constexpr char kPrivacyPolicyButton[] = "Privacy Policy";
inline constexpr char kTermsButton[] = "Terms";
inline constexpr char kCloseButton[] = "Close";
// The three paragraphs after the local-first one (rich text).
QString transparency_fixed_paragraphs();
// The whole body for a sync state (uploading, consented kinds).
QString transparency_body(bool sync_on, const std::vector<std::string>& kinds);

// `window` and `open_external_url` are always given; the other slots may
// stay empty.
struct ConfigTransferWindow {
    ConfigManager* config = nullptr;
    // What the dialogs, boxes and toasts show over.
    std::function<QWidget*()> window;
    // After an import: every rule list, the conflict banner, the schedules
    // and the history; the notes beside settings; the AI engines' clients.
    std::function<void()> refresh_all_lists;
    std::function<void()> poll_notes;
    std::function<void()> invalidate_ai_clients;
    // (sync really uploading, the consented kinds).  Empty: sync off.
    std::function<std::pair<bool, std::vector<std::string>>()> sync_copy_state;
    // Opens a web address in the browser (the window's: open_external_url).
    // The product website's privacy policy and terms pages are settings.
    std::function<void(const QString&)> open_external_url;

    template <class Census>
    void describe(Census& c) const {
        c.required("window", window);
        c.required("refresh_all_lists", refresh_all_lists);
        c.required("poll_notes", poll_notes);
        c.required("invalidate_ai_clients", invalidate_ai_clients);
        c.required("sync_copy_state", sync_copy_state);
        c.required("open_external_url", open_external_url);
    }
};

// The modal dialog "What Orvane sees".
class DataTransparencyDialog : public QDialog {
    Q_OBJECT
public:
    DataTransparencyDialog(const QString& body, QWidget* parent = nullptr);
    QLabel* heading() const { return heading_; }
    QLabel* body() const { return body_; }
    QPushButton* privacy_button() const { return privacy_; }
    QPushButton* terms_button() const { return terms_; }
    QPushButton* close_button() const { return close_; }

private:
    QLabel* heading_ = nullptr;
    QLabel* body_ = nullptr;
    QPushButton* privacy_ = nullptr;
    QPushButton* terms_ = nullptr;
    QPushButton* close_ = nullptr;
};

class ConfigTransfer : public QObject {
    Q_OBJECT
public:
    // The pickers, boxes, toasts and the dialog go through `ui`.
    ConfigTransfer(controls::UiPorts& ui, ConfigTransferWindow window, QObject* parent = nullptr);

    void export_config();
    void import_config();
    void show_data_transparency();

    // The dialog built but not shown (the screenshot and tests show it).
    DataTransparencyDialog* make_transparency_dialog(QWidget* parent);
    ConfigTransferWindow& window() { return w_; }

private:
    QWidget* parent_widget() const;
    void open_url(const QString& url);

    controls::UiPorts& ui_;
    ConfigTransferWindow w_;
};

}  // namespace orvane::gui::settings_page
