#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>
#include <fcntl.h>
#include <io.h>
#include <sys/stat.h>

#include <cerrno>
#include <cstdlib>

#include "oslayer/files.h"
#include "oslayer/windows/win_backend.h"

namespace orvane::os {

using win_backend::narrow;
using win_backend::widen;

FileWrite write_new_file(const std::string& path, std::string_view bytes, bool force_to_disk) {
    FileWrite r;
    const int fd = ::_wopen(widen(path).c_str(), _O_WRONLY | _O_CREAT | _O_TRUNC | _O_BINARY, _S_IREAD | _S_IWRITE);
    if (fd < 0) return {FileWrite::Step::Create, errno};
    std::size_t done = 0;
    while (done < bytes.size()) {
        const std::size_t left = bytes.size() - done;
        const int n = ::_write(fd, bytes.data() + done, static_cast<unsigned>(left > (1u << 30) ? (1u << 30) : left));
        if (n < 0) {
            if (errno == EINTR) continue;
            r = {FileWrite::Step::Write, errno};
            ::_close(fd);
            return r;
        }
        done += static_cast<std::size_t>(n);
    }
    if (force_to_disk) ::_commit(fd);  // a failure to force is not fatal
    if (::_close(fd) != 0) return {FileWrite::Step::Write, errno};
    return r;
}

// A rename is recorded by the file system itself; there is no folder to sync.
void sync_folder(const std::string&) {}

namespace {
std::string env_text(const wchar_t* name) {
    const wchar_t* v = ::_wgetenv(name);
    return v ? narrow(v) : std::string();
}
}  // namespace

std::string home_folder() {
    std::string home = env_text(L"USERPROFILE");
    while (home.size() > 1 && (home.back() == '/' || home.back() == '\\')) home.pop_back();
    return home;
}

std::string user_data_base() {
    const std::string local = env_text(L"LOCALAPPDATA");
    return local.empty() ? home_folder() : local;
}

std::string_view native_line_ending() { return "\r\n"; }

std::string process_env(const char* name) {
    std::wstring wide;
    for (const char* c = name; *c; ++c) wide.push_back(static_cast<wchar_t>(*c));
    return env_text(wide.c_str());
}

std::string user_config_base(const EnvLookup& env) {
    const std::string roaming = env("APPDATA");
    if (!roaming.empty()) return roaming;
    std::string home = env("USERPROFILE");
    while (home.size() > 1 && (home.back() == '/' || home.back() == '\\')) home.pop_back();
    return home + "\\AppData\\Roaming";
}

std::string_view executable_suffix() { return ".exe"; }

}  // namespace orvane::os
