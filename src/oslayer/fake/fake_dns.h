// DNS adapter settings for tests: adapters the test sets up, a set that
// fails on the n-th call, scripted lookups (answers, failures, timeouts), an
// administrators-only copy that can differ, and a log of every call that
// reads or changes something.
#pragma once

#include <chrono>
#include <deque>
#include <mutex>
#include <string>
#include <vector>

#include "oslayer/dns.h"

namespace orvane::os::fake {

class FakeDnsSettings final : public DnsSettings {
public:
    enum class Lookup { Answers, Fails, TimesOut };

    bool may = true;
    std::vector<DnsAdapter> adapters;
    // Set: read_adapters answers this status (with read_error) and no adapters.
    std::optional<DnsReadStatus> read_status;
    std::string read_error;
    // The n-th change (set or reset, counted from 1) fails with change_error; 0: none fails.
    int fail_change_at = 0;
    std::string change_error;
    // Answers of resolve, one per call; when used up, every lookup answers `lookups_work`.
    std::deque<Lookup> lookups;
    bool lookups_work = true;
    // The wait between two lookups of a check: none, so a test never sleeps.
    std::chrono::milliseconds pause{0};
    // The administrators-only copy; has_protected_place false: there is none (Linux).
    bool has_protected_place = false;
    std::optional<std::string> protected_copy;

    // "read", "set <index> <servers joined by ,> <ignore: yes|no|->", "reset <index>",
    // "flush", "resolve <host>", in call order.
    std::vector<std::string> calls() const;
    void clear_calls();
    int changes() const;

    bool may_change() override { return may; }
    DnsAdapterReading read_adapters() override;
    DnsChange set_servers(std::int64_t index, const std::vector<std::string>& servers,
                          std::optional<bool> ignore_auto_dns = std::nullopt) override;
    DnsChange reset_servers(std::int64_t index) override;
    void flush() override;
    bool resolve(const std::string& host) override;
    std::chrono::milliseconds lookup_pause() override { return pause; }
    std::optional<std::string> read_protected_copy() override;
    bool write_protected_copy(const std::string& text) override;

private:
    DnsAdapter* find(std::int64_t index);
    std::optional<DnsChange> counted_failure();

    mutable std::mutex mu_;
    std::vector<std::string> calls_;
    int changes_ = 0;
};

// Installs a FakeDnsSettings for one scope and puts back what was there.
class ScopedFakeDns {
public:
    ScopedFakeDns() : previous_(set_dns_settings(&fake)) {}
    ~ScopedFakeDns() { set_dns_settings(previous_); }
    ScopedFakeDns(const ScopedFakeDns&) = delete;
    ScopedFakeDns& operator=(const ScopedFakeDns&) = delete;
    FakeDnsSettings fake;

private:
    DnsSettings* previous_;
};

}  // namespace orvane::os::fake
