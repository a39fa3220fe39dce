#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>
#include <wincred.h>

#include "oslayer/windows/win_backend.h"

namespace orvane::os::win_backend {

namespace {

std::wstring target_of(const std::string& service, const std::string& user) {
    return widen(user + "@" + service);
}

CredResult last_error(const char* what) {
    CredResult r;
    const DWORD code = GetLastError();
    r.status = code == ERROR_NOT_FOUND ? CredStatus::NotFound : CredStatus::Failed;
    r.error = std::string(what) + " failed with code " + std::to_string(code);
    return r;
}

}  // namespace

std::wstring widen(const std::string& s) {
    if (s.empty()) return {};
    const int n = MultiByteToWideChar(CP_UTF8, 0, s.data(), static_cast<int>(s.size()), nullptr, 0);
    std::wstring out(static_cast<std::size_t>(n), L'\0');
    MultiByteToWideChar(CP_UTF8, 0, s.data(), static_cast<int>(s.size()), out.data(), n);
    return out;
}

std::string narrow(const std::wstring& s) {
    if (s.empty()) return {};
    const int n = WideCharToMultiByte(CP_UTF8, 0, s.data(), static_cast<int>(s.size()), nullptr, 0,
                                      nullptr, nullptr);
    std::string out(static_cast<std::size_t>(n), '\0');
    WideCharToMultiByte(CP_UTF8, 0, s.data(), static_cast<int>(s.size()), out.data(), n, nullptr,
                        nullptr);
    return out;
}

CredResult WinCredentialStore::get(const std::string& service, const std::string& user) {
    PCREDENTIALW cred = nullptr;
    const std::wstring target = target_of(service, user);
    if (!CredReadW(target.c_str(), CRED_TYPE_GENERIC, 0, &cred)) return last_error("CredRead");
    CredResult r;
    r.status = CredStatus::Ok;
    // Values are stored as UTF-16 blobs, the way the Credential Manager shows them.
    const auto* chars = reinterpret_cast<const wchar_t*>(cred->CredentialBlob);
    r.value = narrow(std::wstring(chars, cred->CredentialBlobSize / sizeof(wchar_t)));
    CredFree(cred);
    return r;
}

CredResult WinCredentialStore::put(const std::string& service, const std::string& user,
                                   const std::string& value) {
    std::wstring target = target_of(service, user);
    std::wstring wuser = widen(user);
    std::wstring blob = widen(value);
    CREDENTIALW cred{};
    cred.Type = CRED_TYPE_GENERIC;
    cred.TargetName = target.data();
    cred.UserName = wuser.data();
    cred.CredentialBlobSize = static_cast<DWORD>(blob.size() * sizeof(wchar_t));
    cred.CredentialBlob = reinterpret_cast<LPBYTE>(blob.data());
    cred.Persist = CRED_PERSIST_LOCAL_MACHINE;
    if (!CredWriteW(&cred, 0)) return last_error("CredWrite");
    CredResult r;
    r.status = CredStatus::Ok;
    return r;
}

CredResult WinCredentialStore::remove(const std::string& service, const std::string& user) {
    const std::wstring target = target_of(service, user);
    if (!CredDeleteW(target.c_str(), CRED_TYPE_GENERIC, 0)) return last_error("CredDelete");
    CredResult r;
    r.status = CredStatus::Ok;
    return r;
}

std::optional<std::vector<std::string>> WinCredentialStore::users(const std::string& service) {
    const std::wstring filter = widen("*@" + service);
    DWORD count = 0;
    PCREDENTIALW* creds = nullptr;
    if (!CredEnumerateW(filter.c_str(), 0, &count, &creds)) {
        if (GetLastError() == ERROR_NOT_FOUND) return std::vector<std::string>{};
        return std::nullopt;
    }
    std::vector<std::string> out;
    const std::string suffix = "@" + service;
    for (DWORD i = 0; i < count; ++i) {
        std::string target = narrow(creds[i]->TargetName ? creds[i]->TargetName : L"");
        if (target.size() > suffix.size() &&
            target.compare(target.size() - suffix.size(), suffix.size(), suffix) == 0)
            out.push_back(target.substr(0, target.size() - suffix.size()));
    }
    CredFree(creds);
    return out;
}

}  // namespace orvane::os::win_backend
