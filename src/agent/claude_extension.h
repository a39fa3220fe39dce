// Connect Claude's first step: the Claude extension bundle that ships with
// the program is found, the Claude app is found, and the file is put in
// front of the Claude app, which shows its own Install window.  Nothing is
// installed here and no file of the Claude app is changed: its programs are
// only located and one of them is started with the bundle.  The file can
// also be shown selected in the file manager, so the person can drag it onto
// Claude's window (the one route that needs no file association).  The
// outcome is worded in one plain sentence.
//
// The Claude app comes in three shapes on Windows: a build that registers
// the ".mcpb" association (the file is opened), the Store build (its
// execution alias is started with the file) and the older per-user install
// (its claude.exe is started with the file).  When this program runs
// elevated, the alias and the per-user program are started through the
// desktop's own shell, which runs as the person; when that route fails the
// Claude app is not started at all (it would run elevated), and the outcome
// is "failed" with the advice to show the file.
//
// Failures are logged by their class name only: no path of the person's and
// no file content.  No GUI toolkit here.
#pragma once

#include <functional>
#include <optional>
#include <string>

#include "agent/claude_desktop.h"

namespace orvane::agent::claude_extension {

inline constexpr char BUNDLE_NAME[] = "Orvane.mcpb";
inline constexpr char BUNDLE_DIR[] = "claude-extension";
inline constexpr char STORE_ALIAS[] = "claude-desktop.exe";
inline constexpr char LEGACY_EXE[] = "claude.exe";
inline constexpr char LEGACY_DIR[] = "AnthropicClaude";
// The Claude app's download page, and the program's own download site.
inline constexpr char DOWNLOAD_URL[] = "https://claude.ai/download";
inline constexpr char PRODUCT_DOWNLOAD_URL[] = "https://orvane.app/download";

// How the hand-over went (`how`).  The first three gave the Claude app the file.
inline constexpr char VIA_ASSOCIATION[] = "association";
inline constexpr char VIA_ALIAS[] = "alias";
inline constexpr char VIA_EXE[] = "exe";
inline constexpr char NO_BUNDLE[] = "no_bundle";
inline constexpr char NO_CLAUDE[] = "no_claude";
inline constexpr char FAILED[] = "failed";

inline constexpr char HANDED_OVER_TEXT[] =
    "I opened my extension in the Claude app. Press Install there, and then Allow when I ask you here. If Claude "
    "does not show an Install window, press Show the file and drag it onto Claude's window.";
inline constexpr char FAILED_TEXT[] =
    "The Claude app could not be opened just now. Open Claude, then press Show the file and drag it onto Claude's "
    "window.";

// The outcome of a hand-over: `path` is the bundle's path, empty only for
// "no_bundle".
struct Outcome {
    std::string how;
    std::string path;

    // {"how": …, "path": …}
    json to_json() const;
};

// Whether the outcome gave the Claude app the file.
bool handed_over(const std::string& how);

// Where the program looks for the bundle; every field may be left out.
struct BundleOverrides {
    std::optional<bool> installed;  // an installed build (default: look there too)
    std::string data_folder;        // the installed program's data folder
    std::string program;            // the main program's path; its folder is the root
    std::string root;               // the root folder (a development run: the build's program folder)
};

// The bundle: in an installed build "claude-extension/Orvane.mcpb" in the
// installed data folder, then always the same under the program's root
// folder; the first existing file, or empty.
std::string bundle_path(const BundleOverrides& overrides = {});

// The program the system opens a ".mcpb" file with, or empty.
std::string mcpb_handler();
// The Store build's execution alias when present (read through `env`, the
// process's own environment when not given), else empty.
std::string store_alias(const std::optional<EnvMap>& env = std::nullopt);
// The per-user claude.exe when present, else empty.
std::string legacy_exe(const std::optional<EnvMap>& env = std::nullopt);

// How the Claude app was found and its program; both empty when there is none.
struct ClaudeApp {
    std::string how;
    std::string program;
};
// First match: a real association, the Store alias, the per-user program.
ClaudeApp find_claude(const std::optional<EnvMap>& env = std::nullopt);

// Whether this program runs as administrator.
bool is_elevated();
// Starts `program` with the quoted argument through the desktop's shell as
// the signed-in user; true when the shell took it.  A failure is logged by
// its class name and answers false.
bool start_as_user(const std::string& program, const std::string& argument);

// The replaceable steps of a hand-over; an empty one is the real step.
struct HandOverSteps {
    std::function<ClaudeApp()> find_claude;
    // Opens the file through its association; throws on failure.
    std::function<void(const std::string& path)> open_by_association;
    // Starts the program directly with the file; throws on failure.
    std::function<void(const std::string& program, const std::string& path)> start;
    std::function<bool(const std::string& program, const std::string& path)> start_as_user;
    std::function<bool()> is_elevated;
};
// Every step the real one: the finding above, the OS layer's shell for the
// association and the direct start, start_as_user, is_elevated.
HandOverSteps machine_steps();

// Hands the bundle (empty `path`: bundle_path()) to the Claude app.
Outcome open_bundle(const std::string& path = {}, const HandOverSteps& steps = {});

// Shows the file selected in the file manager without waiting on it;
// `answer(true)` once that (or the file's folder) was started.  `answer`
// runs exactly once, maybe later on another thread: the caller hops back.
void reveal(const std::string& path, std::function<void(bool shown)> answer);

// One sentence in the program's voice for an outcome.
std::string outcome_text(const std::string& how);

}  // namespace orvane::agent::claude_extension
