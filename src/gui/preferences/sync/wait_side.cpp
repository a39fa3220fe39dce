#include "gui/preferences/sync/wait_side.h"

#include <algorithm>
#include <exception>
#include <set>
#include <stdexcept>

#include "core/config_manager.h"
#include "core/log.h"
#include "core/slot_census.h"
#include "core/worker_threads.h"
#include "core/session.h"
#include "gui/preferences/sync/sync_driver.h"
#include "sync/sync_engine.h"

namespace orvane::gui::sync {
namespace os = orvane::sync;

namespace {

double persisted_cursor(ConfigManager* config) {
    if (!config) return 0.0;
    try {
        const json v = config->get({"state", os::CURSOR_KEY});
        return v.is_number() ? v.get<double>() : 0.0;
    } catch (...) {
        return 0.0;
    }
}

}  // namespace

std::function<std::shared_ptr<os::WorkerTransport>()> session_transport(ConfigManager* config) {
    return [config]() -> std::shared_ptr<os::WorkerTransport> {
        if (!config) return nullptr;
        try {
            const auto session = load_session(*config);
            if (!session || session->second.empty()) return nullptr;
            return os::WorkerTransport::for_config(*config, session->second);
        } catch (...) {
            return nullptr;
        }
    };
}

WaitSide::WaitSide(SyncDriver& driver, WaitSideOptions options)
    : QObject(&driver), driver_(driver), o_(std::move(options)) {
    wiring::note("WaitSideOptions", o_);
    if (!o_.transport || !o_.now || !o_.channel_now)
        throw std::invalid_argument("the held wait needs a transport and both clocks");
    setObjectName(QStringLiteral("syncWaitSide"));
    QPointer<WaitSide> self(this);
    DriverSeams& s = driver.seams();
    s.apply_wait_channel_state = [self] {
        if (self) self->apply_wait_channel_state();
    };
    s.wait_channel_carrying = [self] { return self && self->wait_channel_active(); };
    s.clear_wait_auth_block = [self] {
        if (self && self->_wait_channel) self->_wait_channel->clear_auth_block();
    };
    s.stop_wait_channel = [self](int ms) {
        if (self) self->stop_wait_channel(ms);
    };
}

WaitSide::~WaitSide() {
    // The channel's thread reads through getters of this side: it ends first.
    stop_wait_channel();
}

WaitSide* wait_side_of(SyncDriver& driver) {
    return driver.findChild<WaitSide*>(QStringLiteral("syncWaitSide"), Qt::FindDirectChildrenOnly);
}

double WaitSide::now() const { return o_.now(); }

std::shared_ptr<os::WorkerTransport> WaitSide::transport() const {
    try {
        return o_.transport();
    } catch (...) {
        return nullptr;
    }
}

std::vector<std::string> WaitSide::wait_kinds() const { return *_wait_kinds->get(); }

std::vector<std::string> WaitSide::sync_wait_kinds() const {
    try {
        const std::vector<std::string> allowed = driver_.sync_allowed_kinds();
        const std::set<std::string> scope(allowed.begin(), allowed.end());
        // Asking for a kind this computer cannot write would move the cursor
        // past records that are then dropped.  Every adapter takes a record
        // exactly when its store can; asking the store spares registering
        // throw-away adapters with it on every cadence pass.
        std::vector<std::string> kinds;
        for (const auto& [kind, store] : driver_.sync_stores())
            if (store && scope.count(kind) && store->can_apply()) kinds.push_back(kind);
        std::sort(kinds.begin(), kinds.end());
        kinds.erase(std::unique(kinds.begin(), kinds.end()), kinds.end());
        return kinds;
    } catch (...) {
        return {};
    }
}

bool WaitSide::wait_channel_wanted() const { return driver_.sync_ready(); }

bool WaitSide::wait_channel_active() const {
    try {
        return _wait_channel && _wait_channel->active();
    } catch (...) {
        return false;
    }
}

bool WaitSide::apply_wait_channel_state() {
    bool wanted = wait_channel_wanted();
    if (!_wait_channel) {
        if (!wanted || stopped_ || sync_shutting_down()) return wanted;
        if (!ensure_wait_channel()) return wanted;
    }
    if (wanted) {
        std::vector<std::string> kinds;
        try {
            kinds = sync_wait_kinds();
        } catch (...) {
            kinds.clear();
        }
        if (kinds.empty()) wanted = false;
        _wait_kinds->set(std::move(kinds));
    }
    _wait_channel->set_wanted(wanted);
    return wanted;
}

WaitChannel* WaitSide::ensure_wait_channel() {
    if (_wait_channel) return _wait_channel;
    if (stopped_ || sync_shutting_down()) return nullptr;
    try {
        const auto make = o_.transport;
        const std::shared_ptr<Kinds> kinds = _wait_kinds;
        ConfigManager* config = driver_.config();
        auto* ch = new WaitChannel([make]() -> WaitCall { return make ? wait_call_of(make()) : WaitCall{}; },
                                   [kinds] { return *kinds->get(); }, [config] { return persisted_cursor(config); },
                                   this, o_.channel_now);
        connect(ch, &WaitChannel::answered, this, &WaitSide::on_wait_answer, Qt::QueuedConnection);
        // It reads the configuration: the way out counts it until it ends.
        workers::watch(ch);
        ch->start();
        _wait_channel = ch;
    } catch (const std::exception& e) {
        log::infof("sync: wait channel could not start (%s); the existing cadence carries on", e.what());
        _wait_channel = nullptr;
    }
    return _wait_channel;
}

void WaitSide::on_wait_answer(const json& answer) {
    if (stopped_ || sync_shutting_down()) return;
    if (!driver_.sync_ready()) return;
    // The stored cursor has not moved: the running cycle or the next one
    // brings the same records shortly afterwards.
    if (driver_.sync_cycle_in_flight()) return;
    // Nothing pulled is written over a store that could not be read.
    for (const std::string& kind : driver_.sync_allowed_kinds())
        if (driver_._unreadable_kinds.count(kind)) return;

    const json records = answer.is_object() ? answer.value("records", json::array()) : json::array();
    if (!records.is_array()) return;
    if (records.size() > WAIT_APPLY_MAX_RECORDS) {
        log::info("sync: a held answer was too big to apply here, leaving it to the next cycle");
        driver_.sync_tick("wait-overflow", true);
        return;
    }

    const auto link = transport();
    if (!link) return;
    ConfigManager* config = driver_.config();
    if (!config) return;
    int applied = -1;
    try {
        auto engine = os::build_scoped_engine(*config, driver_.sync_stores(), link, true);
        applied = engine->apply_pull_response(answer);
    } catch (const std::exception& e) {
        log::infof("sync: applying a held answer failed: %s", e.what());
        return;
    }
    if (_wait_channel) _wait_channel->note_cursor(json(persisted_cursor(config)));
    if (applied < 0) return;

    // Even when every timer record lost last-write-wins, the phone is
    // busy with a timer: the brisk cadence follows.
    const bool timer = std::any_of(records.begin(), records.end(), [](const json& r) {
        return r.is_object() && r.value("kind", json()) == json("timer");
    });
    if (timer) driver_.on_timer_record_for_cadence();
    if (applied > 0) {
        driver_._sync_state = {"ok", cycle_counts_msg(applied, 0, 0), now()};
        driver_.repaint_after_sync();
    }
}

void WaitSide::stop_wait_channel(int wait_ms) {
    stopped_ = true;
    QPointer<WaitChannel> ch = _wait_channel;
    _wait_channel = nullptr;
    if (!ch) return;
    bool ended = false;
    try {
        ended = ch->stop(wait_ms);
    } catch (...) {
        ended = false;
    }
    if (ended) {
        delete ch.data();
        return;
    }
    // Its thread is still inside a call: destroying the thread object now
    // would abort the process, so it is left to finish on its own.
    ch->setParent(nullptr);
    connect(ch, &QThread::finished, ch, &QObject::deleteLater);
}

}  // namespace orvane::gui::sync
