// The Claude app shell on Windows: the ".mcpb" association, the shell's
// administrator check, a start as the signed-in user through the desktop's
// own shell process (Explorer's desktop view hands out its shell dispatch
// object, whose ShellExecute runs in that process), the direct detached
// start, and File Explorer with the file selected.
#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>
#include <exdisp.h>
#include <objbase.h>
#include <oleauto.h>
#include <servprov.h>
#include <shellapi.h>
#include <shldisp.h>
#include <shlobj.h>
#include <shlwapi.h>
#include <shobjidl.h>

#include <filesystem>
#include <string>

#include "oslayer/claude_app.h"
#include "oslayer/process.h"
#include "oslayer/process_life.h"
#include "oslayer/windows/win_backend.h"

namespace orvane::os {

namespace {

using win_backend::narrow;
using win_backend::widen;

// The service id of the top-level browser of a shell window.
const GUID kSidTopLevelBrowser = {0x4C96BE40, 0x915C, 0x11CF, {0x99, 0xD3, 0x00, 0xAA, 0x00, 0x4A, 0xE8, 0x37}};

template <typename T>
struct ComPtr {
    T* p = nullptr;
    ComPtr() = default;
    ComPtr(const ComPtr&) = delete;
    ComPtr& operator=(const ComPtr&) = delete;
    ~ComPtr() {
        if (p) p->Release();
    }
    T** put() { return &p; }
    void** put_void() { return reinterpret_cast<void**>(&p); }
    T* operator->() const { return p; }
    explicit operator bool() const { return p != nullptr; }
};

void check(HRESULT hr, const char* step) {
    if (FAILED(hr)) throw StartRefused(std::string(step) + " failed");
}

// COM on this thread for the call's length (a thread that already has it in
// another model still works: the objects used here are out of process).
struct ComScope {
    HRESULT hr;
    ComScope() : hr(CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED)) {}
    ~ComScope() {
        if (SUCCEEDED(hr)) CoUninitialize();
    }
};

struct Bstr {
    BSTR b;
    explicit Bstr(const std::wstring& s) : b(SysAllocString(s.c_str())) {}
    ~Bstr() { SysFreeString(b); }
    Bstr(const Bstr&) = delete;
    Bstr& operator=(const Bstr&) = delete;
};

struct Variant {
    VARIANT v;
    Variant() { VariantInit(&v); }
    explicit Variant(const std::wstring& s) {
        VariantInit(&v);
        v.vt = VT_BSTR;
        v.bstrVal = SysAllocString(s.c_str());
    }
    explicit Variant(long n) {
        VariantInit(&v);
        v.vt = VT_I4;
        v.lVal = n;
    }
    ~Variant() { VariantClear(&v); }
    Variant(const Variant&) = delete;
    Variant& operator=(const Variant&) = delete;
};

class WinClaudeAppShell final : public ClaudeAppShell {
public:
    std::string mcpb_handler() override {
        wchar_t buffer[1024] = {};
        DWORD size = 1024;
        const HRESULT hr = AssocQueryStringW(0, ASSOCSTR_EXECUTABLE, L".mcpb", nullptr, buffer, &size);
        if (FAILED(hr)) return {};
        const std::wstring answer(buffer);
        return narrow(answer);
    }

    bool is_elevated() override { return IsUserAnAdmin() != FALSE; }

    void open_by_association(const std::string& path) override {
        const std::wstring file = widen(path);
        const HINSTANCE r = ShellExecuteW(nullptr, nullptr, file.c_str(), nullptr, nullptr, SW_SHOWNORMAL);
        if (reinterpret_cast<INT_PTR>(r) <= 32) throw StartRefused("the shell could not open the file");
    }

    void start_detached(const std::string& program, const std::string& argument) override {
        std::string error;
        if (!native_process_life().start_detached({program, argument}, {}, &error)) throw StartRefused(error);
    }

    void start_as_user(const std::string& program, const std::string& argument) override {
        ComScope com;
        ComPtr<IShellWindows> windows;
        check(CoCreateInstance(CLSID_ShellWindows, nullptr, CLSCTX_LOCAL_SERVER, IID_IShellWindows,
                               windows.put_void()),
              "the shell's window list");
        Variant location(0L);
        Variant root;
        long hwnd = 0;
        ComPtr<IDispatch> desktop;
        const HRESULT found = windows->FindWindowSW(&location.v, &root.v, SWC_DESKTOP, &hwnd, SWFO_NEEDDISPATCH,
                                                    desktop.put());
        if (found != S_OK || !desktop) throw StartRefused("no desktop window");
        ComPtr<IServiceProvider> services;
        check(desktop->QueryInterface(IID_IServiceProvider, services.put_void()), "the desktop's services");
        ComPtr<IShellBrowser> browser;
        check(services->QueryService(kSidTopLevelBrowser, IID_IShellBrowser, browser.put_void()),
              "the desktop's browser");
        ComPtr<IShellView> view;
        check(browser->QueryActiveShellView(view.put()), "the desktop's view");
        ComPtr<IDispatch> background;
        check(view->GetItemObject(SVGIO_BACKGROUND, IID_IDispatch, background.put_void()), "the view's background");
        ComPtr<IShellFolderViewDual> folder_view;
        check(background->QueryInterface(IID_IShellFolderViewDual, folder_view.put_void()), "the folder view");
        ComPtr<IDispatch> application;
        check(folder_view->get_Application(application.put()), "the shell application");
        ComPtr<IShellDispatch2> shell;
        check(application->QueryInterface(IID_IShellDispatch2, shell.put_void()), "the shell dispatch");
        Bstr file(widen(program));
        Variant parameters(L"\"" + widen(argument) + L"\"");
        Variant folder{std::wstring()};
        Variant verb(std::wstring(L"open"));
        Variant show(1L);
        check(shell->ShellExecute(file.b, parameters.v, folder.v, verb.v, show.v), "the desktop shell's start");
    }

    // Starting File Explorer is a process start, which does not wait on it.
    void reveal(const std::string& path, std::function<void(bool)> answer) override {
        if (path.empty()) {
            answer(false);
            return;
        }
        wchar_t windows_dir[MAX_PATH] = {};
        const UINT n = GetWindowsDirectoryW(windows_dir, MAX_PATH);
        const std::wstring explorer =
            (n > 0 && n < MAX_PATH ? std::wstring(windows_dir) : std::wstring(L"C:\\Windows")) + L"\\explorer.exe";
        std::error_code ec;
        std::filesystem::path normal = std::filesystem::absolute(std::filesystem::path(widen(path)), ec);
        if (ec) normal = std::filesystem::path(widen(path));
        normal = normal.lexically_normal().make_preferred();
        std::string error;
        answer(native_process_life().start_detached({narrow(explorer), "/select,", narrow(normal.wstring())}, {},
                                                    &error));
    }

    bool file_or_link_exists(const std::string& path) override {
        if (path.empty()) return false;
        // The attributes of the entry itself: an app execution alias is a
        // reparse point that opening it would not resolve.
        const DWORD a = GetFileAttributesW(widen(path).c_str());
        if (a == INVALID_FILE_ATTRIBUTES) return false;
        return (a & FILE_ATTRIBUTE_DIRECTORY) == 0 || (a & FILE_ATTRIBUTE_REPARSE_POINT) != 0;
    }

    std::string installed_data_folder() override { return executable_dir(); }
};

}  // namespace

ClaudeAppShell& native_claude_app_shell() {
    static WinClaudeAppShell shell;
    return shell;
}

}  // namespace orvane::os
