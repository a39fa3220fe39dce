// Key injection on Windows: SendInput with Unicode key events (one call per
// batch, so nothing of anyone else's lands in between), the window in
// front, and bringing a window back with the keyboard focus.
#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>

#include <vector>

#include "oslayer/key_injection.h"

namespace orvane::os {

namespace {

HWND hwnd_of(std::uint64_t window) { return reinterpret_cast<HWND>(static_cast<std::uintptr_t>(window)); }

class WinInjector final : public KeyInjector {
public:
    bool can_type() override { return true; }

    std::size_t send(const std::vector<KeyStroke>& batch) override {
        if (batch.empty()) return 0;
        std::vector<INPUT> inputs(batch.size());
        for (std::size_t i = 0; i < batch.size(); ++i) {
            const KeyStroke& k = batch[i];
            INPUT& in = inputs[i];
            in.type = INPUT_KEYBOARD;
            in.ki.time = 0;
            in.ki.dwExtraInfo = static_cast<ULONG_PTR>(k.extra);
            if (k.kind == KeyStroke::Kind::Unit) {
                in.ki.wVk = 0;
                in.ki.wScan = k.code;
                in.ki.dwFlags = KEYEVENTF_UNICODE | (k.up ? KEYEVENTF_KEYUP : 0);
            } else {
                in.ki.wVk = k.code;
                in.ki.wScan = 0;
                in.ki.dwFlags = k.up ? KEYEVENTF_KEYUP : 0;
            }
        }
        return SendInput(static_cast<UINT>(inputs.size()), inputs.data(), sizeof(INPUT));
    }

    std::uint64_t foreground_window() override {
        return static_cast<std::uint64_t>(reinterpret_cast<std::uintptr_t>(GetForegroundWindow()));
    }

    bool focus_window(std::uint64_t window) override {
        if (window == 0) return false;
        const HWND hwnd = hwnd_of(window);
        if (GetForegroundWindow() == hwnd) return true;
        const DWORD ours = GetCurrentThreadId();
        const DWORD theirs = GetWindowThreadProcessId(hwnd, nullptr);
        const bool attached = theirs != 0 && theirs != ours && AttachThreadInput(ours, theirs, TRUE);
        SetForegroundWindow(hwnd);
        SetFocus(hwnd);
        if (attached) AttachThreadInput(ours, theirs, FALSE);
        if (GetForegroundWindow() == hwnd) return true;
        // One more plain request; only a window really in front counts, so
        // dictated words never go into another one.
        SetForegroundWindow(hwnd);
        return GetForegroundWindow() == hwnd;
    }

    void release_held_modifiers() override {
        for (const BYTE key : {BYTE(VK_MENU), BYTE(VK_SHIFT), BYTE(VK_LWIN), BYTE(VK_RWIN)})
            if (GetAsyncKeyState(key) & 0x8000) keybd_event(key, 0, KEYEVENTF_KEYUP, INJECTION_TAG);
    }
};

}  // namespace

KeyInjector& native_key_injector() {
    static WinInjector* k = new WinInjector;  // never destroyed: the typist may outlive main()
    return *k;
}

}  // namespace orvane::os
