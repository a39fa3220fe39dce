// The one chat history every companion surface shares, kept in
// conversation.json (newest 100 messages) beside config.json.
//
// The surfaces use it on the GUI thread (workers hand their replies back
// before they are added); the state sits behind one mutex because the
// file is written by the store's writer on its own thread.  Readers get
// copies; signals go out after the lock is released.
#pragma once

#include <QObject>
#include <cstddef>
#include <mutex>
#include <string>
#include <vector>

#include "core/json.h"
#include "core/store_writer.h"
#include "data/json_metatype.h"

namespace orvane::ai {

inline constexpr std::size_t KEEP_MESSAGES = 100;
inline constexpr const char* CONVERSATION_FILE = "conversation.json";
inline constexpr const char* CONVERSATION_UNREADABLE =
    "Conversation history unreadable (%s); backing up to .bad and starting empty";
inline constexpr const char* CONVERSATION_NOT_SET_ASIDE =
    "Conversation history: conversation.json could not be set aside; it is left as it is and new messages are "
    "kept in memory only for this run";

class ConversationStore : public QObject {
    Q_OBJECT
public:
    explicit ConversationStore(std::string path, QObject* parent = nullptr);
    ~ConversationStore() override;

    // Appends a message stamped now and answers it; a role other than
    // "user" or "assistant" throws std::invalid_argument naming it.
    json add(const std::string& role, const std::string& content);
    std::vector<json> all() const;
    // The newest n messages, oldest first; empty for n <= 0.
    std::vector<json> recent(int n) const;
    // The newest n as {role, content} only, for a model call.
    std::vector<json> for_api(int n = 20) const;
    void clear();
    // Keeps the first count messages (a negative count keeps none); does
    // nothing at all when none would go.
    void truncate_to(int count);
    std::size_t size() const;

    // Waits until every change so far is written (or its write failed).
    void flush() { writer_.flush(); }
    StoreWriter& writer() { return writer_; }

signals:
    void message_added(const orvane::json& message);
    void cleared();

private:
    void load();
    std::string snapshot_text() const;

    std::string path_;
    mutable std::mutex mu_;
    std::vector<json> messages_;
    // Last: destroyed first, so its final write still reads the state above.
    StoreWriter writer_;
};

}  // namespace orvane::ai
