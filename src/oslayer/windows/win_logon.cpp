// The log-on command as a value of the per-user Run key (see
// oslayer/logon_entry.h).
#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>

#include <string>
#include <vector>

#include "oslayer/logon_entry.h"
#include "oslayer/windows/win_backend.h"

namespace orvane::os {

namespace {

constexpr wchar_t kRunKey[] = L"Software\\Microsoft\\Windows\\CurrentVersion\\Run";

std::string narrow(const std::wstring& w) {
    if (w.empty()) return {};
    const int n = WideCharToMultiByte(CP_UTF8, 0, w.data(), static_cast<int>(w.size()), nullptr, 0, nullptr, nullptr);
    if (n <= 0) return {};
    std::string out(static_cast<std::size_t>(n), '\0');
    WideCharToMultiByte(CP_UTF8, 0, w.data(), static_cast<int>(w.size()), out.data(), n, nullptr, nullptr);
    return out;
}

class RegistryRunEntry final : public LogonEntry {
public:
    std::optional<std::string> read(const std::string& name) override {
        const std::wstring value = win_backend::widen(name);
        DWORD bytes = 0;
        if (RegGetValueW(HKEY_CURRENT_USER, kRunKey, value.c_str(), RRF_RT_REG_SZ, nullptr, nullptr, &bytes) !=
            ERROR_SUCCESS)
            return std::nullopt;
        std::vector<wchar_t> buf(bytes / sizeof(wchar_t) + 1, L'\0');
        DWORD size = static_cast<DWORD>(buf.size() * sizeof(wchar_t));
        if (RegGetValueW(HKEY_CURRENT_USER, kRunKey, value.c_str(), RRF_RT_REG_SZ, nullptr, buf.data(), &size) !=
            ERROR_SUCCESS)
            return std::nullopt;
        return narrow(std::wstring(buf.data()));
    }

    bool write(const std::string& name, const std::string& command) override {
        HKEY key = nullptr;
        if (RegCreateKeyExW(HKEY_CURRENT_USER, kRunKey, 0, nullptr, 0, KEY_SET_VALUE, nullptr, &key, nullptr) !=
            ERROR_SUCCESS)
            return false;
        const std::wstring data = win_backend::widen(command);
        const LSTATUS rc = RegSetValueExW(key, win_backend::widen(name).c_str(), 0, REG_SZ,
                                          reinterpret_cast<const BYTE*>(data.c_str()),
                                          static_cast<DWORD>((data.size() + 1) * sizeof(wchar_t)));
        RegCloseKey(key);
        return rc == ERROR_SUCCESS;
    }

    bool remove(const std::string& name) override {
        HKEY key = nullptr;
        const LSTATUS open = RegOpenKeyExW(HKEY_CURRENT_USER, kRunKey, 0, KEY_SET_VALUE, &key);
        if (open == ERROR_FILE_NOT_FOUND) return true;
        if (open != ERROR_SUCCESS) return false;
        const LSTATUS rc = RegDeleteValueW(key, win_backend::widen(name).c_str());
        RegCloseKey(key);
        return rc == ERROR_SUCCESS || rc == ERROR_FILE_NOT_FOUND;
    }
};

}  // namespace

std::string logon_program(std::string_view path) { return "\"" + std::string(path) + "\""; }

LogonEntry& native_logon_entry() {
    static RegistryRunEntry entry;
    return entry;
}

}  // namespace orvane::os
