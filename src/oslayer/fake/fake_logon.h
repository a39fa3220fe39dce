// The log-on command in memory, with reads and writes that can be made to
// fail.  ScopedFakeLogonEntry installs one for a test.
#pragma once

#include <map>
#include <mutex>

#include "oslayer/logon_entry.h"

namespace orvane::os::fake {

class FakeLogonEntry final : public LogonEntry {
public:
    bool fail_reads = false;   // every read answers nothing
    bool fail_writes = false;  // every write and removal answers false and changes nothing

    // Direct access, bypassing the failures.
    void seed(const std::string& name, const std::string& command);
    std::optional<std::string> peek(const std::string& name) const;
    int writes() const;

    std::optional<std::string> read(const std::string& name) override;
    bool write(const std::string& name, const std::string& command) override;
    bool remove(const std::string& name) override;

private:
    mutable std::mutex mu_;
    std::map<std::string, std::string> values_;
    int writes_ = 0;
};

class ScopedFakeLogonEntry {
public:
    ScopedFakeLogonEntry() { set_logon_entry(&entry); }
    ~ScopedFakeLogonEntry() { set_logon_entry(nullptr); }
    ScopedFakeLogonEntry(const ScopedFakeLogonEntry&) = delete;
    ScopedFakeLogonEntry& operator=(const ScopedFakeLogonEntry&) = delete;
    FakeLogonEntry entry;
};

}  // namespace orvane::os::fake
