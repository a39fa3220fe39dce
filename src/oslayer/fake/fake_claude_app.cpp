#include "oslayer/fake/fake_claude_app.h"

#include <utility>

namespace orvane::os::fake {

void FakeClaudeAppShell::set_handler(std::string handler) {
    std::lock_guard lock(mu_);
    handler_ = std::move(handler);
}

void FakeClaudeAppShell::set_elevated(bool elevated) {
    std::lock_guard lock(mu_);
    elevated_ = elevated;
}

void FakeClaudeAppShell::add_path(const std::string& path) {
    std::lock_guard lock(mu_);
    paths_.insert(path);
}

void FakeClaudeAppShell::set_data_folder(std::string folder) {
    std::lock_guard lock(mu_);
    data_folder_ = std::move(folder);
}

void FakeClaudeAppShell::refuse_open(bool refuse) {
    std::lock_guard lock(mu_);
    refuse_open_ = refuse;
}

void FakeClaudeAppShell::refuse_start(bool refuse) {
    std::lock_guard lock(mu_);
    refuse_start_ = refuse;
}

void FakeClaudeAppShell::refuse_start_as_user(bool refuse) {
    std::lock_guard lock(mu_);
    refuse_as_user_ = refuse;
}

void FakeClaudeAppShell::refuse_reveal(bool refuse) {
    std::lock_guard lock(mu_);
    refuse_reveal_ = refuse;
}

std::vector<FakeClaudeAppShell::Call> FakeClaudeAppShell::calls() const {
    std::lock_guard lock(mu_);
    return calls_;
}

std::string FakeClaudeAppShell::mcpb_handler() {
    std::lock_guard lock(mu_);
    return handler_;
}

bool FakeClaudeAppShell::is_elevated() {
    std::lock_guard lock(mu_);
    return elevated_;
}

void FakeClaudeAppShell::open_by_association(const std::string& path) {
    std::lock_guard lock(mu_);
    calls_.push_back({"open", {}, path});
    if (refuse_open_) throw StartRefused("the shell refused to open the file");
}

void FakeClaudeAppShell::start_detached(const std::string& program, const std::string& argument) {
    std::lock_guard lock(mu_);
    calls_.push_back({"start", program, argument});
    if (refuse_start_) throw StartRefused("the program could not be started");
}

void FakeClaudeAppShell::start_as_user(const std::string& program, const std::string& argument) {
    std::lock_guard lock(mu_);
    calls_.push_back({"start_as_user", program, argument});
    if (refuse_as_user_) throw StartRefused("the desktop shell refused the start");
}

void FakeClaudeAppShell::reveal(const std::string& path, std::function<void(bool)> answer) {
    bool shown = false;
    {
        std::lock_guard lock(mu_);
        calls_.push_back({"reveal", {}, path});
        shown = !refuse_reveal_ && !path.empty();
    }
    answer(shown);
}

bool FakeClaudeAppShell::file_or_link_exists(const std::string& path) {
    std::lock_guard lock(mu_);
    return paths_.count(path) > 0;
}

std::string FakeClaudeAppShell::installed_data_folder() {
    std::lock_guard lock(mu_);
    return data_folder_;
}

}  // namespace orvane::os::fake
