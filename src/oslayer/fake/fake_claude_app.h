// A scripted Claude app shell for tests: the handler, the elevation, which
// paths exist, and starts that can be refused.  Every start, open and
// reveal is recorded; nothing is ever started for real.
#pragma once

#include <mutex>
#include <set>
#include <string>
#include <vector>

#include "oslayer/claude_app.h"

namespace orvane::os::fake {

class FakeClaudeAppShell final : public ClaudeAppShell {
public:
    // One thing the shell was asked to do.
    struct Call {
        std::string kind;  // "open", "start", "start_as_user", "reveal"
        std::string program;
        std::string argument;  // the file (for "open" and "reveal": the path)
    };

    void set_handler(std::string handler);
    void set_elevated(bool elevated);
    void add_path(const std::string& path);
    void set_data_folder(std::string folder);
    // Opening by association and the direct start throw StartRefused.
    void refuse_open(bool refuse);
    void refuse_start(bool refuse);
    // The start through the desktop's shell throws StartRefused; the reveal
    // answers false.
    void refuse_start_as_user(bool refuse);
    void refuse_reveal(bool refuse);
    std::vector<Call> calls() const;

    std::string mcpb_handler() override;
    bool is_elevated() override;
    void open_by_association(const std::string& path) override;
    void start_detached(const std::string& program, const std::string& argument) override;
    void start_as_user(const std::string& program, const std::string& argument) override;
    // Recorded; answers at once (false when refused).
    void reveal(const std::string& path, std::function<void(bool)> answer) override;
    bool file_or_link_exists(const std::string& path) override;
    std::string installed_data_folder() override;

private:
    mutable std::mutex mu_;
    std::string handler_;
    bool elevated_ = false;
    std::set<std::string> paths_;
    std::string data_folder_;
    bool refuse_open_ = false;
    bool refuse_start_ = false;
    bool refuse_as_user_ = false;
    bool refuse_reveal_ = false;
    std::vector<Call> calls_;
};

// Installs a fake for the scope and gives the one before back.
class ScopedFakeClaudeAppShell {
public:
    ScopedFakeClaudeAppShell() : previous_(set_claude_app_shell(&fake)) {}
    ~ScopedFakeClaudeAppShell() { set_claude_app_shell(previous_); }
    ScopedFakeClaudeAppShell(const ScopedFakeClaudeAppShell&) = delete;
    ScopedFakeClaudeAppShell& operator=(const ScopedFakeClaudeAppShell&) = delete;
    FakeClaudeAppShell fake;

private:
    ClaudeAppShell* previous_;
};

}  // namespace orvane::os::fake
