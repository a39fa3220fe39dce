// A scripted browser finder and starter for tests: every answer is set by
// the test, every question is written down in the order asked, and no
// browser ever starts.
#pragma once

#include <map>
#include <mutex>
#include <set>
#include <string>
#include <vector>

#include "oslayer/browser_launch.h"

namespace orvane::os::fake {

class FakeBrowserLauncher final : public BrowserLauncher {
public:
    struct Start {
        std::string program;
        std::string argument;
    };

    void set_running(std::vector<RunningProgram> programs);
    // The process list cannot be read: running_programs() throws.
    void fail_running(bool fail);
    // Keyed by the process name the finder asks about.
    void set_registered(const std::string& process, std::vector<std::string> paths);
    void set_browser_commands(std::vector<std::string> commands);
    void set_usual_places(const std::string& process, std::vector<std::string> places);
    // Paths that exist (nothing else does).
    void add_file(const std::string& path);
    // The next `n` starts fail (-1: every start).
    void fail_starts(int n);

    // The questions asked so far, in order: "running", "registered:<process>",
    // "commands", "places:<process>", "is_file:<path>", "start:<program>".
    std::vector<std::string> questions() const;
    // The commands the last registered_paths() was given.
    std::vector<std::string> last_commands() const;
    std::vector<Start> starts() const;
    void clear_questions();

    std::vector<RunningProgram> running_programs() override;
    std::vector<std::string> registered_paths(const std::string& process,
                                              const std::vector<std::string>& commands) override;
    std::vector<std::string> browser_commands() override;
    std::vector<std::string> usual_places(const std::string& process) override;
    bool is_file(const std::string& path) override;
    bool start(const std::string& program, const std::string& argument, std::string* error) override;

private:
    mutable std::mutex mu_;
    std::vector<RunningProgram> running_;
    bool running_fails_ = false;
    std::map<std::string, std::vector<std::string>> registered_;
    std::vector<std::string> commands_;
    std::map<std::string, std::vector<std::string>> places_;
    std::set<std::string> files_;
    int failing_starts_ = 0;
    std::vector<std::string> questions_;
    std::vector<std::string> last_commands_;
    std::vector<Start> starts_;
};

// Installs a fake for the scope and gives the one before back.
class ScopedFakeBrowserLauncher {
public:
    ScopedFakeBrowserLauncher() : previous_(set_browser_launcher(&fake)) {}
    ~ScopedFakeBrowserLauncher() { set_browser_launcher(previous_); }
    ScopedFakeBrowserLauncher(const ScopedFakeBrowserLauncher&) = delete;
    ScopedFakeBrowserLauncher& operator=(const ScopedFakeBrowserLauncher&) = delete;
    FakeBrowserLauncher fake;

private:
    BrowserLauncher* previous_;
};

}  // namespace orvane::os::fake
