#include "oslayer/fake/fake_logon.h"

namespace orvane::os::fake {

void FakeLogonEntry::seed(const std::string& name, const std::string& command) {
    std::lock_guard lk(mu_);
    values_[name] = command;
}

std::optional<std::string> FakeLogonEntry::peek(const std::string& name) const {
    std::lock_guard lk(mu_);
    const auto it = values_.find(name);
    if (it == values_.end()) return std::nullopt;
    return it->second;
}

int FakeLogonEntry::writes() const {
    std::lock_guard lk(mu_);
    return writes_;
}

std::optional<std::string> FakeLogonEntry::read(const std::string& name) {
    if (fail_reads) return std::nullopt;
    return peek(name);
}

bool FakeLogonEntry::write(const std::string& name, const std::string& command) {
    std::lock_guard lk(mu_);
    if (fail_writes) return false;
    ++writes_;
    values_[name] = command;
    return true;
}

bool FakeLogonEntry::remove(const std::string& name) {
    std::lock_guard lk(mu_);
    if (fail_writes) return false;
    if (values_.erase(name) > 0) ++writes_;
    return true;
}

}  // namespace orvane::os::fake
