#include "oslayer/fake/fake_dns.h"

namespace orvane::os::fake {

std::vector<std::string> FakeDnsSettings::calls() const {
    std::lock_guard<std::mutex> lock(mu_);
    return calls_;
}

void FakeDnsSettings::clear_calls() {
    std::lock_guard<std::mutex> lock(mu_);
    calls_.clear();
}

int FakeDnsSettings::changes() const {
    std::lock_guard<std::mutex> lock(mu_);
    return changes_;
}

DnsAdapter* FakeDnsSettings::find(std::int64_t index) {
    for (DnsAdapter& a : adapters)
        if (a.index == index) return &a;
    return nullptr;
}

std::optional<DnsChange> FakeDnsSettings::counted_failure() {
    ++changes_;
    if (fail_change_at > 0 && changes_ == fail_change_at) return DnsChange{DnsChangeStatus::Failed, change_error};
    return std::nullopt;
}

DnsAdapterReading FakeDnsSettings::read_adapters() {
    std::lock_guard<std::mutex> lock(mu_);
    calls_.push_back("read");
    if (read_status && *read_status != DnsReadStatus::Ok) return {*read_status, {}, read_error};
    return {DnsReadStatus::Ok, adapters, {}};
}

DnsChange FakeDnsSettings::set_servers(std::int64_t index, const std::vector<std::string>& servers,
                                       std::optional<bool> ignore_auto_dns) {
    std::lock_guard<std::mutex> lock(mu_);
    std::vector<std::string> clean;
    std::string joined;
    for (const std::string& s : servers) {
        if (auto ip = canonical_ip(s)) {
            joined += (clean.empty() ? "" : ",") + *ip;
            clean.push_back(*ip);
        }
    }
    calls_.push_back("set " + std::to_string(index) + " " + joined + " " +
                     (ignore_auto_dns ? (*ignore_auto_dns ? "yes" : "no") : "-"));
    if (auto failed = counted_failure()) return *failed;
    if (clean.empty()) return {DnsChangeStatus::Failed, "there was nothing valid to set"};
    DnsAdapter* a = find(index);
    if (!a) return {DnsChangeStatus::Failed, "no adapter has that index"};
    a->servers = clean;
    if (a->ignore_auto_dns) a->ignore_auto_dns = ignore_auto_dns.value_or(true);
    return {DnsChangeStatus::Ok, {}};
}

DnsChange FakeDnsSettings::reset_servers(std::int64_t index) {
    std::lock_guard<std::mutex> lock(mu_);
    calls_.push_back("reset " + std::to_string(index));
    if (auto failed = counted_failure()) return *failed;
    DnsAdapter* a = find(index);
    if (!a) return {DnsChangeStatus::Failed, "no adapter has that index"};
    a->servers.clear();
    if (a->ignore_auto_dns) a->ignore_auto_dns = false;
    return {DnsChangeStatus::Ok, {}};
}

void FakeDnsSettings::flush() {
    std::lock_guard<std::mutex> lock(mu_);
    calls_.push_back("flush");
}

bool FakeDnsSettings::resolve(const std::string& host) {
    std::lock_guard<std::mutex> lock(mu_);
    calls_.push_back("resolve " + host);
    if (lookups.empty()) return lookups_work;
    const Lookup next = lookups.front();
    lookups.pop_front();
    return next == Lookup::Answers;
}

std::optional<std::string> FakeDnsSettings::read_protected_copy() {
    std::lock_guard<std::mutex> lock(mu_);
    return has_protected_place ? protected_copy : std::nullopt;
}

bool FakeDnsSettings::write_protected_copy(const std::string& text) {
    std::lock_guard<std::mutex> lock(mu_);
    if (!has_protected_place) return false;
    protected_copy = text;
    return true;
}

}  // namespace orvane::os::fake
