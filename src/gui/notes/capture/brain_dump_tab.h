// The Brain Dump page: the capture box (typed, or spoken through the
// microphone button) with its status line, the filters (search, Show,
// List or Calendar, auto-archive, topic chips, the chosen day), the edit
// mode's bulk bar and the list of capture cards, 25 at a time.
//
// A capture is saved at once as a note; the engine is then asked for its
// real category on a thread of its own, and reminder detection looks for a
// time in it.  Every answer comes back to the GUI thread before it touches
// the store.  Capture texts, topics and `when` texts are shown as plain
// text; log lines carry ids and lengths, never the person's words.
#pragma once

#include <QDate>
#include <QPointer>
#include <QString>
#include <QWidget>

#include <functional>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "core/json.h"
#include "dictation/speech_services.h"

class QButtonGroup;
class QComboBox;
class QFrame;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QScrollArea;
class QTimer;
class QVBoxLayout;

namespace orvane {
class BrainDumpStore;
class ConfigManager;
struct BrainDumpItem;
namespace ai {
class CaptureEngine;
}
namespace dictation {
class SpeechWorker;
}
}  // namespace orvane

namespace orvane::gui::controls {
class FlowLayout;
class UiPorts;
}  // namespace orvane::gui::controls
namespace orvane::gui::speech {
class MicPulser;
}

namespace orvane::gui::capture {

class MonthGrid;

inline constexpr int BRAIN_DUMP_PAGE = 25;
// How often the cards' ages are written again while the tab shows.
inline constexpr int kAgeRefreshMs = 30000;
inline constexpr int kStatusChars = 80;
inline constexpr char kCapturePlaceholder[] =
    "e.g. 'email Dud about the budget overrun' / 'remind me to follow up Friday' / 'idea: voice journaling at end "
    "of day'";
inline constexpr char kIntroText[] =
    "Capture anything - a task, a reminder, a half-formed idea, a question.  Orvane categorizes it and surfaces it "
    "at the right moment instead of letting it slip away.";

// The status line's texts.
inline constexpr char kCategorizing[] = "Categorizing\u2026";
inline constexpr char kCaptured[] = "Captured.";
// Under the input when no model could look for a reminder in a capture,
// followed by the shared sentence about setting one up.
inline constexpr char kReminderNoModel[] = "Orvane can't spot the reminders in what you capture.  ";
inline constexpr char kListening[] = "Listening\u2026";
inline constexpr char kVoiceUnavailable[] = "Voice input unavailable.";
inline constexpr char kReview[] = "Review, then Capture.";
inline constexpr char kDidntCatch[] = "Didn't catch that.";

// The card tag's colour of a category.
QString category_color(const std::string& category);
// The label of an auto-archive choice: "Never", "1 day", "{n} days".
QString archive_days_label(int days);
inline const std::vector<int> kArchiveChoices = {0, 7, 14, 30, 60, 90, 180, 365};

// The capture actions' hooks (edit, done, pin, the bulk bar, the topic
// pass).  The window gives all four; a test leaves out what it does not
// press, and an empty one does nothing.
struct CaptureActions {
    std::function<void(const std::string& id, const QString& action)> act;
    std::function<void(const QString& action)> bulk_act;
    std::function<void(const std::string& id)> card_double_click;
    std::function<void()> schedule_topics;

    template <class Census>
    void describe(Census& c) const {
        c.required("act", act);
        c.required("bulk_act", bulk_act);
        c.required("card_double_click", card_double_click);
        c.required("schedule_topics", schedule_topics);
    }
};

struct TabServices {
    BrainDumpStore* store = nullptr;
    ConfigManager* config = nullptr;
    // The activity monitor's engine now, or null (no AI).
    std::function<std::shared_ptr<ai::CaptureEngine>()> engine;
    // Runs a callable on the GUI thread; callable from any thread (the tab
    // refuses to be built without it).
    std::function<void(std::function<void()>)> run_on_main;
    // Reminder detection for a new capture (the capture's text and id);
    // the window's reminder road.  False when no model is set up to look:
    // the tab then says so in a line under the input.
    std::function<bool(const QString& text, const std::string& capture_id)> detect_reminder;
    // A speech worker for one recording, not started (null: no voice
    // input).  The tab starts it and lets it go once its thread ends.
    std::function<orvane::dictation::SpeechWorker*()> make_speech_worker;
    // What the program lends each recording (the dictionary's hint, the
    // history a transcript is kept in, the account's token), asked when one
    // starts and when its words come back.
    std::function<orvane::dictation::SpeechServices()> speech;
    CaptureActions actions;
    // The sync status line for the header row (may be null); the tab
    // takes it over.
    QWidget* sync_line = nullptr;

    // The window gives all of these; a test that builds the tab leaves out
    // what it does not watch, and the tab then goes without it.
    template <class Census>
    void describe(Census& c) const {
        c.required("store", store);
        c.required("config", config);
        c.required("engine", engine);
        c.required("run_on_main", run_on_main);
        c.required("detect_reminder", detect_reminder);
        c.may_lack("make_speech_worker", make_speech_worker, "the tab makes its own speech worker");
        c.required("speech", speech);
        c.part("actions", actions);
    }
};

class BrainDumpTab : public QWidget {
    Q_OBJECT
public:
    // The capture's chime goes through `ui`, which outlives the tab; the
    // month view opens on the clock's local date.
    BrainDumpTab(controls::UiPorts& ui, TabServices services, QWidget* parent = nullptr);
    ~BrainDumpTab() override;

