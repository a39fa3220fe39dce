#include "oslayer/fake/fake_os.h"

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

bool FakeCredentialStore::available() {
    std::lock_guard lock(mu_);
    return mode_ != Mode::Absent;
}

CredResult FakeCredentialStore::get(const std::string& service, const std::string& user) {
    std::lock_guard lock(mu_);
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
    std::lock_guard lock(mu_);
    ++remove_calls_;
    if (mode_ == Mode::Absent) return status(CredStatus::Unavailable, "no credential store");
    if (mode_ == Mode::Locked || mode_ == Mode::FailDelete)
        return status(CredStatus::Failed, "delete failed");
    return status(entries_.erase({service, user}) ? CredStatus::Ok : CredStatus::NotFound);
}

std::optional<std::vector<std::string>> FakeCredentialStore::users(const std::string& service) {
    std::lock_guard lock(mu_);
    if (mode_ == Mode::Absent || mode_ == Mode::Locked) return std::nullopt;
    std::vector<std::string> out;
    for (const auto& [key, value] : entries_)
        if (key.first == service) out.push_back(key.second);
    return out;
}

}  // namespace orvane::os::fake
