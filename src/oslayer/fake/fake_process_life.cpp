#include "oslayer/fake/fake_process_life.h"

namespace orvane::os::fake {

void FakeProcessLife::add(std::int64_t pid, Life life) {
    std::lock_guard lock(mu_);
    lives_[pid] = life;
}

void FakeProcessLife::remove(std::int64_t pid) {
    std::lock_guard lock(mu_);
    lives_.erase(pid);
}

void FakeProcessLife::fail_starts(int n) {
    std::lock_guard lock(mu_);
    failing_ = n;
}

std::vector<FakeProcessLife::Start> FakeProcessLife::starts() const {
    std::lock_guard lock(mu_);
    return starts_;
}

std::vector<std::pair<std::int64_t, double>> FakeProcessLife::waits() const {
    std::lock_guard lock(mu_);
    return waits_;
}

std::optional<double> FakeProcessLife::start_time(std::int64_t pid) {
    std::lock_guard lock(mu_);
    const auto it = lives_.find(pid);
    return it == lives_.end() ? std::nullopt : it->second.started;
}

ProcessWait FakeProcessLife::wait_exit(std::int64_t pid, double timeout_s) {
    std::lock_guard lock(mu_);
    waits_.emplace_back(pid, timeout_s);
    const auto it = lives_.find(pid);
    if (it == lives_.end()) return ProcessWait::NoSuchProcess;
    if (it->second.wait_fails) return ProcessWait::Failed;
    if (it->second.exits_after && *it->second.exits_after <= timeout_s) {
        lives_.erase(it);
        return ProcessWait::Exited;
    }
    return ProcessWait::TimedOut;
}

bool FakeProcessLife::start_detached(const std::vector<std::string>& argv, const std::string& workdir,
                                     std::string* error) {
    std::lock_guard lock(mu_);
    if (failing_ != 0) {
        if (failing_ > 0) --failing_;
        if (error) *error = "the fake refused the start";
        return false;
    }
    starts_.push_back({argv, workdir});
    return true;
}

}  // namespace orvane::os::fake
