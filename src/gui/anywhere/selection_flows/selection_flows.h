// The anywhere tools that work on the field the person is in, in another
// application: write generated text into it, rewrite or act on its
// selection, paste the clipboard cleaned up, insert a saved snippet, and
// expand a typed snippet shortcut in place.
//
// They share one way in and out.  The window in front when the hotkey fired
// is remembered; the selection is read by sending the copy chord and
// reading the clipboard 170 ms later; a result goes back by putting it on
// the clipboard, bringing the remembered window to the front and sending
// the paste chord a moment later.  Only the GUI thread touches the
// clipboard: the capture work and the first half of an expansion run on
// other threads and hand the rest over through `run_on_main`.
//
// A tool invoked again closes the popup it opened before; a worker keeps
// running in the live set until its thread ends, and a result for a popup
// that has closed is dropped.  The main window reaches the flows through
// selection_flows_of(window); log lines never carry the person's text.
#pragma once

#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <utility>

#include "gui/anywhere/dictation/mic_services.h"

class QClipboard;
class QWidget;

namespace orvane {
class ConfigManager;
class SnippetStore;
namespace ai {
class CaptureEngine;
}
}  // namespace orvane

namespace orvane::gui::controls {
class UiPorts;
}
namespace orvane::gui::text_tools {
class RewriteSelectionPopup;
class SelectionActionsPopup;
class WritePreviewPopup;
class WriteRequestPopup;
}  // namespace orvane::gui::text_tools
namespace orvane::gui::anywhere {
class SnippetPickerPopup;
}
namespace orvane::gui::shortcuts {
class SnippetExpander;
}

namespace orvane::gui::selection_flows {

// Delays, all on the GUI thread.
inline constexpr int kCopyReadMs = 170;
inline constexpr int kPasteBackMs = 150;   // write into field, rewrite, selection actions
inline constexpr int kPasteIntoMs = 130;   // the snippet picker and _paste_into
inline constexpr int kSmartPasteMs = 120;  // smart paste
inline constexpr int kWritingNoticeMs = 60000;

inline constexpr char kSelectForRewrite[] = "Select some text first, then press the rewrite hotkey.";
inline constexpr char kSelectForActions[] = "Select some text first, then press the actions hotkey.";
inline constexpr char kWriteInserted[] = "Inserted \u2713  (also copied, in case it didn't land)";
inline constexpr char kWriteNoFocus[] = "Couldn't focus that field, so the text is on your clipboard, just paste it.";
inline constexpr char kReplaced[] = "Replaced \u2713  (also on your clipboard)";
inline constexpr char kRewriteNoFocus[] =
    "Couldn't focus that field, so the rewrite is on your clipboard, just paste it.";
inline constexpr char kActionsNoFocus[] = "Couldn't focus that field, so it's on your clipboard, just paste it.";
inline constexpr char kSignIn[] = "Sign in to use this (the Account tab).";
inline constexpr char kWriting[] = "Writing\u2026";
inline constexpr char kGenerateFailed[] = "Couldn't generate that. Try again.";
inline constexpr char kWorking[] = "Working\u2026";
inline constexpr char kReminderSet[] = "Reminder set \u2713";
inline constexpr char kNoReminder[] = "No clear date/time in the selection.";
inline constexpr char kNoActionItems[] = "No action items found.";
inline constexpr char kActionItemsFailed[] = "Couldn't add those to today's list.";
inline constexpr char kTasksInstruction[] =
    "List the action items as plain short tasks, one per line. No bullets, no numbering, no extra words.";
inline constexpr char kClipboardEmpty[] = "Clipboard is empty.";
inline constexpr char kCleanedPasted[] = "Cleaned & pasted \u2713";
inline constexpr char kCleanedNoFocus[] = "Cleaned text is on your clipboard, just paste it.";
inline constexpr char kReminderSource[] = "selection";
inline constexpr int kReminderContentChars = 200;

// The clipboard as the flows use it, on the GUI thread only.  The change
// count goes up with every change of the clipboard's content, whoever made
// it, so a copy chord that copied nothing is told from one that did.
class ClipboardPort {
public:
    virtual ~ClipboardPort() = default;
    virtual QString text() = 0;
    virtual void set_text(const QString& text) = 0;
    virtual std::uint64_t change_count() = 0;
};

// The system clipboard (the application's QClipboard); counts its changes
// from the moment it is made.
class SystemClipboard final : public QObject, public ClipboardPort {
    Q_OBJECT
public:
    explicit SystemClipboard(QClipboard* clipboard = nullptr, QObject* parent = nullptr);
    QString text() override;
    void set_text(const QString& text) override;
    std::uint64_t change_count() override { return changes_; }

private:
    QPointer<QClipboard> clipboard_;
    std::uint64_t changes_ = 0;
};

// The action items of the engine's answer, one a line: each line trimmed
// and rid of one leading bullet or list number ("-", "*", "•", "1.", "1)"),
// empty lines dropped.  A number that belongs to the task stays.
QStringList action_item_lines(const QString& answer);

// What the flows reach outside themselves; their timers and the snippet
// manager's modal run go through the UI ports.
struct FlowServices {
    ConfigManager* config = nullptr;
    SnippetStore* snippets = nullptr;
    // The engine now; null when there is none (signed out, no key).
    std::function<std::shared_ptr<ai::CaptureEngine>()> engine;
    // The fully-local line, asked afresh before every AI call (empty when
    // the cloud may be used).
    std::function<QString()> cloud_off_note;
    // The floating card at the bottom of the screen; a duration above 0
    // replaces its reading time.
    std::function<void(const QString& message, int duration_ms)> say_floating;
    // Runs a callable on the GUI thread; callable from any thread.
    std::function<void(std::function<void()>)> run_on_main;
    // Starts short background work (the program's: background_thread).
    std::function<void(std::function<void()>)> start_background;
    // The main window's reminder confirmation: stores it and announces it.
    std::function<bool(const QString& content, double fire_at, const QString& source, double appointment_at,
                       long long travel_minutes, long long prep_minutes)>
        confirm_reminder;
    // Adds lines to today's list: (count, words).  May throw.
    std::function<std::pair<int, QString>(const QStringList& lines)> add_action_items;
    // Closes the Rera when it is on screen (nothing where there is none).
    std::function<void()> close_helm;
    // The snippet manager's parent (the main window).
    QPointer<QWidget> window;
    // The clipboard (the program's: a SystemClipboard).
    std::shared_ptr<ClipboardPort> clipboard;
    // The write request's microphone (the program's: the real worker over
    // the window's speech services).
    dictation::MicServices mic;

