// Handing the Claude extension to the Claude app, over the fake Claude app
// shell: which shape of the Claude app wins, what an elevated program does,
// what each outcome says, and that no path reaches the log.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include "agent/claude_extension.h"
#include "fakes/log_watch.h"
#include "fakes/test_util.h"
#include "oslayer/fake/fake_claude_app.h"

namespace orvane::agent::claude_extension {
namespace {

namespace fs = std::filesystem;
using os::fake::FakeClaudeAppShell;

constexpr char kLocal[] = "/home/someone/AppData/Local";

std::string alias_path() { return (fs::path(kLocal) / "Microsoft" / "WindowsApps" / STORE_ALIAS).string(); }
std::string legacy_path() { return (fs::path(kLocal) / LEGACY_DIR / LEGACY_EXE).string(); }

std::string make_bundle(const std::string& folder) {
    const fs::path dir = fs::path(folder) / BUNDLE_DIR;
    fs::create_directories(dir);
    const fs::path file = dir / BUNDLE_NAME;
    std::ofstream(file) << "PK";
    return file.string();
}

struct Case {
    const char* name;
    std::string handler;      // the system's answer for ".mcpb"
    bool local_app_data;      // LOCALAPPDATA set
    bool alias, legacy;       // which programs exist there
    bool bundle;              // the bundle file exists
    bool elevated;
    bool refuse_as_user, refuse_start, refuse_open;
    std::string how;                     // expected outcome
    std::vector<std::string> call_kinds;  // what the shell was asked to do, in order
};

TEST(ClaudeExtension, OpenBundleFindsTheRightShapeOfTheClaudeApp) {
    const std::vector<Case> cases = {
        {"association wins over the Store alias", "C:\\Program Files\\Claude\\claude.exe", true, true, true, true,
         false, false, false, false, VIA_ASSOCIATION, {"open"}},
        {"openwith.exe is no association", "C:\\Windows\\System32\\OpenWith.EXE", true, true, false, true, false,
         false, false, false, VIA_ALIAS, {"start"}},
        {"per-user program when there is no alias", "", true, false, true, true, false, false, false, false, VIA_EXE,
         {"start"}},
        {"no LOCALAPPDATA and no association", "", false, true, true, true, false, false, false, false, NO_CLAUDE,
         {}},
        {"no bundle, whatever is installed", "C:\\Claude\\claude.exe", true, true, true, false, false, false, false,
         false, NO_BUNDLE, {}},
        {"elevated: the alias through the desktop shell", "", true, true, false, true, true, false, false, false,
         VIA_ALIAS, {"start_as_user"}},
        {"elevated, shell start refused: not started directly", "", true, true, false, true, true, true, false, false,
         FAILED, {"start_as_user"}},
        {"a start that raises", "", true, false, true, true, false, false, true, false, FAILED, {"start"}},
        {"an open that raises", "C:\\Claude\\claude.exe", true, false, false, true, false, false, false, true, FAILED,
         {"open"}},
        {"elevated with an association opens as it runs", "C:\\Claude\\claude.exe", true, true, false, true, true,
         true, false, false, VIA_ASSOCIATION, {"open"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        test::TempDir dir;
        os::fake::ScopedFakeClaudeAppShell shell;
        FakeClaudeAppShell& fake = shell.fake;
        fake.set_data_folder(dir.file("nothing-installed"));
        fake.set_handler(c.handler);
        fake.set_elevated(c.elevated);
        fake.refuse_start_as_user(c.refuse_as_user);
        fake.refuse_start(c.refuse_start);
        fake.refuse_open(c.refuse_open);
        if (c.alias) fake.add_path(alias_path());
        if (c.legacy) fake.add_path(legacy_path());
        EnvMap env;
        if (c.local_app_data) env["LOCALAPPDATA"] = kLocal;
        const std::string bundle = c.bundle ? make_bundle(dir.path()) : std::string();

        HandOverSteps steps;
        steps.find_claude = [&] { return find_claude(env); };
        test::LogWatch log;
        // An empty path means the bundle is looked for under the root.
        const std::string given = c.bundle ? bundle : std::string();
        const Outcome out = open_bundle(given, steps);
        EXPECT_EQ(out.how, c.how);
        EXPECT_EQ(out.path, c.how == NO_BUNDLE ? std::string() : bundle);
        std::vector<std::string> kinds;
        for (const auto& call : fake.calls()) {
            kinds.push_back(call.kind);
            // The file itself is always what the Claude app gets.
            EXPECT_EQ(call.argument, bundle);
            if (call.kind == "start" || call.kind == "start_as_user") {
                EXPECT_EQ(call.program, c.alias ? alias_path() : legacy_path());
            }
        }
        EXPECT_EQ(kinds, c.call_kinds);
        EXPECT_EQ(handed_over(out.how), c.how == VIA_ASSOCIATION || c.how == VIA_ALIAS || c.how == VIA_EXE);
        // Failures are logged by class name: never the person's paths.
        for (const std::string& line : log.lines()) {
            EXPECT_EQ(line.find(kLocal), std::string::npos) << line;
            if (!bundle.empty()) {
                EXPECT_EQ(line.find(bundle), std::string::npos) << line;
            }
        }
    }
}

TEST(ClaudeExtension, FindClaudeReadsTheEnvironmentItIsGiven) {
    os::fake::ScopedFakeClaudeAppShell shell;
    shell.fake.add_path(alias_path());
    shell.fake.add_path(legacy_path());
    EXPECT_EQ(store_alias(EnvMap{{"LOCALAPPDATA", kLocal}}), alias_path());
    EXPECT_EQ(legacy_exe(EnvMap{{"LOCALAPPDATA", kLocal}}), legacy_path());
    EXPECT_EQ(store_alias(EnvMap{{"LOCALAPPDATA", ""}}), "");
    EXPECT_EQ(legacy_exe(EnvMap{}), "");
    const ClaudeApp none = find_claude(EnvMap{});
    EXPECT_EQ(none.how, "");
    EXPECT_EQ(none.program, "");
    const ClaudeApp alias = find_claude(EnvMap{{"LOCALAPPDATA", kLocal}});
    EXPECT_EQ(alias.how, VIA_ALIAS);
    EXPECT_EQ(alias.program, alias_path());
}

TEST(ClaudeExtension, BundlePathPrefersTheInstalledDataFolderThenTheRoot) {
    test::TempDir dir;
    os::fake::ScopedFakeClaudeAppShell shell;
    const std::string data = dir.file("share"), root = dir.file("bin");
    fs::create_directories(root);
    BundleOverrides o;
    o.data_folder = data;
    o.root = root;
    EXPECT_EQ(bundle_path(o), "") << "neither candidate exists";
    const std::string in_root = make_bundle(root);
    EXPECT_EQ(bundle_path(o), in_root);
    const std::string installed = make_bundle(data);
    EXPECT_EQ(bundle_path(o), installed);
    o.installed = false;
    EXPECT_EQ(bundle_path(o), in_root) << "a development run looks under its root only";
    // The program's own folder is the root when no root is given.
    BundleOverrides by_program;
    by_program.installed = false;
    by_program.program = root + "/Orvane";
    EXPECT_EQ(bundle_path(by_program), in_root);
    // A folder with the bundle's name is not the bundle.
    test::TempDir other;
    fs::create_directories(fs::path(other.path()) / BUNDLE_DIR / BUNDLE_NAME);
    BundleOverrides folder_only;
    folder_only.installed = false;
    folder_only.root = other.path();
    EXPECT_EQ(bundle_path(folder_only), "");
}

TEST(ClaudeExtension, OutcomeSentences) {
    const std::string opened = HANDED_OVER_TEXT;
    for (const char* how : {VIA_ASSOCIATION, VIA_ALIAS, VIA_EXE}) EXPECT_EQ(outcome_text(how), opened);
    EXPECT_EQ(outcome_text(NO_CLAUDE), "The Claude app was not found on this PC. Install it from "
                                       "https://claude.ai/download, then press Connect Claude again.");
    EXPECT_EQ(outcome_text(NO_BUNDLE),
              "The Claude extension file is missing from this copy of Orvane, so there is nothing to open. "
              "Reinstall Orvane from https://orvane.app/download, or use Set up by hand below.");
    for (const char* how : {FAILED, "", "something else"})
        EXPECT_EQ(outcome_text(how), "The Claude app could not be opened just now. Open Claude, then press Show the "
                                     "file and drag it onto Claude's window.");
}

TEST(ClaudeExtension, RevealShowsTheFileOrSaysItCouldNot) {
    os::fake::ScopedFakeClaudeAppShell shell;
    // The fake answers at once, so each answer is known when the call returns.
    const auto reveal = [](const std::string& path) {
        std::optional<bool> shown;
        claude_extension::reveal(path, [&](bool s) { shown = s; });
        return shown.value_or(false);
    };
    EXPECT_FALSE(reveal(""));
    EXPECT_TRUE(shell.fake.calls().empty()) << "nothing to show, nothing started";
    EXPECT_TRUE(reveal("/tmp/x/Orvane.mcpb"));
    ASSERT_EQ(shell.fake.calls().size(), 1u);
    EXPECT_EQ(shell.fake.calls()[0].kind, "reveal");
    EXPECT_EQ(shell.fake.calls()[0].argument, "/tmp/x/Orvane.mcpb");
    shell.fake.refuse_reveal(true);
    test::LogWatch log;
    EXPECT_FALSE(reveal("/tmp/x/Orvane.mcpb"));
    EXPECT_NE(log.line_with("could not show the extension file"), "");
    EXPECT_EQ(log.line_with("/tmp/x"), "");
}

}  // namespace
}  // namespace orvane::agent::claude_extension
