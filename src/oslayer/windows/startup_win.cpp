#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>
#include <shellapi.h>
#include <shobjidl.h>

#include "oslayer/process.h"
#include "oslayer/windows/win_backend.h"

namespace orvane::os {

bool can_relaunch_elevated() { return true; }

ElevatedLaunch relaunch_elevated(const std::string& argument) {
    wchar_t buf[MAX_PATH * 4];
    const DWORD n = GetModuleFileNameW(nullptr, buf, static_cast<DWORD>(sizeof buf / sizeof buf[0]));
    if (n == 0 || n >= sizeof buf / sizeof buf[0]) return ElevatedLaunch::Failed;
    const std::wstring exe(buf, n);
    const auto cut = exe.find_last_of(L"\\/");
    const std::wstring folder = cut == std::wstring::npos ? std::wstring() : exe.substr(0, cut);
    const std::wstring arg = win_backend::widen(argument);
    const HINSTANCE r = ShellExecuteW(nullptr, L"runas", exe.c_str(), arg.c_str(),
                                      folder.empty() ? nullptr : folder.c_str(), SW_SHOWNORMAL);
    return reinterpret_cast<INT_PTR>(r) > 32 ? ElevatedLaunch::Started : ElevatedLaunch::Declined;
}

bool shared_library_loadable(const std::string&, const std::string& windows_name) {
    if (windows_name.empty()) return false;
    HMODULE h = LoadLibraryExW(win_backend::widen(windows_name).c_str(), nullptr, LOAD_LIBRARY_AS_DATAFILE);
    if (!h) return false;
    FreeLibrary(h);
    return true;
}

void set_app_user_model_id(const std::string& id) {
    SetCurrentProcessExplicitAppUserModelID(win_backend::widen(id).c_str());
}

void hide_console_window() {
    if (HWND console = GetConsoleWindow()) ShowWindow(console, SW_HIDE);
}

}  // namespace orvane::os
