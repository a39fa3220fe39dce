// Web, mail and folder hand-offs of Settings: the browser, the mail program
// and the file manager are recorders, so nothing leaves the test.
#include <gtest/gtest.h>
#include <QUrlQuery>
#include <QWidget>
#include <string>
#include <vector>

#include "core/config_manager.h"
#include "fakes/log_watch.h"
#include "fakes/test_util.h"
#include "fakes/ui_ports.h"
#include "gui/toolkit/controls/modals.h"
#include "gui/preferences/settings/outside_links.h"
#include "gui/toolkit/surfaces/open_link.h"

using namespace orvane;
using namespace orvane::gui;
using namespace orvane::gui::settings_page;

namespace {

struct Recorders {
    std::vector<QUrl> browser, mail;
    surfaces::ScopedLinkOpener link{[this](const QUrl& u) {
        browser.push_back(u);
        return true;
    }};
    ScopedMailOpener mailer{[this](const QUrl& u) {
        mail.push_back(u);
        return true;
    }};
};

TEST(ExternalQurl, KeepsAMailSubjectWithPlainBlanks) {
    const QUrl url = external_qurl(QStringLiteral("mailto:hello@orvane.app?subject=Two sentences about Orvane"));
    ASSERT_TRUE(url.isValid());
    EXPECT_EQ(url.scheme(), QStringLiteral("mailto"));
    EXPECT_EQ(url.path(), QStringLiteral("hello@orvane.app"));
    EXPECT_EQ(QUrlQuery(url).queryItemValue(QStringLiteral("subject"), QUrl::FullyDecoded),
              QStringLiteral("Two sentences about Orvane"));
}

TEST(ExternalQurl, AnEmptyTextGivesNoAddress) { EXPECT_TRUE(external_qurl(QStringLiteral("   ")).isEmpty()); }

TEST(OpenExternalUrl, SecureWebPagesGoToTheBrowserAndMailToTheMailProgram) {
    Recorders r;
    EXPECT_TRUE(open_external_url(QStringLiteral(" https://orvane.app/privacy ")));
    EXPECT_TRUE(open_external_url(QStringLiteral("https://orvane.app/search?q=two words")));
    EXPECT_TRUE(open_external_url(QStringLiteral("mailto:hello@orvane.app?subject=Two sentences about Orvane")));
    ASSERT_EQ(r.browser.size(), 2u);
    EXPECT_EQ(r.browser[0].toString(), QStringLiteral("https://orvane.app/privacy"));
    EXPECT_EQ(QUrlQuery(r.browser[1]).queryItemValue(QStringLiteral("q"), QUrl::FullyDecoded),
              QStringLiteral("two words"));
    ASSERT_EQ(r.mail.size(), 1u);
    EXPECT_EQ(QUrlQuery(r.mail[0]).queryItemValue(QStringLiteral("subject"), QUrl::FullyDecoded),
              QStringLiteral("Two sentences about Orvane"));
}

TEST(OpenExternalUrl, EveryOtherSchemeIsRefusedAndLogged) {
    Recorders r;
    for (const char* text :
         {"http://orvane.app/privacy", "file:///usr/bin/xterm", "/usr/bin/xterm", "javascript:alert(1)",
          "orvane://feedback", "ftp://orvane.app/x", "mailto:", "", "notes.exe"}) {
        test::LogWatch log;
        EXPECT_FALSE(open_external_url(QString::fromLatin1(text))) << text;
        bool logged = false;
        for (const auto& line : log.lines()) logged = logged || line.find("Not opening") != std::string::npos;
        EXPECT_TRUE(logged) << text;
    }
    EXPECT_TRUE(r.browser.empty());
    EXPECT_TRUE(r.mail.empty());
}

TEST(OpenExternalUrl, AMailProgramThatFailsAnswersFalse) {
    ScopedMailOpener mail([](const QUrl&) { return false; });
    EXPECT_FALSE(open_external_url(QStringLiteral("mailto:hello@orvane.app")));
}

TEST(LogsFolder, TheLogFolderElseTheConfigurationsFolder) {
    EXPECT_EQ(logs_folder(QStringLiteral("/var/log/orvane"), QStringLiteral("/home/a/Vardenne/config.json")),
              QStringLiteral("/var/log/orvane"));
    EXPECT_EQ(logs_folder(QString(), QStringLiteral("/home/a/Vardenne/config.json")),
              QStringLiteral("/home/a/Vardenne"));
    EXPECT_EQ(logs_folder(QStringLiteral("  "), QStringLiteral("/home/a/Vardenne/config.json")),
              QStringLiteral("/home/a/Vardenne"));
}

TEST(OpenLogsFolder, OpensTheFolderOrNamesItInABox) {
    test::TempDir dir;
    ConfigManager config(dir.file("config.json"));
    const QString expected =
        logs_folder(QString::fromStdString(log::get_log_dir()), QString::fromStdString(config.path()));
    ASSERT_FALSE(expected.isEmpty());

    QWidget over;
    orvane::test::FakeUiPorts opens;
    open_logs_folder(opens, &over, &config);
    EXPECT_EQ(opens.opened_folders, std::vector<QString>({expected}));
    EXPECT_TRUE(opens.boxes.empty());

    orvane::test::FakeUiPorts refuses;
    refuses.folder_opens = false;
    open_logs_folder(refuses, &over, &config);
    EXPECT_EQ(refuses.opened_folders, std::vector<QString>({expected}));
    EXPECT_EQ(refuses.boxes, std::vector<std::string>({"alert: Logs | Logs are stored at:<br>" +
                                                       controls::plain_html(expected).toStdString()}));
}

}  // namespace