    template <class Census>
    void describe(Census& c) const {
        c.required("config", config);
        c.required("snippets", snippets);
        c.required("engine", engine);
        c.required("cloud_off_note", cloud_off_note);
        c.required("say_floating", say_floating);
        c.required("run_on_main", run_on_main);
        c.required("start_background", start_background);
        c.required("confirm_reminder", confirm_reminder);
        c.required("add_action_items", add_action_items);
        c.required("close_helm", close_helm);
        c.required("window", window);
        c.required("clipboard", clipboard);
        c.part("mic", mic);
    }
};

// Runs `work` on a held worker thread of its own ("selection-capture").
void background_thread(std::function<void()> work);

class SelectionFlows : public QObject {
    Q_OBJECT
public:
    // `ui` outlives the flows.  Throws std::invalid_argument without the
    // clipboard, the fully-local line, the floating card or the hop to the
    // GUI thread, which every flow uses, or without the write request's
    // worker factory.
    SelectionFlows(controls::UiPorts& ui, FlowServices services, QObject* parent = nullptr);
    ~SelectionFlows() override;

    // The entry operations, each on the GUI thread.
    void start_write_into_field();
    void start_rewrite_selection();
    void start_selection_actions();
    void smart_paste();
    void show_snippet_picker();
    void open_snippet_manager();
    // Puts the text on the clipboard and, when the window comes back to the
    // front, pastes it 130 ms later; says nothing either way.
    void _paste_into(std::uint64_t target, const QString& text);
    // A typed shortcut, on the snippet watch's thread: erases it and pastes
    // its snippet's body where the person is typing.  An unknown shortcut or
    // an empty body leaves what was typed alone.
    void _expand(const std::string& shortcut);

    // The popups open now (tests, the Developer section).
    text_tools::WriteRequestPopup* write_request() const;
    text_tools::WritePreviewPopup* write_preview() const;
    text_tools::RewriteSelectionPopup* rewrite_popup() const;
    text_tools::SelectionActionsPopup* actions_popup() const;
    anywhere::SnippetPickerPopup* snippet_picker() const;
    FlowServices& services() { return s_; }

    // The running snippet watch, handed over by the start-up (null while
    // inline expansion is off); it belongs to the start-up.
    void set_snippet_expander(shortcuts::SnippetExpander* expander) { _snippet_expander = expander; }
    shortcuts::SnippetExpander* snippet_expander() const { return _snippet_expander; }

private:
    std::shared_ptr<ai::CaptureEngine> engine() const;
    QString cloud_off_note() const;
    void say(const QString& message, int duration_ms = 0) const;
    void later(int ms, std::function<void()> fn);
    void hop(std::function<void()> fn) const;
    // Copies the selection and, 170 ms later, hands it on; a copy that
    // changed nothing or a blank text says `blank_line` instead.
    void read_selection(const char* blank_line, std::function<void(std::uint64_t target, const QString&)> then);
    // Puts a result back into the target with the flow's two lines.
    void put_back(std::uint64_t target, const QString& text, const char* success, const char* failure);

    void write_requested(std::uint64_t target, const QString& request);
    void write_generate();
    void open_rewrite(std::uint64_t target, const QString& selection);
    void open_actions(std::uint64_t target, const QString& selection);
    void capture(const QString& kind);

    controls::UiPorts& ui_;
    FlowServices s_;
    QPointer<SelectionFlows> self_;
    // Write into field.
    QPointer<text_tools::WriteRequestPopup> write_request_;
    QPointer<text_tools::WritePreviewPopup> write_preview_;
    std::uint64_t write_target_ = 0;
    QString write_text_;
    // Which request a straight-in generation answers: only the newest one's
    // text goes into the field.
    int write_request_count_ = 0;
    // Rewrite and selection actions.
    QPointer<text_tools::RewriteSelectionPopup> rewrite_;
    QPointer<text_tools::SelectionActionsPopup> actions_;
    QString actions_selection_;
    // The snippet picker.
    QPointer<anywhere::SnippetPickerPopup> picker_;
    shortcuts::SnippetExpander* _snippet_expander = nullptr;
};

// The flows the main window holds (null before app/ made them).
SelectionFlows* selection_flows_of(QObject& window);

}  // namespace orvane::gui::selection_flows
