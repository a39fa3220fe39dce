#include "oslayer/fake/fake_os.h"

#include <algorithm>

namespace orvane::os::fake {

namespace {
CredResult status(CredStatus s, std::string err = {}) {
    CredResult r;
    r.status = s;
    r.error = std::move(err);
    return r;
}
}  // namespace

void FakeCredentialStore::set_mode(Mode m) {
    std::lock_guard lock(mu_);
    mode_ = m;
}

FakeCredentialStore::Mode FakeCredentialStore::mode() const {
    std::lock_guard lock(mu_);
    return mode_;
}

void FakeCredentialStore::seed(const std::string& service, const std::string& user,
                               const std::string& value) {
    std::lock_guard lock(mu_);
    entries_[{service, user}] = value;
}

std::optional<std::string> FakeCredentialStore::peek(const std::string& service,
                                                     const std::string& user) const {
    std::lock_guard lock(mu_);
    auto it = entries_.find({service, user});
    if (it == entries_.end()) return std::nullopt;
    return it->second;
}

std::size_t FakeCredentialStore::size() const {
    std::lock_guard lock(mu_);
    return entries_.size();
}

int FakeCredentialStore::put_calls() const {
    std::lock_guard lock(mu_);
    return put_calls_;
}

int FakeCredentialStore::remove_calls() const {
    std::lock_guard lock(mu_);
    return remove_calls_;
}

int FakeCredentialStore::get_calls() const {
    std::lock_guard lock(mu_);
    return get_calls_;
}

void FakeCredentialStore::hold() {
    std::lock_guard lock(mu_);
    held_ = true;
}

void FakeCredentialStore::release() {
    {
        std::lock_guard lock(mu_);
        held_ = false;
    }
    released_.notify_all();
}

bool FakeCredentialStore::called_on(std::thread::id thread) const {
    std::lock_guard lock(mu_);
    return std::find(callers_.begin(), callers_.end(), thread) != callers_.end();
}

void FakeCredentialStore::wait_while_held(std::thread::id caller) {
    std::unique_lock lock(mu_);
    if (std::find(callers_.begin(), callers_.end(), caller) == callers_.end()) callers_.push_back(caller);
    released_.wait(lock, [this] { return !held_; });
}

bool FakeCredentialStore::available() {
    wait_while_held(std::this_thread::get_id());
    std::lock_guard lock(mu_);
    return mode_ != Mode::Absent;
}

CredResult FakeCredentialStore::get(const std::string& service, const std::string& user) {
    wait_while_held(std::this_thread::get_id());
    std::lock_guard lock(mu_);
    ++get_calls_;
    if (mode_ == Mode::Absent) return status(CredStatus::Unavailable, "no credential store");
    if (mode_ == Mode::Locked) return status(CredStatus::Failed, "vault is locked");
    auto it = entries_.find({service, user});
    if (it == entries_.end()) return status(CredStatus::NotFound);
    CredResult r = status(CredStatus::Ok);
    r.value = it->second;
    return r;
}

CredResult FakeCredentialStore::put(const std::string& service, const std::string& user,
                                    const std::string& value) {
    wait_while_held(std::this_thread::get_id());
    std::lock_guard lock(mu_);
    ++put_calls_;
    switch (mode_) {
        case Mode::Absent: return status(CredStatus::Unavailable, "no credential store");
        case Mode::Locked: return status(CredStatus::Failed, "vault is locked");
        case Mode::RefuseWrites: return status(CredStatus::Failed, "write refused");
        case Mode::StoreDifferent: entries_[{service, user}] = value + "-mangled"; break;
        default: entries_[{service, user}] = value; break;
    }
    return status(CredStatus::Ok);
}

CredResult FakeCredentialStore::remove(const std::string& service, const std::string& user) {
    wait_while_held(std::this_thread::get_id());
    std::lock_guard lock(mu_);
    ++remove_calls_;
    if (mode_ == Mode::Absent) return status(CredStatus::Unavailable, "no credential store");
    if (mode_ == Mode::Locked || mode_ == Mode::FailDelete)
        return status(CredStatus::Failed, "delete failed");
    return status(entries_.erase({service, user}) ? CredStatus::Ok : CredStatus::NotFound);
}

std::optional<std::vector<std::string>> FakeCredentialStore::users(const std::string& service) {
    wait_while_held(std::this_thread::get_id());
    std::lock_guard lock(mu_);
    if (mode_ == Mode::Absent || mode_ == Mode::Locked) return std::nullopt;
    std::vector<std::string> out;
    for (const auto& [key, value] : entries_)
        if (key.first == service) out.push_back(key.second);
    return out;
}

}  // namespace orvane::os::fake

#include <cstdio>
#include <fstream>
#include <iterator>

