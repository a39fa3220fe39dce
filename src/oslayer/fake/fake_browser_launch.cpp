#include "oslayer/fake/fake_browser_launch.h"

#include <stdexcept>

namespace orvane::os::fake {

void FakeBrowserLauncher::set_running(std::vector<RunningProgram> programs) {
    std::lock_guard lock(mu_);
    running_ = std::move(programs);
}

void FakeBrowserLauncher::fail_running(bool fail) {
    std::lock_guard lock(mu_);
    running_fails_ = fail;
}

void FakeBrowserLauncher::set_registered(const std::string& process, std::vector<std::string> paths) {
    std::lock_guard lock(mu_);
    registered_[process] = std::move(paths);
}

void FakeBrowserLauncher::set_browser_commands(std::vector<std::string> commands) {
    std::lock_guard lock(mu_);
    commands_ = std::move(commands);
}

void FakeBrowserLauncher::set_usual_places(const std::string& process, std::vector<std::string> places) {
    std::lock_guard lock(mu_);
    places_[process] = std::move(places);
}

void FakeBrowserLauncher::add_file(const std::string& path) {
    std::lock_guard lock(mu_);
    files_.insert(path);
}

void FakeBrowserLauncher::fail_starts(int n) {
    std::lock_guard lock(mu_);
    failing_starts_ = n;
}

std::vector<std::string> FakeBrowserLauncher::questions() const {
    std::lock_guard lock(mu_);
    return questions_;
}

std::vector<std::string> FakeBrowserLauncher::last_commands() const {
    std::lock_guard lock(mu_);
    return last_commands_;
}

std::vector<FakeBrowserLauncher::Start> FakeBrowserLauncher::starts() const {
    std::lock_guard lock(mu_);
    return starts_;
}

void FakeBrowserLauncher::clear_questions() {
    std::lock_guard lock(mu_);
    questions_.clear();
}

std::vector<RunningProgram> FakeBrowserLauncher::running_programs() {
    std::lock_guard lock(mu_);
    questions_.push_back("running");
    if (running_fails_) throw std::runtime_error("the process list cannot be read");
    return running_;
}

std::vector<std::string> FakeBrowserLauncher::registered_paths(const std::string& process,
                                                               const std::vector<std::string>& commands) {
    std::lock_guard lock(mu_);
    questions_.push_back("registered:" + process);
    last_commands_ = commands;
    const auto it = registered_.find(process);
    return it == registered_.end() ? std::vector<std::string>{} : it->second;
}

std::vector<std::string> FakeBrowserLauncher::browser_commands() {
    std::lock_guard lock(mu_);
    questions_.push_back("commands");
    return commands_;
}

std::vector<std::string> FakeBrowserLauncher::usual_places(const std::string& process) {
    std::lock_guard lock(mu_);
    questions_.push_back("places:" + process);
    const auto it = places_.find(process);
    return it == places_.end() ? std::vector<std::string>{} : it->second;
}

bool FakeBrowserLauncher::is_file(const std::string& path) {
    std::lock_guard lock(mu_);
    questions_.push_back("is_file:" + path);
    return files_.count(path) > 0;
}

bool FakeBrowserLauncher::start(const std::string& program, const std::string& argument, std::string* error) {
    std::lock_guard lock(mu_);
    questions_.push_back("start:" + program);
    if (failing_starts_ != 0) {
        if (failing_starts_ > 0) --failing_starts_;
        if (error) *error = "the fake refused to start it";
        return false;
    }
    starts_.push_back({program, argument});
    return true;
}

}  // namespace orvane::os::fake
