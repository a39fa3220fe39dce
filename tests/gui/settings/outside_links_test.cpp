// Web, mail and folder hand-offs of Settings: the browser, the mail program
// and the file manager are the fake ports' records, so nothing leaves the
// test.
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

using namespace orvane;
using namespace orvane::gui;
using namespace orvane::gui::settings_page;

namespace {

QUrl url_of(const std::string& address) { return QUrl(QString::fromStdString(address)); }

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
    orvane::test::FakeUiPorts ui;
    EXPECT_TRUE(open_external_url(ui, QStringLiteral(" https://orvane.app/privacy ")));
    EXPECT_TRUE(open_external_url(ui, QStringLiteral("https://orvane.app/search?q=two words")));
    EXPECT_TRUE(open_external_url(ui, QStringLiteral("mailto:hello@orvane.app?subject=Two sentences about Orvane")));
    ASSERT_EQ(ui.opened_links.size(), 3u);
    EXPECT_EQ(ui.opened_links[0], "https://orvane.app/privacy");
    EXPECT_EQ(url_of(ui.opened_links[1]).scheme(), QStringLiteral("https"));
    EXPECT_EQ(QUrlQuery(url_of(ui.opened_links[1])).queryItemValue(QStringLiteral("q"), QUrl::FullyDecoded),
              QStringLiteral("two words"));
    const QUrl mail = url_of(ui.opened_links[2]);
    EXPECT_EQ(mail.scheme(), QStringLiteral("mailto"));
    EXPECT_EQ(mail.path(), QStringLiteral("hello@orvane.app"));
    EXPECT_EQ(QUrlQuery(mail).queryItemValue(QStringLiteral("subject"), QUrl::FullyDecoded),
              QStringLiteral("Two sentences about Orvane"));
}

TEST(OpenExternalUrl, EveryOtherSchemeIsRefusedAndLogged) {
    orvane::test::FakeUiPorts ui;
    for (const char* text :
         {"http://orvane.app/privacy", "file:///usr/bin/xterm", "/usr/bin/xterm", "javascript:alert(1)",
          "orvane://feedback", "ftp://orvane.app/x", "mailto:", "", "notes.exe"}) {
        test::LogWatch log;
        EXPECT_FALSE(open_external_url(ui, QString::fromLatin1(text))) << text;
        bool logged = false;
        for (const auto& line : log.lines()) logged = logged || line.find("Not opening") != std::string::npos;
        EXPECT_TRUE(logged) << text;
    }
    EXPECT_TRUE(ui.opened_links.empty());
    EXPECT_TRUE(ui.steps.empty());
}

TEST(OpenExternalUrl, AMailProgramThatFailsAnswersFalse) {
    orvane::test::FakeUiPorts ui;
    ui.links_open = false;
    test::LogWatch log;
    EXPECT_FALSE(open_external_url(ui, QStringLiteral("mailto:hello@orvane.app")));
    EXPECT_EQ(ui.opened_links, std::vector<std::string>{"mailto:hello@orvane.app"});
    EXPECT_NE(log.line_with("The mail program did not take a mail link"), "");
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
