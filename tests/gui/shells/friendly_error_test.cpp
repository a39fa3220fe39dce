// Failures in the program's own words: the trigger table in its order, codes
// matched as whole tokens, the data-file row, the outage row following the
// configured backend, and the fallbacks with and without details.
#include <stdexcept>
#include <vector>

#include "core/config_manager.h"
#include "core/defaults.h"
#include "core/settings.h"
#include "fakes/test_util.h"
#include "gui/toolkit/surfaces/error_messages.h"
#include "gui/toolkit/surfaces/system_words.h"
#include "shells/shells_fixture.h"

using namespace orvane;
using orvane::gui::friendly_error;
using orvane::gui::windows_system;

namespace {

const char* kBlocked = "Windows blocked the ";
const char* kOutage = "Orvane's servers can't be reached right now.";
const char* kRejected = "Your sign-in was rejected.";
const char* kDataFile = "That data file couldn't be read.";
const char* kSaveFallback = "Couldn't save that.  Try a different folder or filename; sometimes special characters or "
                            "very long paths cause this.";

}  // namespace

TEST(FriendlyError, TableRowsInOrder) {
    struct Case {
        const char* raw;
        const char* context;
        const char* starts_with;
    };
    const bool windows = windows_system();
    const char* blocked_save = windows ? "Windows blocked the save.  That location is read-only or in use by another program."
                                       : "The system refused the save: you may not write to that location";
    const char* blocked_export = windows ? "Windows blocked the export." : "The system refused the export:";
    const std::vector<Case> cases{
        {"[WinError 5] Access is denied: 'C:\\Users\\me\\report.txt'", "save", blocked_save},
        {"Permission denied and the file is read-only", "export", blocked_export},
        {"[Errno 2] No such file or directory: '/tmp/x'", "open", "That file or folder isn't there anymore."},
        {"OSError: [Errno 28] No space left on device", "save", "Your drive is full.  Free up some space and try the save again."},
        {"file is READONLY", "delete", "That file is read-only."},
        {"[WinError 32] The process cannot access the file", "delete", "Another program has that file open right now."},
        {"HTTP 503 from upstream", "", kOutage},
        {"upstream_unreachable", "", kOutage},
        {"No API key configured", "", "Claude can't be reached without an Anthropic API key."},
        {"Sign in to Orvane to activate the AI (the Account tab).", "", "Sign in to Orvane to activate your companion. (The Account tab)"},
        {"Error code: 401 - invalid x-api-key", "", kRejected},
        {"Error code: 429 rate_limit_error", "", "Anthropic is throttling or overloaded right now."},
        {"Request timed out.", "", "Can't reach the internet.  Check your connection and try the operation again."},
        {"Could not resolve host: sso.example.net", "sign-in",
         "Can't reach the internet.  Check your connection and try the sign-in again."},
        {"Failed to connect to 127.0.0.1 port 9: Connection refused", "", "Can't reach the internet."},
        {"Your credit balance is too low", "", "Your Anthropic account is out of credits.  Top up at https://"},
        {"Expecting value: line 1 column 1 (char 0)", "load", kDataFile},
        {"invalid JSON in settings file", "load", kDataFile},
        {"UnicodeDecodeError: 'utf-8' codec can't decode byte", "load", kDataFile},
    };
    for (const Case& c : cases) {
        const QString got = friendly_error(QString::fromUtf8(c.raw), QString::fromLatin1(c.context));
        EXPECT_TRUE(got.startsWith(QString::fromUtf8(c.starts_with))) << c.raw << " -> " << got.toStdString();
        EXPECT_FALSE(got.contains(QStringLiteral("(Details:"))) << c.raw;
    }
#ifndef _WIN32
    // Linux is told nothing about Windows, Explorer or its preview pane.
    for (const char* raw : {"Permission denied", "file is READONLY", "[WinError 32] being used by another process"})
        for (const char* word : {"Windows", "Explorer"})
            EXPECT_FALSE(friendly_error(QString::fromUtf8(raw), QStringLiteral("save")).contains(QString::fromUtf8(word)))
                << raw;
#endif
    EXPECT_EQ(friendly_error(QStringLiteral("timed out"), QStringLiteral("  EXPORT ")),
              QStringLiteral("Can't reach the internet.  Check your connection and try the export again."));
}

