// The key-event stream on Windows: a low-level keyboard hook of the
// listener's own, on its own thread with a message loop, that never
// swallows anything.  An event carrying INJECTION_TAG is passed on marked
// before any other work; a press is turned into its character with the
// layout of the window in front and the Shift, Ctrl, Alt (AltGr) and
// Caps Lock states, without touching the keyboard's dead-key state.
#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>

#include <atomic>
#include <future>
#include <thread>

#include "oslayer/key_events.h"
#include "oslayer/key_injection.h"

namespace orvane::os {

namespace {

class WinKeyListener;
thread_local WinKeyListener* t_listener = nullptr;

class WinKeyListener final : public KeyListener {
public:
    static std::unique_ptr<WinKeyListener> start(KeyEventCallback cb, std::string* error) {
        std::unique_ptr<WinKeyListener> l(new WinKeyListener(std::move(cb)));
        std::promise<std::string> started;
        auto result = started.get_future();
        WinKeyListener* self = l.get();
        l->thread_ = std::thread([self, &started] {
            MSG msg;
            PeekMessageW(&msg, nullptr, WM_USER, WM_USER, PM_NOREMOVE);
            self->thread_id_ = GetCurrentThreadId();
            t_listener = self;
            self->hook_ = SetWindowsHookExW(WH_KEYBOARD_LL, &WinKeyListener::proc, GetModuleHandleW(nullptr), 0);
            if (!self->hook_) {
                started.set_value("SetWindowsHookEx failed with error " + std::to_string(GetLastError()));
                return;
            }
            started.set_value({});
            while (GetMessageW(&msg, nullptr, 0, 0) > 0) {
            }
            UnhookWindowsHookEx(self->hook_);
        });
        const std::string why = result.get();
        if (!why.empty()) {
            l->thread_.join();
            if (error) *error = why;
            return nullptr;
        }
        return l;
    }

    ~WinKeyListener() override {
        if (thread_.joinable()) {
            PostThreadMessageW(thread_id_, WM_QUIT, 0, 0);
            thread_.join();
        }
    }

private:
    explicit WinKeyListener(KeyEventCallback cb) : on_key_(std::move(cb)) {}

    static LRESULT CALLBACK proc(int code, WPARAM wparam, LPARAM lparam) {
        if (code == HC_ACTION && t_listener) t_listener->key(wparam, *reinterpret_cast<const KBDLLHOOKSTRUCT*>(lparam));
        return CallNextHookEx(nullptr, code, wparam, lparam);
    }

    void key(WPARAM message, const KBDLLHOOKSTRUCT& k) {
        KeyEvent e;
        e.down = message == WM_KEYDOWN || message == WM_SYSKEYDOWN;
        if (!e.down && message != WM_KEYUP && message != WM_SYSKEYUP) return;
        e.tagged = k.dwExtraInfo == INJECTION_TAG;
        if (!e.tagged) {
            e.vk = k.vkCode;
            if (e.down) e.ch = character(k);
        }
        try {
            on_key_(e);
        } catch (...) {
        }
    }

    static char32_t character(const KBDLLHOOKSTRUCT& k) {
        BYTE state[256] = {};
        for (int vk : {VK_SHIFT, VK_CONTROL, VK_MENU, VK_LSHIFT, VK_RSHIFT, VK_LCONTROL, VK_RCONTROL, VK_LMENU,
                       VK_RMENU})
            if (GetAsyncKeyState(vk) & 0x8000) state[vk] = 0x80;
        if (GetKeyState(VK_CAPITAL) & 1) state[VK_CAPITAL] = 0x01;
        const bool altgr = state[VK_RMENU] && state[VK_CONTROL];
        if (state[VK_CONTROL] && !altgr) return 0;  // a Ctrl chord types no character
        const HWND front = GetForegroundWindow();
        const HKL layout = GetKeyboardLayout(front ? GetWindowThreadProcessId(front, nullptr) : 0);
        wchar_t buf[4] = {};
        // 0x4: leave the keyboard's dead-key state as it is.
        const int n = ToUnicodeEx(k.vkCode, k.scanCode, state, buf, 4, 0x4, layout);
        if (n <= 0) return 0;
        char32_t ch = buf[0];
        if (n >= 2 && buf[0] >= 0xD800 && buf[0] <= 0xDBFF && buf[1] >= 0xDC00 && buf[1] <= 0xDFFF)
            ch = 0x10000 + ((char32_t(buf[0]) - 0xD800) << 10) + (buf[1] - 0xDC00);
        if (ch < 0x20 || ch == 0x7F) return 0;
        return ch;
    }

    KeyEventCallback on_key_;
    std::thread thread_;
    DWORD thread_id_ = 0;
    HHOOK hook_ = nullptr;
};

}  // namespace

std::unique_ptr<KeyListener> native_listen_keys(KeyEventCallback on_key, std::string* error) {
    return WinKeyListener::start(std::move(on_key), error);
}

}  // namespace orvane::os
