// The bridge on Windows: the console close handler, so an installer can
// replace the program file while Claude Desktop holds the bridge open, and
// binary standard streams (no CR LF translation of the protocol's lines).
#include <fcntl.h>
#include <io.h>
#include <stdio.h>
#include <windows.h>

#include <string>

#include "platform.h"

namespace orvane::mcp_bridge {

namespace {

BOOL WINAPI close_handler(DWORD event) { return on_console_event(static_cast<int>(event)) ? TRUE : FALSE; }

}  // namespace

bool exit_when_asked() {
    // A parent may have started us with Ctrl+C ignored; take the normal
    // handling back first, then add ours (a plain function, alive for the
    // whole process).
    if (!::SetConsoleCtrlHandler(nullptr, FALSE)) return false;
    return ::SetConsoleCtrlHandler(close_handler, TRUE) != FALSE;
}

bool standard_streams_ready() {
    const HANDLE in = ::GetStdHandle(STD_INPUT_HANDLE);
    const HANDLE out = ::GetStdHandle(STD_OUTPUT_HANDLE);
    if (in == nullptr || in == INVALID_HANDLE_VALUE || out == nullptr || out == INVALID_HANDLE_VALUE) return false;
    if (_fileno(stdin) < 0 || _fileno(stdout) < 0) return false;
    return _setmode(_fileno(stdin), _O_BINARY) != -1 && _setmode(_fileno(stdout), _O_BINARY) != -1;
}

namespace {

std::wstring widen(const std::string& s) {
    if (s.empty()) return {};
    const int n = ::MultiByteToWideChar(CP_UTF8, 0, s.data(), static_cast<int>(s.size()), nullptr, 0);
    std::wstring out(static_cast<size_t>(n > 0 ? n : 0), L'\0');
    if (n > 0) ::MultiByteToWideChar(CP_UTF8, 0, s.data(), static_cast<int>(s.size()), out.data(), n);
    return out;
}

std::string narrow(const std::wstring& s) {
    if (s.empty()) return {};
    const int n =
        ::WideCharToMultiByte(CP_UTF8, 0, s.data(), static_cast<int>(s.size()), nullptr, 0, nullptr, nullptr);
    std::string out(static_cast<size_t>(n > 0 ? n : 0), '\0');
    if (n > 0)
        ::WideCharToMultiByte(CP_UTF8, 0, s.data(), static_cast<int>(s.size()), out.data(), n, nullptr, nullptr);
    return out;
}

}  // namespace

std::string user_config_folder() {
    wchar_t buffer[32768];
    const DWORD n = ::GetEnvironmentVariableW(L"APPDATA", buffer, 32768);
    if (n == 0 || n >= 32768) return {};
    return narrow(std::wstring(buffer, n));
}

bool write_private_file(const std::string& path, const std::string& bytes) {
    // The person's own profile folder already keeps other users out.
    const std::wstring target = widen(path);
    const std::wstring tmp = target + L".tmp";
    const HANDLE h = ::CreateFileW(tmp.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (h == INVALID_HANDLE_VALUE) return false;
    DWORD written = 0;
    bool ok = bytes.empty() ||
              (::WriteFile(h, bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr) &&
               written == bytes.size());
    ok = ::FlushFileBuffers(h) && ok;
    ok = ::CloseHandle(h) && ok;
    if (ok) ok = ::MoveFileExW(tmp.c_str(), target.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH);
    if (!ok) ::DeleteFileW(tmp.c_str());
    return ok;
}

}  // namespace orvane::mcp_bridge
