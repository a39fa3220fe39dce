#include <dirent.h>
#include <unistd.h>

#include <charconv>
#include <fstream>
#include <iterator>

#include "oslayer/x11/linux_backend.h"

namespace orvane::os::linux_backend {

namespace {

std::string read_small_file(const std::string& path) {
    std::ifstream f(path, std::ios::binary);
    if (!f) return {};
    std::string s;
    s.resize(4096);
    f.read(s.data(), static_cast<std::streamsize>(s.size()));
    s.resize(static_cast<std::size_t>(f.gcount()));
    return s;
}

std::string read_link(const std::string& path) {
    char buf[4096];
    const ssize_t n = ::readlink(path.c_str(), buf, sizeof buf);
    if (n <= 0) return {};
    return std::string(buf, static_cast<std::size_t>(n));
}

}  // namespace

std::string process_name_from(const std::string& exe_link, const std::string& cmdline,
                              const std::string& comm) {
    std::string exe = exe_link;
    static const std::string deleted = " (deleted)";
    if (exe.size() > deleted.size() && exe.ends_with(deleted)) exe.resize(exe.size() - deleted.size());
    if (!exe.empty()) {
        std::string name = executable_base_name(exe);
        if (!name.empty()) return name;
    }
    std::string argv0 = cmdline.substr(0, cmdline.find('\0'));
    if (!argv0.empty() && argv0.front() == '-') argv0.erase(0, 1);  // login shells
    if (!argv0.empty()) {
        std::string name = executable_base_name(argv0);
        if (!name.empty()) return name;
    }
    std::string c = comm;
    while (!c.empty() && (c.back() == '\n' || c.back() == '\0')) c.pop_back();
    return c;
}

std::optional<std::string> process_name(std::int64_t pid, const std::string& proc_root) {
    if (pid <= 0) return std::nullopt;
    const std::string dir = proc_root + "/" + std::to_string(pid);
    // comm is readable for every process that exists; its absence means the
    // process has gone.
    const std::string comm = read_small_file(dir + "/comm");
    if (comm.empty()) return std::nullopt;
    std::string name = process_name_from(read_link(dir + "/exe"), read_small_file(dir + "/cmdline"), comm);
    if (name.empty()) return std::nullopt;
    return name;
}

}  // namespace orvane::os::linux_backend