    // --- Capture -------------------------------------------------------
    // The capture box's words become a capture (blank: nothing at all).
    void capture();
    // The mic button's new state: on starts listening, off stops.
    void toggle_mic(bool on);
    void start_listening();
    void stop_listening();
    void on_speech_partial(const QString& text);
    void on_speech_result(const QString& text);
    void on_speech_error(const QString& error);
    // Switches the mic button off without a click.
    void reset_mic_ui();

    // --- The list --------------------------------------------------------
    void refresh();
    // While one lives, repaints wait; the last one gone repaints once when
    // any was asked for (a bulk action changes many captures).
    class RefreshHold {
    public:
        explicit RefreshHold(BrainDumpTab& tab);
        ~RefreshHold();
        RefreshHold(const RefreshHold&) = delete;
        RefreshHold& operator=(const RefreshHold&) = delete;

    private:
        QPointer<BrainDumpTab> tab_;
    };
    void set_view(const QString& view);
    void on_day_selected(const QDate& day);
    void set_topic(const QString& topic);
    void show_earlier();
    void reset_page();
    void on_archive_days_changed(int days);
    // Edit mode and its selection (the capture actions build on them).
    void set_select_mode(bool on);
    void toggle_selected(const std::string& id, bool on);
    void select_all_visible();

    // --- State, for the capture actions and tests ------------------------
    QString view() const { return view_; }
    QDate day() const { return day_; }
    QString topic() const { return topic_; }
    int built() const { return built_.value_or(BRAIN_DUMP_PAGE); }
    bool select_mode() const { return select_mode_; }
    const std::set<std::string>& selected() const { return selected_; }
    const std::vector<std::string>& visible_ids() const { return visible_ids_; }
    TabServices& services() { return s_; }

    QPlainTextEdit* input() const { return input_; }
    QLabel* status() const { return status_; }
    // The line that says no model is set up to spot reminders (hidden until then).
    QLabel* reminder_no_model_line() const { return reminder_no_model_; }
    QPushButton* mic_button() const { return mic_btn_; }
    QPushButton* capture_button() const { return capture_btn_; }
    QLineEdit* search() const { return search_; }
    QComboBox* filter() const { return filter_; }
    QComboBox* archive_choice() const { return archive_; }
    MonthGrid* calendar() const { return calendar_; }
    QWidget* topic_row() const { return topic_row_; }
    QWidget* day_chip() const { return day_chip_; }
    QLabel* day_chip_label() const { return day_chip_label_; }
    QPushButton* list_button() const { return list_btn_; }
    QPushButton* calendar_button() const { return calendar_btn_; }
    QPushButton* edit_button() const { return edit_btn_; }
    QWidget* bulk_bar() const { return bulk_bar_; }
    QVBoxLayout* card_list() const { return cards_; }
    QPushButton* earlier_button() const { return earlier_; }
    // The card of a capture on screen, or null.
    QFrame* card_for(const std::string& id) const;
    // Writes every card's age ("just now", "5 min ago") again from the
    // clock; the tab does so every 30 s while it is on screen.
    void refresh_ages();
    QTimer* age_timer() const { return age_timer_; }
    QPointer<orvane::dictation::SpeechWorker> speech_worker() const { return worker_; }
    QPointer<speech::MicPulser> mic_pulser() const { return pulser_; }

protected:
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    void build();
    QWidget* build_filter_row();
    QWidget* build_heading();
    QWidget* build_bulk_bar();
    QWidget* build_day_chip();
    void refresh_topics(const std::vector<BrainDumpItem>& scoped);
    void refresh_day_chip(int count);
    void add_card(const BrainDumpItem& item);
    void add_empty_state();
    void show_card_menu(const std::string& id, const std::string& category, bool pinned, const QPoint& at);
    void apply_category_answer(const std::string& id, const std::optional<json>& answer);
    void set_status(const QString& text);
    void update_bulk_label();

    controls::UiPorts& ui_;
    TabServices s_;
    // The list's state.
    QString view_ = QStringLiteral("list");
    QDate day_;
    QString topic_;
    std::optional<int> built_;
    bool select_mode_ = false;
    std::set<std::string> selected_;
    std::vector<std::string> visible_ids_;
    int holds_ = 0;
    bool refresh_waiting_ = false;
    QTimer* age_timer_ = nullptr;
    // Voice.
    QPointer<orvane::dictation::SpeechWorker> worker_;
    QString pre_mic_text_;
    QPointer<speech::MicPulser> pulser_;

    QPlainTextEdit* input_ = nullptr;
    QLabel* status_ = nullptr;
    QLabel* reminder_no_model_ = nullptr;
    QPushButton* mic_btn_ = nullptr;
    QPushButton* capture_btn_ = nullptr;
    QLineEdit* search_ = nullptr;
    QComboBox* filter_ = nullptr;
    QComboBox* archive_ = nullptr;
    QPushButton* list_btn_ = nullptr;
    QPushButton* calendar_btn_ = nullptr;
    QWidget* topic_row_ = nullptr;
    controls::FlowLayout* topic_flow_ = nullptr;
    MonthGrid* calendar_ = nullptr;
    QPushButton* edit_btn_ = nullptr;
    QWidget* bulk_bar_ = nullptr;
    QLabel* bulk_label_ = nullptr;
    QWidget* day_chip_ = nullptr;
    QLabel* day_chip_label_ = nullptr;
    QVBoxLayout* cards_ = nullptr;
    QPushButton* earlier_ = nullptr;
};

}  // namespace orvane::gui::capture
