// Start menu shortcuts and executables' descriptions.
#include <windows.h>
#include <objbase.h>
#include <shlobj.h>
#include <shobjidl.h>
#include <winver.h>

#include <cwchar>
#include <cwctype>
#include <filesystem>
#include <string>

#include "oslayer/windows/win_backend.h"

namespace orvane::os::win_backend {

namespace fs = std::filesystem;

namespace {

std::wstring env_w(const wchar_t* name) {
    wchar_t buf[32768];
    const DWORD n = GetEnvironmentVariableW(name, buf, static_cast<DWORD>(sizeof buf / sizeof buf[0]));
    if (n == 0 || n >= sizeof buf / sizeof buf[0]) return {};
    return std::wstring(buf, n);
}

bool ends_with_ci(const std::wstring& s, const wchar_t* tail) {
    const std::size_t n = std::wcslen(tail);
    if (s.size() < n) return false;
    for (std::size_t i = 0; i < n; ++i)
        if (std::towlower(s[s.size() - n + i]) != std::towlower(tail[i])) return false;
    return true;
}

std::string trim_ws(const std::string& s) {
    const auto a = s.find_first_not_of(" \t\r\n");
    if (a == std::string::npos) return {};
    const auto b = s.find_last_not_of(" \t\r\n");
    return s.substr(a, b - a + 1);
}

// COM for the life of one call; a thread already in another apartment
// model keeps it.
class ComScope {
public:
    ComScope() : hr_(CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED)) {}
    ~ComScope() {
        if (SUCCEEDED(hr_)) CoUninitialize();
    }
    ComScope(const ComScope&) = delete;
    ComScope& operator=(const ComScope&) = delete;

private:
    HRESULT hr_;
};

}  // namespace

std::vector<std::string> StartMenuApps::default_folders() {
    std::vector<std::string> out;
    for (const wchar_t* var : {L"APPDATA", L"ProgramData"}) {
        const std::wstring base = env_w(var);
        if (base.empty()) continue;
        const std::wstring dir = base + L"\\Microsoft\\Windows\\Start Menu\\Programs";
        std::error_code ec;
        if (fs::is_directory(fs::path(dir), ec)) out.push_back(narrow(dir));
    }
    return out;
}

std::vector<InstalledApp> StartMenuApps::list(const std::vector<std::string>& folders) {
    std::vector<InstalledApp> out;
    ComScope com;
    IShellLinkW* link = nullptr;
    if (FAILED(CoCreateInstance(CLSID_ShellLink, nullptr, CLSCTX_INPROC_SERVER, IID_IShellLinkW,
                                reinterpret_cast<void**>(&link))) ||
        !link)
        return out;  // without the shell's link object no shortcut can be read
    IPersistFile* file = nullptr;
    if (FAILED(link->QueryInterface(IID_IPersistFile, reinterpret_cast<void**>(&file))) || !file) {
        link->Release();
        return out;
    }
    for (const auto& folder : folders) {
        std::error_code ec;
        const fs::path root(widen(folder));
        if (!fs::is_directory(root, ec)) continue;
        for (auto it = fs::recursive_directory_iterator(root, fs::directory_options::skip_permission_denied, ec);
             !ec && it != fs::recursive_directory_iterator(); it.increment(ec)) {
            const std::wstring p = it->path().wstring();
            if (!ends_with_ci(p, L".lnk") || !it->is_regular_file(ec)) continue;
            if (FAILED(file->Load(p.c_str(), STGM_READ))) continue;
            wchar_t target[MAX_PATH * 4] = {};
            WIN32_FIND_DATAW fd;
            if (FAILED(link->GetPath(target, static_cast<int>(sizeof target / sizeof target[0]), &fd, 0))) continue;
            const std::wstring t(target);
            if (!ends_with_ci(t, L".exe")) continue;
            out.push_back(InstalledApp{narrow(it->path().stem().wstring()), narrow(t), false, {}});
        }
    }
    file->Release();
    link->Release();
    return out;
}

std::string StartMenuApps::file_description(const std::string& path) {
    const std::wstring wpath = widen(path);
    DWORD handle = 0;
    const DWORD size = GetFileVersionInfoSizeW(wpath.c_str(), &handle);
    if (size == 0) return {};
    std::string block(size, '\0');
    if (!GetFileVersionInfoW(wpath.c_str(), 0, size, block.data())) return {};
    struct Translation {
        WORD language;
        WORD code_page;
    };
    Translation* tr = nullptr;
    UINT tr_len = 0;
    if (!VerQueryValueW(block.data(), L"\\VarFileInfo\\Translation", reinterpret_cast<void**>(&tr), &tr_len) ||
        !tr || tr_len < sizeof(Translation))
        return {};
    wchar_t query[64];
    std::swprintf(query, sizeof query / sizeof query[0], L"\\StringFileInfo\\%04X%04X\\FileDescription",
                  static_cast<unsigned>(tr[0].language), static_cast<unsigned>(tr[0].code_page));
    wchar_t* text = nullptr;
    UINT text_len = 0;
    if (!VerQueryValueW(block.data(), query, reinterpret_cast<void**>(&text), &text_len) || !text || text_len == 0)
        return {};
    return trim_ws(narrow(std::wstring(text)));
}

}  // namespace orvane::os::win_backend
