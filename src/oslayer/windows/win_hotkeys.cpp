// Global hotkeys on Windows.  One low-level keyboard hook on a thread of our
// own with a message loop is the shared hook of every hotkey: each key event
// of the machine goes through the shared filter, an event carrying
// INJECTION_TAG in its extra info leaves at the first check, and a main-key
// chord's press is swallowed when its state machine says so.  When the hook
// cannot be set, a chord with a main key falls back to RegisterHotKey (the
// passive path: Activated only, no gestures, the key not swallowed by us);
// modifiers alone need the hook.  bind and unbind hand their work to the
// hook's thread as a thread message and wait for the answer.
#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>

#include <atomic>
#include <future>
#include <map>
#include <mutex>
#include <string>
#include <thread>

#include "oslayer/hotkeys.h"
#include "oslayer/key_injection.h"

namespace orvane::os {

namespace {

constexpr UINT WM_HOTKEY_WORK = WM_APP + 1;

class WinHotkeys;
std::atomic<WinHotkeys*> g_hook_owner{nullptr};

class WinHotkeys final : public GlobalHotkeys {
public:
    HotkeyBinding bind(const std::string& combo, HotkeyCallback callback) override {
        const auto chord = parse_chord(combo);
        if (!chord) return HotkeyBinding{0, unusable_reason(combo), false};
        HotkeyBinding answer{0, "the keyboard hook facility cannot be used: its thread did not start", false};
        run([&] { answer = do_bind(*chord, combo, std::move(callback)); });
        return answer;
    }
    void unbind(int id) override {
        run([&] { do_unbind(id); });
    }
    void unbind_all() override {
        std::thread t;
        {
            std::lock_guard lock(mu_);
            if (!thread_.joinable()) return;
            PostThreadMessageW(thread_native_, WM_QUIT, 0, 0);
            t = std::move(thread_);
        }
        if (t.get_id() == std::this_thread::get_id()) t.detach();
        else t.join();
    }

    LRESULT on_hook(int code, WPARAM wparam, LPARAM lparam) {
        if (code == HC_ACTION) {
            const auto* k = reinterpret_cast<const KBDLLHOOKSTRUCT*>(lparam);
            KeyInput e;
            e.vk = k->vkCode;
            e.down = wparam == WM_KEYDOWN || wparam == WM_SYSKEYDOWN;
            e.up = wparam == WM_KEYUP || wparam == WM_SYSKEYUP;
            e.tagged = k->dwExtraInfo == INJECTION_TAG;
            const SharedHook::Result r = hook_.filter(e, hotkey_clock());
            if (r.neutralise_start) {
                // Another key while Win is down: letting go of Win opens no Start menu.
                keybd_event(vk::NEUTRAL, 0, 0, INJECTION_TAG);
                keybd_event(vk::NEUTRAL, 0, KEYEVENTF_KEYUP, INJECTION_TAG);
            }
            if (r.swallow) return 1;
        }
        return CallNextHookEx(nullptr, code, wparam, lparam);
    }

private:
    void run(const std::function<void()>& work) {
        if (std::this_thread::get_id() == thread_id_.load()) {
            work();
            return;
        }
        std::promise<void> done;
        std::function<void()> job = [&] {
            work();
            done.set_value();
        };
        {
            std::lock_guard lock(mu_);
            if (!thread_.joinable() && !start_locked()) return;
            PostThreadMessageW(thread_native_, WM_HOTKEY_WORK, 0, reinterpret_cast<LPARAM>(&job));
        }
        done.get_future().wait();
    }

    bool start_locked() {
        std::promise<DWORD> started;
        auto id = started.get_future();
        thread_ = std::thread([this, &started] {
            MSG msg;
            PeekMessageW(&msg, nullptr, WM_USER, WM_USER, PM_NOREMOVE);  // the queue exists from here
            thread_id_ = std::this_thread::get_id();
            started.set_value(GetCurrentThreadId());
            loop();
        });
        thread_native_ = id.get();
        return true;
    }

