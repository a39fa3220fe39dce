#include "agent/apply_provider.h"

#include <chrono>
#include <condition_variable>
#include <map>
#include <memory>
#include <mutex>
#include <optional>

#include "ai/companion_rules.h"
#include "ai/safe_settings.h"
#include "core/caught.h"
#include "core/change_applier.h"
#include "core/log.h"

namespace orvane::agent {

namespace {

using Clock = std::chrono::steady_clock;

std::pair<bool, std::string> answer(const ApplyResult& r) {
    if (!r.ok) return {false, NOT_APPLIED};
    if (!r.missed.empty()) return {false, MISSED_PREFIX + r.missed.front()};
    return {true, APPLIED};
}

// Whether applying the list may ask the person something: a change that
// loosens a rule (as the applier decides it for an agent's list), or a
// browser message, which may ask which browser gets it.
bool asks_the_person(const json& changes) {
    for (json change : incoming_changes(changes)) {
        if (!change.is_object()) continue;
        companion_rules::normalize_change(change);
        if (safe_settings::is_loosening(change) || get_str(change, "action") == "send_browser_nudge") return true;
    }
    return false;
}

// One list handed to the applier, shared by every call that sent it.
struct Box {
    std::mutex mu;
    std::condition_variable ran;
    bool refused = false;  // too many lists waited: never run
    bool dropped = false;  // the hop dropped it before it began: never run
    bool told = false;     // it ran; `result` says how
    ApplyResult result;
    Clock::time_point told_at;
    bool answered_with_result = false;  // a call has told its client how it went
    // The first call's hop ticket: when agent access switches off, the
    // server's board cuts it, and nobody waits for the list any more.
    std::shared_ptr<HopTicket> ticket = std::make_shared<HopTicket>();
    bool settled() const { return told || refused || dropped || ticket->is_cut(); }
};

// What one provider has handed over.
struct Handed {
    std::mutex mu;
    int lists = 0;  // handed to the applier and not run yet
    bool noted = false;
    int waiting_requests = 0;
    // The lists still to be known again, by their text.
    std::map<std::string, std::shared_ptr<Box>> recent;

    bool take_place() {
        std::lock_guard lock(mu);
        if (lists >= MAX_WAITING_CHANGE_LISTS) {
            if (!noted) log::infof("Agent change refused: %d lists already wait on the person", lists);
            noted = true;
            return false;
        }
        ++lists;
        return true;
    }
    void leave() {
        std::lock_guard lock(mu);
        --lists;
        noted = false;
    }

    // The box of a list sent before that is still to be known again, or a
    // new one, held under `key` (with mu held).
    std::pair<std::shared_ptr<Box>, bool> box_for(const std::string& key, Clock::time_point now) {
        for (auto it = recent.begin(); it != recent.end();) {
            std::lock_guard lock(it->second->mu);
            const Box& b = *it->second;
            const bool gone = b.refused || b.dropped ||
                              (b.told && (b.answered_with_result ||
                                          now - b.told_at > std::chrono::duration<double>(SAME_LIST_SECONDS)));
            it = gone ? recent.erase(it) : std::next(it);
        }
        if (const auto it = recent.find(key); it != recent.end()) return {it->second, false};
        auto box = std::make_shared<Box>();
        recent.emplace(key, box);
        return {box, true};
    }
};

}  // namespace

std::function<std::pair<bool, std::string>(const json& changes)> apply_changes_provider(ChangeApplier& applier,
                                                                                        RunOnGui run_on_gui,
                                                                                        double wait_seconds) {
    auto handed = std::make_shared<Handed>();
    return [&applier, run_on_gui = std::move(run_on_gui), wait_seconds, handed](const json& changes) {
        const Clock::time_point start = Clock::now();
        const auto deadline =
            start + std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(wait_seconds));
        std::shared_ptr<Box> box;
        bool first = false;
        {
            std::lock_guard lock(handed->mu);
            std::tie(box, first) = handed->box_for(dump(incoming_changes(changes), -1, false), start);
        }
        if (first) {
            // Runs where the applier runs: at once, or once the list it
            // waited for has finished.
            const std::function<void()> call = [&applier, box, changes, handed] {
                if (!handed->take_place()) {
                    std::lock_guard lock(box->mu);
                    box->refused = true;
                    box->ran.notify_all();
                    return;
                }
                const auto told = [box, handed](const ApplyResult& r) {
                    {
                        std::lock_guard lock(box->mu);
                        if (box->told) return;
                        box->told = true;
                        box->result = r;
                        box->told_at = Clock::now();
                        box->ran.notify_all();
                    }
                    handed->leave();
                };
                try {
                    applier.submit_ai_changes(changes, change_sources::AGENT, told);
                } catch (...) {
                    log_caught("agent apply");
                    ApplyResult failed;
                    failed.ok = false;
                    told(failed);
                }
            };
            try {
                if (run_on_gui) run_on_gui(call, wait_seconds, box->ticket);
                else call();
            } catch (const GuiWaitTimeout& t) {
                std::lock_guard lock(box->mu);
                // Not begun: it was dropped and never runs.
                if (!t.started()) {
                    box->dropped = true;
                    box->ran.notify_all();
                    return std::make_pair(false, std::string(NOT_APPLIED));
                }
                // Begun: its own question is on screen and it applies once
                // answered.
                if (!box->told) return std::make_pair(false, std::string(ASKING_ON_SCREEN));
            }
        }
        // Handed over, or sent before: it ran, or it waits behind a list
        // whose question is on screen.  It is waited for within the bound
        // (by a few request threads at most), so its answer is its result.
        box->ticket->on_cut([weak = std::weak_ptr<Box>(box)] {
            if (const auto b = weak.lock()) {
                std::lock_guard lock(b->mu);
                b->ran.notify_all();
            }
        });
        // (The provider's lock is never taken while a box's is held.)
        bool may_wait = false;
        {
            std::lock_guard count(handed->mu);
            if (handed->waiting_requests < MAX_WAITING_REQUESTS) {
                ++handed->waiting_requests;
                may_wait = true;
            }
        }
        std::optional<std::pair<bool, std::string>> result;
        {
            std::unique_lock lock(box->mu);
            if (may_wait) box->ran.wait_until(lock, deadline, [&] { return box->settled(); });
            if (box->refused || box->dropped) {
                result = std::make_pair(false, std::string(NOT_APPLIED));
            } else if (box->told) {
                box->answered_with_result = true;
                result = answer(box->result);
            }
        }
        if (may_wait) {
            std::lock_guard count(handed->mu);
            --handed->waiting_requests;
        }
        if (result) return *result;
        // Still waiting its turn: it applies once the question before it is
        // answered, so a list that asks nothing is no failure.
        if (asks_the_person(changes)) return std::make_pair(false, std::string(ASKING_ON_SCREEN));
        return std::make_pair(true, std::string(QUEUED));
    };
}

}  // namespace orvane::agent
