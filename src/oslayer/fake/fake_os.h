// A scriptable in-memory OS layer for tests.  Every answer, refusal and
// failure the program must cope with can be set up here.
#pragma once

#include <map>
#include <mutex>
#include <utility>

#include "oslayer/os.h"

namespace orvane::os::fake {

class FakeCredentialStore final : public CredentialStore {
public:
    enum class Mode {
        Working,         // stores and returns values
        Absent,          // there is no credential store
        Locked,          // reads and writes fail (a locked vault)
        RefuseWrites,    // reads work, writes fail
        StoreDifferent,  // writes "succeed" but keep another value
        FailDelete,      // deletes fail
    };

    void set_mode(Mode m);
    Mode mode() const;
    // Direct access to the contents, bypassing the mode.
    void seed(const std::string& service, const std::string& user, const std::string& value);
    std::optional<std::string> peek(const std::string& service, const std::string& user) const;
    std::size_t size() const;
    int put_calls() const;
    int remove_calls() const;

    bool available() override;
    CredResult get(const std::string& service, const std::string& user) override;
    CredResult put(const std::string& service, const std::string& user,
                   const std::string& value) override;
    CredResult remove(const std::string& service, const std::string& user) override;
    std::optional<std::vector<std::string>> users(const std::string& service) override;

private:
    mutable std::mutex mu_;
    Mode mode_ = Mode::Working;
    std::map<std::pair<std::string, std::string>, std::string> entries_;
    int put_calls_ = 0;
    int remove_calls_ = 0;
};

class FakeSystem final : public System {
public:
    std::int64_t pid = 4242;
    std::string user = "tester";
    std::optional<std::uint64_t> free_bytes = std::uint64_t{50} * 1024 * 1024 * 1024;

    std::int64_t process_id() override { return pid; }
    std::string user_name() override { return user; }
    std::optional<std::uint64_t> free_disk_bytes(const std::string&) override { return free_bytes; }
};

// ------------------------------------------- window stack and screen grab

// One window of the fake stack.  A fact set to nullopt fails to read.
struct FakeStackWindow {
    std::uint64_t handle = 1;
    std::optional<bool> visible = true;
    std::optional<bool> minimised = false;
    std::optional<bool> cloaked = false;
    std::optional<WindowRect> rect = WindowRect{0, 0, 800, 600};
    std::optional<WindowOpacity> opacity = WindowOpacity::Opaque;
    std::optional<std::int64_t> pid = 100;
    std::optional<std::string> title = std::string();
    std::optional<bool> tool_window = false;
    std::optional<WindowRect> work_area = WindowRect{0, 0, 1920, 1040};
};

class FakeWindowStack final : public WindowStack {
public:
    // Front first.
    void set_windows(std::vector<FakeStackWindow> windows);
    void set_foreground(std::uint64_t window);
    // The window list itself cannot be read.
    void refuse_list(bool refuse);
    // nullopt: the name of that process cannot be read.
    void set_process(std::int64_t pid, std::optional<std::string> name);
    // How often a title / a process name was read (privacy: titles of windows
    // off the captured monitor must never be read).
    int title_reads() const;
    int process_name_reads() const;

    std::optional<std::vector<std::uint64_t>> top_level() override;
    std::uint64_t foreground() override;
    std::optional<bool> is_visible(std::uint64_t window) override;
    std::optional<bool> is_minimised(std::uint64_t window) override;
    std::optional<bool> is_cloaked(std::uint64_t window) override;
    std::optional<WindowRect> rect(std::uint64_t window) override;
    std::optional<WindowOpacity> opacity(std::uint64_t window) override;
    std::optional<std::int64_t> pid(std::uint64_t window) override;
    std::optional<std::string> title(std::uint64_t window) override;
    std::optional<bool> is_tool_window(std::uint64_t window) override;
    std::optional<WindowRect> work_area(std::uint64_t window) override;
    std::optional<std::string> process_name(std::int64_t pid) override;

private:
    std::optional<FakeStackWindow> find(std::uint64_t window) const;
    mutable std::mutex mu_;
    std::vector<FakeStackWindow> windows_;
    std::map<std::int64_t, std::optional<std::string>> processes_;
    std::uint64_t foreground_ = 0;
    bool refuse_ = false;
    int title_reads_ = 0;
    int process_name_reads_ = 0;
};

// A synthetic screen: a background colour with coloured rectangles painted
// back to front, so a grab has a known layout.
class FakeScreenGrabber final : public ScreenGrabber {
public:
    struct Paint {
        WindowRect rect;
        std::uint32_t rgb = 0;  // 0xRRGGBB
    };
    // The virtual desktop first, then the physical monitors.
    void set_monitors(std::vector<MonitorArea> monitors);
    void set_background(std::uint32_t rgb);
    // Rectangles in screen pixels, back first.
    void set_paint(std::vector<Paint> paint);
    void fail_grabs(bool fail);
    int grabs() const;
    std::optional<MonitorArea> last_grab() const;

    std::vector<MonitorArea> monitors() override;
    std::optional<ScreenImage> grab(const MonitorArea& area) override;

private:
    mutable std::mutex mu_;
    std::vector<MonitorArea> monitors_;
    std::uint32_t background_ = 0xFFFFFF;
    std::vector<Paint> paint_;
    bool fail_ = false;
    int grabs_ = 0;
    std::optional<MonitorArea> last_;
};

class FakeCaptureProtection final : public CaptureProtection {
public:
    bool supported = true;
    bool accept = true;
    // Every call, in order: (window, enabled).
    std::vector<std::pair<std::uint64_t, bool>> calls;

    bool is_supported() override { return supported; }
    bool set_window_capture_protection(std::uint64_t window, bool enabled) override {
        calls.emplace_back(window, enabled);
        return window != 0 && supported && accept;
    }
};

// A whole fake platform.  Construct one in a test and install it with
// ScopedFakePlatform so it is removed again when the test ends.
struct FakePlatform {
    FakeCredentialStore credentials;
    FakeSystem system;
    FakeWindowStack window_stack;
    FakeScreenGrabber screen_grabber;
    FakeCaptureProtection capture_protection;
    Platform platform{&credentials, &system};

    FakePlatform() {
        platform.window_stack = &window_stack;
        platform.screen_grabber = &screen_grabber;
        platform.capture_protection = &capture_protection;
    }
    FakePlatform(const FakePlatform&) = delete;
    FakePlatform& operator=(const FakePlatform&) = delete;
};

class ScopedFakePlatform {
public:
    ScopedFakePlatform() { set_platform(&fake.platform); }
    ~ScopedFakePlatform() { set_platform(nullptr); }
    ScopedFakePlatform(const ScopedFakePlatform&) = delete;
    ScopedFakePlatform& operator=(const ScopedFakePlatform&) = delete;
    FakePlatform fake;
};

}  // namespace orvane::os::fake
