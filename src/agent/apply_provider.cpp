#include "agent/apply_provider.h"

#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <optional>

#include "core/caught.h"
#include "core/change_applier.h"

namespace orvane::agent {

namespace {

std::pair<bool, std::string> answer(const ApplyResult& r) {
    if (!r.ok) return {false, NOT_APPLIED};
    if (!r.missed.empty()) return {false, MISSED_PREFIX + r.missed.front()};
    return {true, APPLIED};
}

}  // namespace

std::function<std::pair<bool, std::string>(const json& changes)> apply_changes_provider(RunOnGui run_on_gui,
                                                                                         double wait_seconds) {
    return [run_on_gui = std::move(run_on_gui), wait_seconds](const json& changes) -> std::pair<bool, std::string> {
        struct Box {
            std::mutex mu;
            std::condition_variable cv;
            std::optional<ApplyResult> result;
        };
        auto box = std::make_shared<Box>();
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(wait_seconds);
        const std::function<void()> call = [box, changes] {
            try {
                change_applier().submit_ai_changes(changes, change_sources::AGENT, [box](const ApplyResult& r) {
                    std::lock_guard lock(box->mu);
                    box->result = r;
                    box->cv.notify_all();
                });
            } catch (...) {
                log_caught("agent apply");
                ApplyResult failed;
                failed.ok = false;
                std::lock_guard lock(box->mu);
                box->result = failed;
                box->cv.notify_all();
            }
        };
        const auto ticket = std::make_shared<HopTicket>();
        try {
            if (run_on_gui) run_on_gui(call, wait_seconds, ticket);
            else call();
        } catch (const GuiWaitTimeout& t) {
            // Begun: a question holds it and it applies once answered.
            // Not begun: it was dropped and never runs.
            return {false, t.started() ? ASKING_ON_SCREEN : NOT_APPLIED};
        }
        // Queued behind a list whose question is open: wait what is left,
        // unless agent access is being switched off.
        ticket->on_cut([box] {
            std::lock_guard lock(box->mu);
            box->cv.notify_all();
        });
        std::unique_lock lock(box->mu);
        box->cv.wait_until(lock, deadline, [&] { return box->result.has_value() || ticket->is_cut(); });
        if (!box->result) return {false, ASKING_ON_SCREEN};
        return answer(*box->result);
    };
}

}  // namespace orvane::agent