    void loop() {
        MSG msg;
        while (GetMessageW(&msg, nullptr, 0, 0) > 0) {
            if (msg.message == WM_HOTKEY_WORK) {
                (*reinterpret_cast<std::function<void()>*>(msg.lParam))();
            } else if (msg.message == WM_HOTKEY) {
                auto it = passive_.find(static_cast<int>(msg.wParam));
                if (it != passive_.end()) {
                    const HotkeyCallback cb = it->second;  // the action may unbind itself
                    call_hotkey(cb, HotkeyEvent::Activated);
                }
            }
        }
        for (auto& [id, cb] : passive_) UnregisterHotKey(nullptr, id);
        passive_.clear();
        hook_.clear();
        stop_hook();
        thread_id_ = std::thread::id{};
        MSG left;
        while (PeekMessageW(&left, nullptr, WM_HOTKEY_WORK, WM_HOTKEY_WORK, PM_REMOVE))
            (*reinterpret_cast<std::function<void()>*>(left.lParam))();
    }

    // The hook runs while it has members.
    bool start_hook(std::string& error) {
        if (hook_handle_) return true;
        g_hook_owner = this;
        hook_handle_ = SetWindowsHookExW(
            WH_KEYBOARD_LL,
            [](int code, WPARAM w, LPARAM l) -> LRESULT {
                WinHotkeys* owner = g_hook_owner.load();
                return owner ? owner->on_hook(code, w, l) : CallNextHookEx(nullptr, code, w, l);
            },
            GetModuleHandleW(nullptr), 0);
        if (!hook_handle_) {
            error = "SetWindowsHookEx failed with error " + std::to_string(GetLastError());
            return false;
        }
        return true;
    }

    void stop_hook() {
        if (!hook_handle_) return;
        UnhookWindowsHookEx(hook_handle_);
        hook_handle_ = nullptr;
        g_hook_owner = nullptr;
    }

    HotkeyBinding do_bind(const Chord& chord, const std::string& combo, HotkeyCallback callback) {
        const int id = next_id_++;
        std::string error;
        if (start_hook(error)) {
            hook_.add(id, chord, std::move(callback));
            return HotkeyBinding{id, {}, true};
        }
        // The passive path.
        if (chord.modifier_only()) return HotkeyBinding{0, modifiers_only_passive_reason(combo), false};
        const UINT mods = (chord.ctrl ? MOD_CONTROL : 0u) | (chord.alt ? MOD_ALT : 0u) |
                          (chord.shift ? MOD_SHIFT : 0u) | (chord.super ? MOD_WIN : 0u) | MOD_NOREPEAT;
        if (!RegisterHotKey(nullptr, id, mods, chord.vk))
            return HotkeyBinding{0,
                                 "bind failed for '" + combo + "': " +
                                     (GetLastError() == ERROR_HOTKEY_ALREADY_REGISTERED
                                          ? std::string("another program already has it")
                                          : "RegisterHotKey failed with error " + std::to_string(GetLastError())),
                                 false};
        passive_[id] = std::move(callback);
        return HotkeyBinding{id, {}, false};
    }

    void do_unbind(int id) {
        if (auto it = passive_.find(id); it != passive_.end()) {
            UnregisterHotKey(nullptr, id);
            passive_.erase(it);
        }
        hook_.remove(id);
        if (hook_.empty()) stop_hook();  // the last member leaves: the hook goes
    }

    std::mutex mu_;
    std::thread thread_;
    DWORD thread_native_ = 0;
    std::atomic<std::thread::id> thread_id_{};
    // The hook's thread only.
    HHOOK hook_handle_ = nullptr;
    int next_id_ = 1;
    SharedHook hook_;
    std::map<int, HotkeyCallback> passive_;
};

}  // namespace

GlobalHotkeys& native_global_hotkeys() {
    static WinHotkeys* hotkeys = new WinHotkeys;  // never destroyed: the thread may outlive main()
    return *hotkeys;
}

}  // namespace orvane::os