namespace orvane::os::fake {

// ------------------------------------------------------------------ processes

void FakeProcesses::add(std::int64_t pid, const std::string& name, bool same_user, std::int64_t parent) {
    std::lock_guard lock(mu_);
    ProcessInfo p;
    p.pid = pid;
    p.parent_pid = parent;
    p.name = name;
    p.same_user = same_user;
    table_.push_back(std::move(p));
}

void FakeProcesses::set_outcome(std::int64_t pid, TerminateOutcome outcome) {
    std::lock_guard lock(mu_);
    outcomes_[pid] = outcome;
}

std::vector<std::int64_t> FakeProcesses::terminated() const {
    std::lock_guard lock(mu_);
    return terminated_;
}

bool FakeProcesses::running(std::int64_t pid) const {
    std::lock_guard lock(mu_);
    for (const auto& p : table_)
        if (p.pid == pid) return true;
    return false;
}

std::vector<ProcessInfo> FakeProcesses::list() {
    std::lock_guard lock(mu_);
    return table_;
}

TerminateOutcome FakeProcesses::terminate(std::int64_t pid) {
    std::lock_guard lock(mu_);
    auto it = std::find_if(table_.begin(), table_.end(), [&](const ProcessInfo& p) { return p.pid == pid; });
    if (it == table_.end()) return TerminateOutcome::Gone;
    TerminateOutcome outcome = TerminateOutcome::Terminated;
    if (auto o = outcomes_.find(pid); o != outcomes_.end()) outcome = o->second;
    if (outcome == TerminateOutcome::Denied) return outcome;
    table_.erase(it);
    if (outcome == TerminateOutcome::Terminated) terminated_.push_back(pid);
    return outcome;
}

void FakeProcesses::set_io(std::int64_t pid, std::optional<std::uint64_t> bytes) {
    std::lock_guard lock(mu_);
    io_[pid] = bytes;
}

int FakeProcesses::io_reads() const {
    std::lock_guard lock(mu_);
    return io_reads_;
}

std::optional<std::uint64_t> FakeProcesses::io_bytes(std::int64_t pid) {
    std::lock_guard lock(mu_);
    ++io_reads_;
    const bool listed =
        std::any_of(table_.begin(), table_.end(), [&](const ProcessInfo& p) { return p.pid == pid; });
    if (!listed) return std::nullopt;
    const auto it = io_.find(pid);
    return it == io_.end() ? std::optional<std::uint64_t>(0) : it->second;
}

// ----------------------------------------------------------------- hosts file

int FakeHostsFile::flushes() const {
    std::lock_guard lock(mu_);
    return flushes_;
}

int FakeHostsFile::writes() const {
    std::lock_guard lock(mu_);
    return writes_;
}

std::string FakeHostsFile::system_path() { return path_of_system; }

std::optional<std::string> FakeHostsFile::read(const std::string& path) {
    if (fail_reads) return std::nullopt;
    std::ifstream in(path, std::ios::binary);
    if (!in) return std::nullopt;
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

HostsWrite FakeHostsFile::write(const std::string& path, const std::string& bytes) {
    if (write_outcome) return *write_outcome;
    const std::string tmp = path + ".fake-tmp";
    {
        std::ofstream out(tmp, std::ios::binary | std::ios::trunc);
        if (!out) return HostsWrite::Failed;
        out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
        if (!out) return HostsWrite::Failed;
    }
    if (std::rename(tmp.c_str(), path.c_str()) != 0) {
        std::remove(tmp.c_str());
        return HostsWrite::Failed;
    }
    std::lock_guard lock(mu_);
    ++writes_;
    return HostsWrite::Ok;
}

HostsWrite FakeHostsFile::edit(const std::string& path, const HostsEdit& fn, bool* changed) {
    std::lock_guard lock(edit_mu_);
    return edit_by_read_and_write(*this, path, fn, changed);
}

bool FakeHostsFile::flush_dns() {
    std::lock_guard lock(mu_);
    ++flushes_;
    return true;
}

}  // namespace orvane::os::fake

namespace orvane::os::fake {

void FakeCompositing::set_active(bool on) {
    std::lock_guard lock(mu_);
    if (active_ == on) return;
    active_ = on;
    ++changes_;
}

int FakeCompositing::active_reads() const {
    std::lock_guard lock(mu_);
    return reads_;
}

bool FakeCompositing::active(int) {
    std::lock_guard lock(mu_);
    ++reads_;
    return active_;
}

std::uint64_t FakeCompositing::changes() {
    std::lock_guard lock(mu_);
    return changes_;
}

int FakeCompositing::wake_descriptor() { return -1; }

FakeDesktopNotices::~FakeDesktopNotices() { wait_answers(); }

void FakeDesktopNotices::set_service(bool present) {
    std::lock_guard lock(mu_);
    service_ = present;
}

std::vector<DesktopNotice> FakeDesktopNotices::asked() const {
    std::lock_guard lock(mu_);
    return asked_;
}

void FakeDesktopNotices::wait_answers() {
    std::vector<std::thread> threads;
    {
        std::lock_guard lock(mu_);
        threads.swap(answering_);
    }
    for (std::thread& t : threads) t.join();
}

void FakeDesktopNotices::show(const DesktopNotice& notice, std::function<void(bool shown)> answer) {
    std::lock_guard lock(mu_);
    asked_.push_back(notice);
    answering_.emplace_back([answer = std::move(answer), shown = service_] {
        if (answer) answer(shown);
    });
}

}  // namespace orvane::os::fake
