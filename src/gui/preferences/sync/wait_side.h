// The main window's side of the held wait: it opens and closes the wait
// channel with the sync rule, tells it the kinds a pull would ask for, and
// applies what the channel hands over on the GUI thread, through the same
// path a pulled page takes.
//
// Only the GUI thread touches this object.  The channel's own thread reads
// the kinds through a shared holder whose list is replaced whole, never
// edited in place, so a read always sees one complete list.
#pragma once

#include <QObject>
#include <QPointer>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "core/json.h"
#include "gui/preferences/sync/wait_channel.h"

namespace orvane {
class ConfigManager;
}
namespace orvane::sync {
class WorkerTransport;
}

namespace orvane::gui::sync {

class SyncDriver;

inline constexpr int WAIT_CHANNEL_STOP_MS = 2000;
inline constexpr std::size_t WAIT_APPLY_MAX_RECORDS = 50;

// The saved session's transport, built fresh on every call (the token can
// change); none without a session or on any failure.
std::function<std::shared_ptr<orvane::sync::WorkerTransport>()> session_transport(ConfigManager* config);

struct WaitSideOptions {
    // A transport for the saved session, or none; always given (the
    // window's: session_transport).  Called on the channel's thread too.
    std::function<std::shared_ptr<orvane::sync::WorkerTransport>()> transport;
    // Epoch seconds of the status record; always given (the window's: the
    // driver's clock).
    std::function<double()> now;
    // The channel's clock, read on the channel's thread; always given (the
    // window's: the core clock).
    std::function<double()> channel_now;

    template <class Census>
    void describe(Census& c) const {
        c.required("transport", transport);
        c.required("now", now);
        c.required("channel_now", channel_now);
    }
};

class WaitSide : public QObject {
    Q_OBJECT
public:
    // A child of the driver; fills the driver's wait-channel seams.  Throws
    // std::invalid_argument without a transport or either clock.
    WaitSide(SyncDriver& driver, WaitSideOptions options);
    ~WaitSide() override;

    // The consented kinds whose store exists and can take an incoming
    // record, sorted; empty on failure.
    std::vector<std::string> sync_wait_kinds() const;
    bool wait_channel_wanted() const;
    bool wait_channel_active() const;
    // Brings the channel in line with the rule; answers whether it is wanted.
    bool apply_wait_channel_state();
    WaitChannel* ensure_wait_channel();
    void on_wait_answer(const orvane::json& answer);
    void stop_wait_channel(int wait_ms = WAIT_CHANNEL_STOP_MS);

    // The kinds the channel listens for (a copy of the current list).
    std::vector<std::string> wait_kinds() const;

    QPointer<WaitChannel> _wait_channel;

private:
    struct Kinds {
        mutable std::mutex mu;
        std::shared_ptr<const std::vector<std::string>> list = std::make_shared<const std::vector<std::string>>();
        std::shared_ptr<const std::vector<std::string>> get() const {
            std::lock_guard<std::mutex> l(mu);
            return list;
        }
        void set(std::vector<std::string> kinds) {
            auto whole = std::make_shared<const std::vector<std::string>>(std::move(kinds));
            std::lock_guard<std::mutex> l(mu);
            list = std::move(whole);
        }
    };

    std::shared_ptr<orvane::sync::WorkerTransport> transport() const;
    double now() const;

    SyncDriver& driver_;
    WaitSideOptions o_;
    // _wait_kinds, shared with the channel's getter.
    std::shared_ptr<Kinds> _wait_kinds = std::make_shared<Kinds>();
    bool stopped_ = false;
};

// The driver's wait side (made by install); null when none.
WaitSide* wait_side_of(SyncDriver& driver);

}  // namespace orvane::gui::sync
