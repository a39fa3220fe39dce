// Global hotkeys on Windows.  A chord with a main key is RegisterHotKey on a
// thread of our own with a message loop (the system refuses a chord another
// program registered); a chord of modifiers alone is watched by a
// low-level keyboard hook on the same thread.  bind and unbind hand their
// work to that thread as a thread message and wait for the answer.
#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>

#include <atomic>
#include <cstdlib>
#include <future>
#include <map>
#include <mutex>
#include <thread>

#include "oslayer/hotkeys.h"

namespace orvane::os {

namespace {

constexpr UINT WM_HOTKEY_WORK = WM_APP + 1;

UINT vk_of(const std::string& key) {
    if (key.size() == 1) {
        const char c = key[0];
        if (c >= 'a' && c <= 'z') return static_cast<UINT>('A' + (c - 'a'));
        if (c >= '0' && c <= '9') return static_cast<UINT>(c);
        return 0;
    }
    static const std::map<std::string, UINT> named = {
        {"space", VK_SPACE}, {"tab", VK_TAB},       {"enter", VK_RETURN},  {"backspace", VK_BACK},
        {"delete", VK_DELETE}, {"home", VK_HOME},   {"end", VK_END},       {"page_up", VK_PRIOR},
        {"page_down", VK_NEXT}, {"up", VK_UP},      {"down", VK_DOWN},     {"left", VK_LEFT},
        {"right", VK_RIGHT},  {"esc", VK_ESCAPE},   {"insert", VK_INSERT}};
    if (auto it = named.find(key); it != named.end()) return it->second;
    if (key.size() >= 2 && key[0] == 'f') return static_cast<UINT>(VK_F1 + std::atoi(key.c_str() + 1) - 1);
    return 0;
}

unsigned modifier_bit(DWORD vk) {
    switch (vk) {
        case VK_CONTROL: case VK_LCONTROL: case VK_RCONTROL: return 1;
        case VK_MENU: case VK_LMENU: case VK_RMENU: return 2;
        case VK_SHIFT: case VK_LSHIFT: case VK_RSHIFT: return 4;
        case VK_LWIN: case VK_RWIN: return 8;
        default: return 0;
    }
}

class WinHotkeys;
WinHotkeys* g_hook_owner = nullptr;

class WinHotkeys final : public GlobalHotkeys {
public:
    HotkeyBinding bind(const Chord& chord, HotkeyCallback callback) override {
        HotkeyBinding answer{0, "the hotkey thread could not start"};
        run([&] { answer = do_bind(chord, std::move(callback)); });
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
            const bool press = wparam == WM_KEYDOWN || wparam == WM_SYSKEYDOWN;
            raw_key(k->vkCode, press);
        }
        return CallNextHookEx(nullptr, code, wparam, lparam);
    }

private:
    struct Entry {
        Chord chord;
        bool watch = false;
        HotkeyCallback callback;
    };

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
                auto it = entries_.find(static_cast<int>(msg.wParam));
                if (it != entries_.end()) {
                    const HotkeyCallback cb = it->second.callback;  // the action may unbind itself
                    fire(cb, HotkeyEvent::Pressed);
                    fire(cb, HotkeyEvent::Released);
                }
            }
        }
        for (auto& [id, e] : entries_)
            if (!e.watch) UnregisterHotKey(nullptr, id);
        entries_.clear();
        modifiers_.clear();
        if (hook_) UnhookWindowsHookEx(hook_);
        hook_ = nullptr;
        g_hook_owner = nullptr;
        thread_id_ = std::thread::id{};
        MSG left;
        while (PeekMessageW(&left, nullptr, WM_HOTKEY_WORK, WM_HOTKEY_WORK, PM_REMOVE))
            (*reinterpret_cast<std::function<void()>*>(left.lParam))();
    }

    HotkeyBinding do_bind(const Chord& chord, HotkeyCallback callback) {
        const int id = next_id_++;
        if (chord.key.empty()) {
            if (!hook_) {
                g_hook_owner = this;
                hook_ = SetWindowsHookExW(
                    WH_KEYBOARD_LL,
                    [](int code, WPARAM w, LPARAM l) -> LRESULT {
                        return g_hook_owner ? g_hook_owner->on_hook(code, w, l) : CallNextHookEx(nullptr, code, w, l);
                    },
                    GetModuleHandleW(nullptr), 0);
                if (!hook_) return HotkeyBinding{0, "the keyboard hook could not be set"};
            }
            entries_[id] = Entry{chord, true, std::move(callback)};
            modifiers_.watch(id, modifier_bits(chord));
            return HotkeyBinding{id, {}};
        }
        const UINT vk = vk_of(chord.key);
        if (!vk) return HotkeyBinding{0, "this keyboard has no such key"};
        const UINT mods = (chord.ctrl ? MOD_CONTROL : 0u) | (chord.alt ? MOD_ALT : 0u) |
                          (chord.shift ? MOD_SHIFT : 0u) | (chord.super ? MOD_WIN : 0u) | MOD_NOREPEAT;
        if (!RegisterHotKey(nullptr, id, mods, vk))
            return HotkeyBinding{0, GetLastError() == ERROR_HOTKEY_ALREADY_REGISTERED
                                        ? "another program already has it"
                                        : "Windows refused the hotkey"};
        entries_[id] = Entry{chord, false, std::move(callback)};
        return HotkeyBinding{id, {}};
    }

    void do_unbind(int id) {
        auto it = entries_.find(id);
        if (it == entries_.end()) return;
        if (!it->second.watch) UnregisterHotKey(nullptr, id);
        entries_.erase(it);
        modifiers_.forget(id);
    }

    void raw_key(DWORD vk, bool press) {
        for (const auto& f : modifiers_.key(static_cast<unsigned>(vk), modifier_bit(vk), press)) {
            // Looked up each time: a callback may unbind a watch.
            if (auto it = entries_.find(f.id); it != entries_.end()) fire(it->second.callback, f.event);
        }
    }

    static void fire(const HotkeyCallback& cb, HotkeyEvent e) { call_hotkey(cb, e); }

    std::mutex mu_;
    std::thread thread_;
    DWORD thread_native_ = 0;
    std::atomic<std::thread::id> thread_id_{};
    // The hotkeys' thread only.
    HHOOK hook_ = nullptr;
    int next_id_ = 1;
    std::map<int, Entry> entries_;
    ModifierWatcher modifiers_;
};

}  // namespace

GlobalHotkeys& native_global_hotkeys() {
    static WinHotkeys* hotkeys = new WinHotkeys;  // never destroyed: the thread may outlive main()
    return *hotkeys;
}

}  // namespace orvane::os
