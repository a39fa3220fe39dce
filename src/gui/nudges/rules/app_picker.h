// The app picker: which app a rule is about, chosen from what runs now and
// what is installed, or typed as a program name.  The catalogue is read on
// a worker after the picker shows (listing processes and reading program
// descriptions can take a while) and handed back to the GUI thread; a
// picker closed meanwhile drops the answer.  Nothing the picker sees is
// logged or sent anywhere.
#pragma once

#include <QDialog>
#include <QString>
#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "monitor/app_catalog.h"

class QDialogButtonBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;

namespace orvane::gui::rules {

// Reads the app catalogue (called on a worker thread; may throw).
using CatalogSource = std::function<std::vector<app_catalog::AppEntry>()>;
// Runs a dialog modally and answers its result code (the main window's UI
// ports' run_dialog).
using RunDialog = std::function<int(QDialog&)>;

// The programs this user has open in a window and the application menu's programs.
std::vector<app_catalog::AppEntry> read_app_catalog();

inline constexpr char PICKER_WAITING[] = "Looking at what is on this computer...";
inline constexpr char PICKER_TITLE[] = "Add an app";
inline constexpr char PICKER_INTRO[] = "Pick the app this rule is about.";
inline constexpr char PICKER_PAGE_INTRO[] = "Pick the app this rule is about. What is open now is at the top.";

class AppPickerDialog : public QDialog {
    Q_OBJECT
public:
    // Entries handed in are shown at once; otherwise `source` (the
    // program's: read_app_catalog) is read on a worker once the dialog is
    // up, and its answer comes back through the GUI hop.  Throws
    // std::invalid_argument with neither.
    AppPickerDialog(QWidget* parent = nullptr, const QString& title = QString::fromLatin1(PICKER_TITLE),
                    const QString& intro = QString::fromLatin1(PICKER_INTRO),
                    std::optional<std::vector<app_catalog::AppEntry>> entries = std::nullopt,
                    CatalogSource source = {});

    // The rule form of the selection, else of the typed text.
    std::string pattern() const;
    bool loading() const { return loading_; }
    const std::vector<app_catalog::AppEntry>& entries() const { return entries_; }

    std::string chosen_pattern;
    std::string chosen_label;

    QLabel* intro_label = nullptr;
    QLineEdit* search = nullptr;
    QListWidget* list = nullptr;
    QLabel* effect = nullptr;
    QDialogButtonBox* buttons = nullptr;
    QPushButton* add_button = nullptr;

    // Accepts when the pattern is one a rule can be.
    void try_accept();

private:
    void start_loading();
    void loaded(std::vector<app_catalog::AppEntry> entries);
    void refilter();
    void update_effect();
    const app_catalog::AppEntry* selected() const;

    std::vector<app_catalog::AppEntry> entries_;
    CatalogSource source_;
    bool loading_ = false;
};

// Runs the picker through `run`, over `entries` or else read_app_catalog;
// (pattern, friendly name) when an app was added, else two empty texts.
std::pair<std::string, std::string> pick_app(QWidget* parent, const RunDialog& run,
                                             const QString& title = QString::fromLatin1(PICKER_TITLE),
                                             const QString& intro = QString::fromLatin1(PICKER_INTRO),
                                             std::optional<std::vector<app_catalog::AppEntry>> entries = std::nullopt);

}  // namespace orvane::gui::rules
