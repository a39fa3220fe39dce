// The one dialog through which the person gets the browser extension.  It
// asks which browser should get it, offering the browsers the program has
// watched the person use (busiest first, from the foreground time kept on
// this computer), and starts the chosen one on the store page rather than
// leaving the page to whatever the system calls its default browser.
//
// It only draws and launches: which browsers count, their names, which can
// take the extension, the store address and the start itself belong to the
// discovery module in src/agent.  Built, run modally through the UI ports and
// thrown away on each use; it keeps nothing.  GUI thread only.
#pragma once

#include <QDialog>
#include <QPointer>
#include <QString>
#include <memory>
#include <string>
#include <vector>

class QLabel;
class QPushButton;
class QVBoxLayout;

namespace orvane {
class ConfigManager;
class StatsManager;
}  // namespace orvane
namespace orvane::gui::controls {
class UiPorts;
}

namespace orvane::gui::get_extension {

inline constexpr char DIALOG_TITLE[] = "The Orvane browser extension";
inline constexpr char OPENING_HEADING[] = "Opening the store page";
inline constexpr char USUAL_BROWSER[] = "My usual browser";
inline constexpr char OPEN_THE_STORE_PAGE[] = "Open the store page";
inline constexpr char ALSO_SEEN[] = "Orvane has also seen you use ";
inline constexpr char CONNECT_NOTE[] =
    "Once it is installed, press Connect this browser in the extension and Orvane asks you here, with a card that "
    "names the browser and everything it will be able to see. Nothing to copy.";
inline constexpr char COPY_THE_LINK[] = "Copy the link";
inline constexpr char NOT_NOW[] = "Not now";
inline constexpr char CLOSE[] = "Close";
inline constexpr char OPENING_IN[] = "Opening the store page in ";
inline constexpr char NOT_STARTED_TAIL[] =
    " could not be started from here, so your usual browser was opened instead.";
inline constexpr char OPENING_PLAIN[] = "Opening the store page.";
inline constexpr char NOTHING_OPENED[] =
    "A browser could not be opened from here. Press Copy the link and paste it into your browser.";
inline constexpr char LINK_COPIED[] = "Link copied. Paste it into the browser you want it in.";
inline constexpr int MIN_WIDTH = 520;

// The rough time beside a browser, over the last two weeks: "about N hours
// …" from 1.5 hours (N rounded half to even), "about an hour …" from half an
// hour, else "a little, …".
QString time_words(double seconds);

class GetExtensionDialog : public QDialog {
    Q_OBJECT
public:
    // `stats`: the application-time statistics to pick from; null reads a
    // fresh copy of stats.json in the data folder.  The toasts (over the
    // parent's window, the dialog itself without one), the copied link and
    // the store page in the usual browser (https only) go through `ui`.
    GetExtensionDialog(controls::UiPorts& ui, ConfigManager* config, const StatsManager* stats,
                       QWidget* parent = nullptr);

    // After it closed: the launch result ("chosen", "default", "failed",
    // "no_url"; empty when nothing was tried) and the process of the browser
    // picked (empty for the usual browser or when nothing was picked).
    const std::string& launched() const { return launched_; }
    const std::string& chosen_process() const { return chosen_process_; }

    // What was drawn, for the caller and tests.
    QLabel* heading() const { return heading_; }
    QLabel* body() const { return body_; }
    QLabel* unsupported_note() const { return unsupported_note_; }
    QLabel* no_store_line() const { return no_store_line_; }
    // The browsers' buttons in order, then the usual browser's.
    const std::vector<QPushButton*>& browser_buttons() const { return browser_buttons_; }
    QPushButton* usual_button() const { return usual_button_; }
    QPushButton* copy_button() const { return copy_button_; }
    QPushButton* not_now_button() const { return not_now_button_; }
    QPushButton* close_button() const { return close_button_; }

    // Opens the store in the browser of that process, or in the usual one
    // for an empty process; says what happened and closes when it opened.
    void open_in(const std::string& process, const QString& label);
    void copy_link();

private:
    void build_before_approval(QVBoxLayout* col);
    void build_picker(QVBoxLayout* col, const StatsManager* stats);
    void toast(bool success, const QString& text);

    controls::UiPorts& ui_;
    ConfigManager* config_;
    std::string launched_;
    std::string chosen_process_;
    QLabel* heading_ = nullptr;
    QLabel* body_ = nullptr;
    QLabel* unsupported_note_ = nullptr;
    QLabel* no_store_line_ = nullptr;
    std::vector<QPushButton*> browser_buttons_;
    QPushButton* usual_button_ = nullptr;
    QPushButton* copy_button_ = nullptr;
    QPushButton* not_now_button_ = nullptr;
    QPushButton* close_button_ = nullptr;
};

// Builds the dialog, runs it through `ui` and hands it back so the caller can read what happened.
std::unique_ptr<GetExtensionDialog> open_get_extension(controls::UiPorts& ui, QWidget* parent = nullptr,
                                                       ConfigManager* config = nullptr,
                                                       const StatsManager* stats = nullptr);

// The dialog's primary and secondary button looks.
QString primary_button_qss();
QString secondary_button_qss();

}  // namespace orvane::gui::get_extension
