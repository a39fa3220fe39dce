// Dictation anywhere: one global key turns speech into words typed into
// whatever field of whatever application had the focus.  The controller
// runs it on the GUI thread: it opens the microphone on the key press (a
// speech worker), lets only one dictation run at a time, shows the pill,
// masks the person's dictionary values, lets the clean-up pass tidy the
// words, keeps them in the history unless the target looked private, gives
// the focus back to the window that was in front and types the words there,
// or shows them on a card when that window is gone.
//
// Words, the window title and the clipboard are used in memory only; log
// lines carry lengths, levels, outcomes and ids.
#pragma once

#include <QObject>
#include <QString>

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>

#include "data/dictation_dictionary.h"
#include "dictation/insert_text.h"
#include "dictation/speech_worker.h"
#include "gui/anywhere/dictation/dictation_state.h"

namespace orvane {
class ConfigManager;
}
namespace orvane::ai {
class CaptureEngine;
}

namespace orvane::gui::controls {
class UiPorts;
}

namespace orvane::gui::dictation {

class DictationIndicator;

inline constexpr char NO_AUDIO_TEXT[] = "No audio came through. Check your microphone in Settings, Voice input.";
inline constexpr char CLOSER_TEXT[] = "Didn't catch that. Try speaking a little closer to the mic.";
inline constexpr char NO_TEXT_TEXT[] = "Dictation didn't produce any text. Try again.";
inline constexpr char NO_FIELD_KEPT_TEXT[] = "There was no field to put that in. It is in your dictation history.";
inline constexpr char NO_FIELD_TEXT[] = "There was no field to put that in.";
// Below this highest level an empty result means nothing came through.
inline constexpr double NO_AUDIO_LEVEL = 0.03;

// Everything the controller reaches outside itself besides the window's
// UI ports (its messages and its wait for the focus); every member is the
// program's to give.
struct DictationServices {
    ConfigManager* config = nullptr;
    // Runs a callable on the GUI thread.
    std::function<void(std::function<void()>)> run_on_main;
    // A speech worker for one dictation.
    std::function<std::shared_ptr<orvane::dictation::SpeechWorker>(orvane::dictation::SpeechOptions)> make_worker;
    // The window in front as (process name, title), or nothing when the
    // program itself is in front or it cannot be read; asked at each start.
    std::function<std::optional<std::pair<std::string, std::string>>()> active_context;
    // The AI engine the clean-up pass uses (none: one over the
    // configuration, made by the pass).
    std::function<std::shared_ptr<ai::CaptureEngine>()> engine;
    // One anonymous usage event.
    std::function<void(const std::string&)> track;
    // What every dictation is lent: the dictionary (its hint and its
    // substitutions), the history the words are kept in, the account's
    // token.
    orvane::dictation::SpeechServices speech;
    // The history popup and the dictionary window.
    std::function<void()> open_history;
    std::function<void()> open_dictionary;
    // Puts the words into the window in front.
    std::function<QString(const QString&, orvane::dictation::InsertOptions)> insert;
    // Where a new pill is handed (the main window's latest pill).
    std::function<void(DictationIndicator*)> pill_made;

    template <class Census>
    void describe(Census& c) const {
        c.required("config", config);
        c.required("run_on_main", run_on_main);
        c.required("make_worker", make_worker);
        c.required("active_context", active_context);
        c.required("engine", engine);
        c.required("track", track);
        c.part("speech", speech);
        c.required("open_history", open_history);
        c.required("open_dictionary", open_dictionary);
        c.required("insert", insert);
        c.required("pill_made", pill_made);
    }
};

class DictationAnywhere : public QObject {
    Q_OBJECT
public:
    // Its messages are said through `ui` with no window of the program's
    // (a dictation happens over another application, so they always go on
    // the floating card), and it waits for the focus on `ui`'s timers.
    DictationAnywhere(controls::UiPorts& ui, DictationServices services, QObject* parent = nullptr);
    // Lets go of a running dictation; waits a little for threads still running.
    ~DictationAnywhere() override;

    void toggle_dictation();
    void start_dictation();
    void confirm_dictation();
    void cancel_dictation();
    void dictation_writing_up();
    void on_dictation_text(const QString& text);
    void on_dictation_error(const QString& message);
    void finish_dictation(const QString& text);
    QString remember_dictation(const QString& text);
    Substitution apply_dictation_dictionary(const QString& text);
    bool dictation_context_is_sensitive();
    void reset_dictation();
    void open_dictionary_from_pill();
    void open_history_from_pill();
    // The history opener the cards use.
    void show_history();

    bool is_active() const { return state_.active; }
    // The pill while a dictation is active, else nullptr.
    DictationIndicator* active_pill() const;
    const DictationState& state() const { return state_; }
    DictationState& state() { return state_; }

private:
    void on_level(double level);
    void deliver(const QString& text, const QString& kept);
    void post(std::function<void()> fn);
    void later(int ms, std::function<void()> fn);
    QString style_for_this_one() const;
    void show_message(const QString& text);

    controls::UiPorts& ui_;
    DictationServices services_;
    DictationState state_;
    std::uint64_t next_polish_turn_ = 0;
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

// A thread handle that never destroys a running thread: the last owner
// letting go of a running one has it deleted once it ends, and a thread
// that ended is deleted through the event loop (after what it posted).
template <class T>
std::shared_ptr<T> thread_handle(T* thread);
void release_thread(QThread* thread);

template <class T>
std::shared_ptr<T> thread_handle(T* thread) {
    return std::shared_ptr<T>(thread, [](T* t) { release_thread(t); });
}

}  // namespace orvane::gui::dictation