TEST(FriendlyError, CodesAreWholeTokensAndJsonNeedsAParseWord) {
    // A path or a number that holds a code is not that problem.
    for (const char* raw : {"Could not write /home/me/401/notes.md: disk I/O error",
                            "Could not open C:\\data\\report_503.txt", "Saved 14012 bytes", "[WinError 53] The network "
                                                                                            "path was not found"}) {
        const QString got = friendly_error(QString::fromUtf8(raw), QStringLiteral("save"));
        EXPECT_FALSE(got.startsWith(QString::fromLatin1(kRejected))) << raw;
        EXPECT_FALSE(got.startsWith(QString::fromLatin1(kOutage))) << raw;
        EXPECT_FALSE(got.startsWith(QString::fromLatin1(kBlocked))) << raw;
    }
    // Naming a .json file is not a corrupt data file.
    const QString raw = QStringLiteral("Could not write ai_actions.json: disk I/O error");
    EXPECT_EQ(friendly_error(raw, QStringLiteral("save")),
              QString::fromLatin1(kSaveFallback) + QStringLiteral("\n\n(Details: ") + raw + QLatin1Char(')'));
    EXPECT_TRUE(friendly_error(QStringLiteral("ai_actions.json is corrupt"), QString()).startsWith(kDataFile));
}

TEST(FriendlyError, FallbacksAndWhenDetailsAreAdded) {
    const QString general = QStringLiteral(
        "Something didn't work as expected.  Try again in a few seconds; if it keeps happening, restart Orvane.");
    struct Case {
        QString raw;
        const char* context;
        bool details;
    };
    const QString export_fallback = QStringLiteral(
        "That export didn't finish.  Try picking a different folder, or check that your Downloads folder isn't full.");
    const std::vector<Case> cases{
        {QStringLiteral("zip writer stopped early"), "export", true},
        {QStringLiteral("Traceback: zip writer stopped early"), "export", false},
        {QStringLiteral("zip writer\nstopped early"), "export", false},
        {QString(120, QLatin1Char('x')), "export", false},
        {QString(119, QLatin1Char('x')), "export", true},
        {QString(), "export", false},
    };
    for (const Case& c : cases) {
        const QString got = friendly_error(c.raw, QString::fromLatin1(c.context));
        const QString want = c.details ? export_fallback + QStringLiteral("\n\n(Details: ") + c.raw + QLatin1Char(')')
                                       : export_fallback;
        EXPECT_EQ(got, want) << c.raw.size();
    }
    EXPECT_EQ(friendly_error(QString(), QStringLiteral("rename")), general);
    EXPECT_EQ(friendly_error(QString(), QString()), general);
    EXPECT_TRUE(friendly_error(QString(), QStringLiteral("open")).startsWith(QStringLiteral("Couldn't open that.")));
    EXPECT_TRUE(friendly_error(QString(), QStringLiteral("load")).startsWith(QStringLiteral("Couldn't load that.")));
    EXPECT_TRUE(friendly_error(QString(), QStringLiteral("delete")).startsWith(QStringLiteral("Couldn't delete that.")));
    EXPECT_EQ(friendly_error(std::runtime_error("timed out"), QStringLiteral("open")),
              friendly_error(QStringLiteral("timed out"), QStringLiteral("open")));
}

// The outage says nudges are paused only for a companion whose model is
// reached through the servers; a box about anything else never says it.
TEST(FriendlyError, TheOutageSaysNudgesArePausedOnlyWhereTheyAre) {
    test::TempDir dir;
    ConfigManager config(dir.file("config.json"), default_config());
    const QString raw = QStringLiteral("HTTP 503 from upstream");
    const QString paused = QStringLiteral("Your nudges are paused");
    EXPECT_EQ(friendly_error(raw, QStringLiteral("send")), QString::fromUtf8(gui::kServersOutage));
    EXPECT_EQ(friendly_error(raw, QStringLiteral("sign-in")), QString::fromUtf8(gui::kServersOutage));
    settings::auth_mode.set(config, "hosted");
    EXPECT_TRUE(friendly_error(raw, QString(), &config).contains(paused));
    settings::auth_mode.set(config, "api_key");
    EXPECT_EQ(friendly_error(raw, QString(), &config), QString::fromUtf8(gui::kServersOutage));
}

TEST(FriendlyError, OutageHostWordsFollowTheConfiguredBackend) {
    test::TempDir dir;
    ConfigManager config(dir.file("config.json"), default_config());
    const QString built_in = QStringLiteral("connect failed to zuveve-backend.orvane.app");
    EXPECT_TRUE(friendly_error(built_in, QString(), &config).startsWith(kOutage));
    settings::hosted_backend_url.set(config, "https://api.example-host.net/");
    EXPECT_FALSE(friendly_error(built_in, QString(), &config).startsWith(kOutage));
    EXPECT_TRUE(friendly_error(QStringLiteral("refused by example-host.net"), QString(), &config).startsWith(kOutage));
    EXPECT_TRUE(friendly_error(QStringLiteral("api says no"), QString(), &config).startsWith(kOutage));
    // An address by number gives no host words.
    settings::hosted_backend_url.set(config, "https://10.0.0.5:8443");
    EXPECT_FALSE(friendly_error(QStringLiteral("10.0.0.5 says no"), QString(), &config).startsWith(kOutage));
}

