#include "agent/apply_provider.h"

#include <memory>
#include <mutex>

#include "core/caught.h"
#include "core/change_applier.h"
#include "core/log.h"

namespace orvane::agent {

namespace {

std::pair<bool, std::string> answer(const ApplyResult& r) {
    if (!r.ok) return {false, NOT_APPLIED};
    if (!r.missed.empty()) return {false, MISSED_PREFIX + r.missed.front()};
    return {true, APPLIED};
}

// The lists of one provider handed to the applier and not yet run.
struct Handed {
    std::mutex mu;
    int lists = 0;
    bool noted = false;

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
};

}  // namespace

std::function<std::pair<bool, std::string>(const json& changes)> apply_changes_provider(ChangeApplier& applier,
                                                                                        RunOnGui run_on_gui,
                                                                                        double wait_seconds) {
    auto handed = std::make_shared<Handed>();
    return [&applier, run_on_gui = std::move(run_on_gui), wait_seconds, handed](const json& changes) {
        struct Box {
            std::mutex mu;
            bool refused = false;
            bool told = false;
            ApplyResult result;
        };
        auto box = std::make_shared<Box>();
        // Runs where the applier runs: at once, or once the list it waited
        // for has finished.
        const std::function<void()> call = [&applier, box, changes, handed] {
            if (!handed->take_place()) {
                std::lock_guard lock(box->mu);
                box->refused = true;
                return;
            }
            const auto told = [box, handed](const ApplyResult& r) {
                {
                    std::lock_guard lock(box->mu);
                    if (box->told) return;
                    box->told = true;
                    box->result = r;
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
            if (run_on_gui) run_on_gui(call, wait_seconds, std::make_shared<HopTicket>());
            else call();
        } catch (const GuiWaitTimeout& t) {
            // Begun: its own question is on screen and it applies once
            // answered.  Not begun: it was dropped and never runs.
            return std::make_pair(false, std::string(t.started() ? ASKING_ON_SCREEN : NOT_APPLIED));
        }
        std::lock_guard lock(box->mu);
        if (box->refused) return std::make_pair(false, std::string(NOT_APPLIED));
        // Not told yet: the list waits behind one whose question is open on
        // screen.  Answered now, so no request thread waits on the person;
        // it applies once they have answered.
        if (!box->told) return std::make_pair(false, std::string(ASKING_ON_SCREEN));
        return answer(box->result);
    };
}

}  // namespace orvane::agent
