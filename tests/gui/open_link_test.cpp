// The checks in front of the browser and the mail program: which address
// may open, and what the log says about one that may not (its scheme at
// most, never the address).  Only the checks run; nothing is started.
#include <gtest/gtest.h>
#include <QDesktopServices>
#include <QObject>
#include <QUrlQuery>
#include <string>
#include <vector>

#include "fakes/log_watch.h"
#include "gui/toolkit/surfaces/open_link.h"
#include "oslayer/fake/fake_browser_launch.h"

using namespace orvane;
namespace surfaces = orvane::gui::surfaces;

namespace {

// Takes the https addresses the toolkit would hand the desktop, so nothing starts.
class UrlCatcher : public QObject {
    Q_OBJECT
public:
    std::vector<std::string> seen;
public slots:
    void take(const QUrl& url) { seen.push_back(url.toString().toStdString()); }
};

// The lines logged while `check` ran; none may hold the address's secret part.
template <class Check>
std::vector<std::string> logged_by(Check check) {
    test::LogWatch log;
    check();
    for (const auto& line : log.lines()) EXPECT_EQ(line.find("s3cret"), std::string::npos) << line;
    return log.lines();
}

bool has_line(const std::vector<std::string>& lines, const std::string& text) {
    for (const auto& l : lines)
        if (l.find(text) != std::string::npos) return true;
    return false;
}

TEST(LinkToOpen, OnlyHttpsWithAHostOpensAndARefusalLogsItsScheme) {
    struct Case {
        const char* text;
        const char* opens;   // the address handed on; null: refused
        const char* logged;  // the refusal's line
    };
    const std::vector<Case> cases = {
        {"https://orvane.app/help?q=s3cret", "https://orvane.app/help?q=s3cret", nullptr},
        {"  https://orvane.app/x  ", "https://orvane.app/x", nullptr},
        {"HTTPS://orvane.app/", "https://orvane.app/", nullptr},
        {"http://orvane.app/s3cret", nullptr, "(http)"},
        {"file:///home/s3cret", nullptr, "(file)"},
        {"javascript:s3cret()", nullptr, "(javascript)"},
        {"/usr/bin/s3cret", nullptr, "(none)"},
        {"https:///s3cret", nullptr, "(https)"},
        {"https://orvane .app/s3cret", nullptr, "(unreadable)"},
        {"", nullptr, "(unreadable)"},
    };
    for (const Case& c : cases) {
        std::string why;
        std::optional<QUrl> url;
        const auto lines = logged_by([&] { url = surfaces::link_to_open(c.text, &why); });
        if (c.opens) {
            ASSERT_TRUE(url) << c.text;
            EXPECT_EQ(url->toString().toStdString(), c.opens);
            EXPECT_TRUE(lines.empty()) << c.text;
        } else {
            EXPECT_FALSE(url) << c.text;
            EXPECT_EQ(why, "only https addresses are opened") << c.text;
            EXPECT_TRUE(has_line(lines, std::string("Not opening an address that is not https ") + c.logged))
                << c.text;
        }
    }
}

TEST(MessageLinkToOpen, HttpsAndReadableMailLinksOnly) {
    // A mail link keeps a subject with plain blanks.
    const auto mail = surfaces::message_link_to_open("mailto:hello@orvane.app?subject=Two words");
    ASSERT_TRUE(mail);
    EXPECT_EQ(mail->scheme(), "mailto");
    EXPECT_EQ(mail->path(), "hello@orvane.app");
    EXPECT_EQ(QUrlQuery(*mail).queryItemValue("subject", QUrl::FullyDecoded), "Two words");
    EXPECT_EQ(surfaces::message_link_to_open(" https://orvane.app/news ")->toString(), "https://orvane.app/news");

    struct Case {
        std::string text;
        const char* why;
        const char* logged;
    };
    const std::vector<Case> refused = {
        {"http://orvane.app/s3cret", "only https and mail addresses are opened", "not https or mailto"},
        {"orvane://feedback?subject=s3cret", "only https and mail addresses are opened", "not https or mailto"},
        {"https://orvane.app/" + std::string(600, 'x') + "s3cret", "only https and mail addresses are opened",
         "not https or mailto"},
        {"https:///s3cret", "only https addresses are opened", "not https (https)"},
        {"", "only https and mail addresses are opened", "not https or mailto"},
    };
    for (const Case& c : refused) {
        std::string why;
        std::optional<QUrl> url;
        const auto lines = logged_by([&] { url = surfaces::message_link_to_open(c.text, &why); });
        EXPECT_FALSE(url) << c.text;
        EXPECT_EQ(why, c.why) << c.text;
        EXPECT_TRUE(has_line(lines, c.logged)) << c.text;
    }
}

TEST(MailLinkToOpen, AMailLinkOpensAndNothingElse) {
    EXPECT_EQ(surfaces::mail_link_to_open("mailto:hello@orvane.app")->path(), "hello@orvane.app");
    for (const char* text : {"https://orvane.app/s3cret", "hello@orvane.app", ""}) {
        std::string why;
        std::optional<QUrl> url;
        const auto lines = logged_by([&] { url = surfaces::mail_link_to_open(text, &why); });
        EXPECT_FALSE(url) << text;
        EXPECT_EQ(why, "the mail address cannot be read") << text;
        EXPECT_TRUE(has_line(lines, "Not opening a mail link that cannot be read")) << text;
    }
}

// A launch counts only where the system knows a web browser: the desktop's
// opener starts even where none is installed and fails only afterwards.
TEST(OpenLink, OnlyABrowserOnRecordCountsAsOpened) {
    os::fake::ScopedFakeBrowserLauncher browsers;
    UrlCatcher catcher;
    QDesktopServices::setUrlHandler(QStringLiteral("https"), &catcher, "take");
    std::string why;
    const auto lines = logged_by([&] { EXPECT_FALSE(surfaces::open_link("https://ankiweb.net/shared/decks", &why)); });
    EXPECT_EQ(why, "no web browser is installed");
    EXPECT_TRUE(has_line(lines, "no web browser is installed"));
    EXPECT_TRUE(catcher.seen.empty());

    browsers.fake.set_browser_commands({"/usr/bin/firefox"});
    why.clear();
    EXPECT_TRUE(surfaces::open_link("https://ankiweb.net/shared/decks", &why)) << why;
    EXPECT_EQ(catcher.seen, std::vector<std::string>{"https://ankiweb.net/shared/decks"});
    QDesktopServices::unsetUrlHandler(QStringLiteral("https"));
}

}  // namespace

#include "open_link_test.moc"
