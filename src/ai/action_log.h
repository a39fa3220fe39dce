// Two small stores about the companion's own actions, each in its own plain
// file in the data folder (indented by 2, UTF-8, never encrypted):
//
// - AIActionLog (ai_actions.json): every change applied for the person, newest
//   300, each with a one-line summary and the changes that undo it; a change
//   that did not land is logged with its read-back sentence and no undo.
// - ProposalFeedbackStore (proposal_feedback.json): how often the person
//   applied or dismissed each kind of proposed change, and one sentence of
//   what they usually take and pass on, for the chat and check-in prompts.
//
// Both may be used from any thread: one re-entrant lock each guards the
// state, readers get copies, and the file is written by the store's writer
// on its own thread.  A file that cannot be read or parsed is set aside as
// ".bad" with a warning before anything is saved over it.
#pragma once

#include <cstddef>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

#include "core/json.h"
#include "core/store_writer.h"

namespace orvane::ai {

inline constexpr const char* ACTION_LOG_FILE = "ai_actions.json";
inline constexpr const char* PROPOSAL_FEEDBACK_FILE = "proposal_feedback.json";
inline constexpr std::size_t ACTION_LOG_KEEP = 300;
inline constexpr std::size_t ACTION_SUMMARY_MAX = 200;
inline constexpr const char* ACTION_LOG_UNREADABLE =
    "Applied-changes log unreadable (%s); backing up to .bad and starting empty";
inline constexpr const char* PROPOSAL_FEEDBACK_UNREADABLE =
    "Offer feedback unreadable (%s); backing up to .bad and starting empty";
inline constexpr const char* ACTION_LOG_NOT_SET_ASIDE =
    "Applied-changes log: ai_actions.json could not be set aside; it is left as it is and new entries are kept "
    "in memory only for this run";
inline constexpr const char* PROPOSAL_FEEDBACK_NOT_SET_ASIDE =
    "Offer feedback: proposal_feedback.json could not be set aside; it is left as it is and new counts are kept "
    "in memory only for this run";

class AIActionLog {
public:
    // Loads the file at once (a missing file: an empty log).
    explicit AIActionLog(std::string path);
    ~AIActionLog();
    AIActionLog(const AIActionLog&) = delete;
    AIActionLog& operator=(const AIActionLog&) = delete;

    // Appends {id, ts, action, summary, source, undo}: the summary trimmed
    // and cut to 200 characters (a blank one logs nothing), the action
    // trimmed, a copy of the undo list; the oldest beyond 300 go.
    void log(std::string_view action, std::string_view summary, std::string_view source = "chat",
             const json& undo = json::array());
    // The newest `limit` entries, newest first.
    std::vector<json> recent(int limit = 100) const;
    std::size_t count() const;
    // Empties the log (nothing is undone).
    void clear();
    // Marks the entry of that id as undone (its Undo has run): the mark is
    // stored with it, so the entry never offers its Undo again.  False when
    // no entry has that id.
    bool mark_undone(std::string_view id);

    void flush() { writer_.flush(); }
    StoreWriter& writer() { return writer_; }

private:
    void load();
    std::string document_text() const;

    std::string path_;
    mutable std::recursive_mutex mu_;
    std::vector<json> entries_;  // oldest first
    // Last: destroyed first, so its final write still reads the state above.
    StoreWriter writer_;
};

class ProposalFeedbackStore {
public:
    explicit ProposalFeedbackStore(std::string path);
    ~ProposalFeedbackStore();
    ProposalFeedbackStore(const ProposalFeedbackStore&) = delete;
    ProposalFeedbackStore& operator=(const ProposalFeedbackStore&) = delete;

    // Adds one to the action's "applied" or "dismissed" count; an empty
    // action or another outcome is ignored.
    void record(std::string_view action, std::string_view outcome);
    // Each distinct action of a change list once, in the order first met.
    void record_changes(const json& changes, std::string_view outcome);
    // A copy of every counter: {action: {applied, dismissed}}.
    json stats() const;
    // "This user usually takes your offers of …; usually passes on …." or "".
    std::string prefs_hint(int min_total = 3, double lean = 0.6) const;

    void flush() { writer_.flush(); }
    StoreWriter& writer() { return writer_; }

private:
    void load();
    std::string document_text() const;

    std::string path_;
    mutable std::recursive_mutex mu_;
    json counters_ = json::object();
    StoreWriter writer_;
};

// The words for an action in the offer hint ("blocking an app"); an action
// without its own words is its name with underscores as spaces.
std::string action_phrase(std::string_view action);

}  // namespace orvane::ai
