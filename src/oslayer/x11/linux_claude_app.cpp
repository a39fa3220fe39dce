// The Claude app shell on a Linux desktop: the ".mcpb" handler that
// xdg-mime names (the bundle is opened with the program registered for its
// type), root counts as elevated, no start as another user, and the file
// shown through the file manager's ShowItems over D-Bus, asked on a bus
// worker of its own (else its folder opened).
#include <gio/gio.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "oslayer/claude_app.h"
#include "oslayer/os.h"
#include "oslayer/process.h"
#include "oslayer/process_life.h"
#include "oslayer/x11/linux_backend.h"
#include "oslayer/x11/session_bus_worker.h"

namespace orvane::os {

namespace linux_backend {
namespace {

// The file manager's calls have a worker of their own: one that hangs must
// not hold up a desktop notice.
SessionBusWorker& file_manager_bus() {
    static auto* worker = new SessionBusWorker("file-manager");
    return *worker;
}

}  // namespace
}  // namespace linux_backend

namespace {

namespace fs = std::filesystem;

// The type a desktop that knows the format files ".mcpb" under.
constexpr const char* kMcpbType = "application/x-mcpb";
constexpr int kShowItemsTimeoutMs = 3000;

// `name` found on PATH as an executable file; empty when it is not there.
std::string tool_on_path(const char* name) {
    const char* env = std::getenv("PATH");
    const std::string path = env && *env ? env : "/usr/local/bin:/usr/bin:/bin";
    std::size_t start = 0;
    while (start <= path.size()) {
        const auto colon = path.find(':', start);
        const std::string dir = path.substr(start, colon == std::string::npos ? std::string::npos : colon - start);
        if (!dir.empty() && dir.front() == '/') {
            const std::string candidate = dir + "/" + name;
            struct stat st {};
            if (::stat(candidate.c_str(), &st) == 0 && S_ISREG(st.st_mode) && ::access(candidate.c_str(), X_OK) == 0)
                return candidate;
        }
        if (colon == std::string::npos) break;
        start = colon + 1;
    }
    return {};
}

void start_or_throw(const std::vector<std::string>& argv) {
    std::string error;
    if (!native_process_life().start_detached(argv, {}, &error)) throw StartRefused(error);
}

// Opens a file or folder with the desktop's default application.
void xdg_open(const std::string& path) {
    const std::string opener = tool_on_path("xdg-open");
    if (opener.empty()) throw StartRefused("no xdg-open on this system");
    start_or_throw({opener, path});
}

// Asks the file manager to show the file selected; true when it answered.
// Runs on the file manager's bus worker, never on the caller's thread.
bool show_items(GDBusConnection* bus, const std::string& path) {
    if (!bus) return false;
    GError* err = nullptr;
    gchar* uri = g_filename_to_uri(path.c_str(), nullptr, &err);
    if (!uri) {
        if (err) g_error_free(err);
        return false;
    }
    const gchar* uris[] = {uri, nullptr};
    GVariant* reply = g_dbus_connection_call_sync(
        bus, "org.freedesktop.FileManager1", "/org/freedesktop/FileManager1", "org.freedesktop.FileManager1",
        "ShowItems", g_variant_new("(^ass)", uris, ""), nullptr, G_DBUS_CALL_FLAGS_NONE, kShowItemsTimeoutMs,
        nullptr, &err);
    g_free(uri);
    if (!reply) {
        if (err) g_error_free(err);
        return false;
    }
    g_variant_unref(reply);
    return true;
}

class LinuxClaudeAppShell final : public ClaudeAppShell {
public:
    std::string mcpb_handler() override {
        const std::string tool = tool_on_path("xdg-mime");
        if (tool.empty()) return {};
        const linux_backend::CommandResult r =
            linux_backend::run_command({tool, "query", "default", kMcpbType}, std::chrono::seconds(5));
        if (!r.finished || r.exit_code != 0) return {};
        std::string out = r.out;
        while (!out.empty() && (out.back() == '\n' || out.back() == '\r' || out.back() == ' ')) out.pop_back();
        if (out.find('\n') != std::string::npos) return {};
        return out;
    }

    bool is_elevated() override { return ::geteuid() == 0; }

    // The program registered for the bundle's type, given the file: the
    // file's contents (a zip archive) must not pick another program.
    void open_by_association(const std::string& path) override {
        GAppInfo* app = g_app_info_get_default_for_type(kMcpbType, FALSE);
        if (!app) throw StartRefused("no program is registered for the bundle's type");
        GFile* file = g_file_new_for_path(path.c_str());
        GList* files = g_list_append(nullptr, file);
        GError* err = nullptr;
        const gboolean launched = g_app_info_launch(app, files, nullptr, &err);
        g_list_free(files);
        g_object_unref(file);
        g_object_unref(app);
        if (!launched) {
            if (err) g_error_free(err);
            throw StartRefused("the registered program could not be started");
        }
    }

    void start_detached(const std::string& program, const std::string& argument) override {
        start_or_throw({program, argument});
    }

    // A Linux desktop has no shell process running as another user to hand
    // the start to.
    void start_as_user(const std::string&, const std::string&) override {
        throw StartRefused("no desktop shell to start a program as the user");
    }

    // The file manager shows the file when it answers; else the file's
    // folder is opened.  Both on the bus worker.
    void reveal(const std::string& path, std::function<void(bool)> answer) override {
        if (path.empty()) {
            answer(false);
            return;
        }
        std::error_code ec;
        const std::string folder = fs::absolute(fs::path(path), ec).parent_path().string();
        linux_backend::file_manager_bus().push([path, folder, answer = std::move(answer)](GDBusConnection* bus, bool) {
            bool shown = show_items(bus, path);
            if (!shown) {
                try {
                    xdg_open(folder);
                    shown = true;
                } catch (...) {
                    shown = false;
                }
            }
            answer(shown);
        });
    }

    bool file_or_link_exists(const std::string& path) override {
        struct stat st {};
        if (path.empty() || ::lstat(path.c_str(), &st) != 0) return false;
        return S_ISREG(st.st_mode) || S_ISLNK(st.st_mode);
    }

    std::string installed_data_folder() override {
        const std::string dir = executable_dir();
        if (dir.empty()) return {};
        return (fs::path(dir).parent_path() / "share" / "orvane").string();
    }
};

}  // namespace

ClaudeAppShell& native_claude_app_shell() {
    static LinuxClaudeAppShell shell;
    return shell;
}

}  // namespace orvane::os
