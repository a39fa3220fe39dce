// The manual update check and the update message, offscreen: the fake
// backend serves the manifest, the UI ports record the toasts and answer the
// message, and the browser is a recorder.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QPushButton>
#include <QUrl>
#include <QWidget>

#include "core/config_manager.h"
#include "core/update_settings.h"
#include "fakes/event_wait.h"
#include "fakes/fake_backend.h"
#include "fakes/test_util.h"
#include "fakes/ui_ports.h"
#include "gui/preferences/update/update_check.h"

namespace orvane::gui::update {
namespace {

QString chars(int n) {
    QString s;
    for (int i = 0; i < n; ++i) s += QChar(u'a' + i % 26);
    return s;
}

TEST(UpdateMessage, NotesWholeUpTo400CharactersElseCutTo380) {
    EXPECT_EQ(shown_notes(chars(400)), chars(400));
    EXPECT_EQ(shown_notes(QStringLiteral("  ") + chars(400) + QStringLiteral("\n")), chars(400));
    EXPECT_EQ(shown_notes(chars(401)), chars(380) + QStringLiteral("…"));
    // Characters, not UTF-16 units: 401 faces are cut to 380 whole ones.
    QString faces;
    for (int i = 0; i < 401; ++i) faces += QString::fromUtf8("😀");
    EXPECT_EQ(shown_notes(faces), faces.left(760) + QStringLiteral("…"));
}

TEST(UpdateMessage, TheTextNamesBothVersionsAndEscapesTheManifest) {
    const QString html = update_message_html(
        json{{"version", "0.5.2"}, {"notes", "Calmer nudges <b>now</b>\nand more."}}, QStringLiteral("0.5.1.3"));
    EXPECT_TRUE(html.startsWith(QStringLiteral(
        "Orvane v<b>0.5.2</b> is available <span style=\"color:#9aa3b2\">(you're on v0.5.1.3)</span>.<br><br>")))
        << html.toStdString();
    EXPECT_TRUE(html.contains(QStringLiteral("<i>What's new:</i><br>Calmer nudges &lt;b&gt;now&lt;/b&gt;")))
        << html.toStdString();
    EXPECT_TRUE(html.endsWith(QStringLiteral(
        "Click <b>Download</b> to open the installer in your browser, then re-run it to upgrade.&nbsp; Your data and "
        "settings carry over.")));
    const QString bare = update_message_html(json{{"notes", "   "}}, QStringLiteral("0.5.1.3"));
    EXPECT_TRUE(bare.startsWith(QStringLiteral("Orvane v<b>?</b> is available"))) << bare.toStdString();
    EXPECT_FALSE(bare.contains(QStringLiteral("What's new")));
}

TEST(UpdateMessage, DownloadOpensOnlyASecureInstallerAddress) {
    test::TempDir dir;
    ConfigManager config(dir.file("config.json"));
    const std::string page = settings::update_download_page_url.get(config);
    EXPECT_EQ(page.rfind("https://", 0), 0u);
    const std::pair<json, std::string> cases[] = {
        {json{{"url", "https://orvane.app/Orvane-0.5.2.exe"}}, "https://orvane.app/Orvane-0.5.2.exe"},
        {json{{"url", "http://orvane.app/Orvane-0.5.2.exe"}}, page},
        {json{{"url", "file:///C:/Windows/System32/calc.exe"}}, page},
        {json{{"url", "https://"}}, page},
        {json{{"url", 7}}, page},
        {json::object(), page},
    };
    for (const auto& [manifest, want] : cases) EXPECT_EQ(download_address(manifest, &config), want) << manifest.dump();
    settings::update_download_page_url.set(config, "https://example.org/get");
    EXPECT_EQ(download_address(json::object(), &config), "https://example.org/get");
}

class ManualCheck : public ::testing::Test {
protected:
    ManualCheck() {
        UpdateCheckServices s;
        s.window = &window_;
        s.config = &config_;
        s.running_version = "0.5.1.3";
        s.manifest_url = backend_.base_url() + test::FakeBackend::MANIFEST_PATH;
        check_ = std::make_unique<UpdateCheck>(ui_, std::move(s));
    }
    // Waits until the check has answered (a toast after "Checking…", or the
    // message asked since `boxes`).
    void wait_answer(std::size_t toasts, std::size_t boxes = 0) {
        QElapsedTimer t;
        t.start();
        while (ui_.toasts.size() < toasts && ui_.boxes.size() <= boxes && t.elapsed() < 8000)
            orvane::test::run_events_once();
    }
    std::pair<std::string, std::string> toast(std::size_t i) const { return ui_.toasts.at(i); }

    test::FakeBackend backend_;
    test::TempDir dir_;
    ConfigManager config_{dir_.file("config.json")};
    QWidget window_;
    test::FakeUiPorts ui_;
    // The addresses handed to the browser.
    const std::vector<std::string>& opened_ = ui_.opened_links;
    std::unique_ptr<UpdateCheck> check_;
};

TEST_F(ManualCheck, ANewerVersionOffersTheDownload) {
    backend_.set_manifest(
        json{{"version", "0.5.2"}, {"notes", "Quieter."}, {"url", "https://orvane.app/Orvane-0.5.2.exe"}});
    QPushButton button;
    ui_.confirms = {true};
    check_->run(&button);
    check_->run(&button);  // a second click while it runs
    ASSERT_EQ(ui_.toasts.size(), 2u);
    EXPECT_EQ(toast(0), std::make_pair(std::string("info"), std::string("Checking for updates…")));
    EXPECT_FALSE(button.isEnabled());
    wait_answer(3);
    ASSERT_EQ(ui_.boxes.size(), 1u);
    const std::string& box = ui_.boxes[0];
    EXPECT_EQ(box.rfind("confirm: Update available | Orvane v<b>0.5.2</b> is available", 0), 0u) << box;
    EXPECT_NE(box.find("(you're on v0.5.1.3)"), std::string::npos) << box;
    EXPECT_TRUE(box.ends_with(" [Download/Later]")) << box;
    ASSERT_EQ(opened_.size(), 1u);
    EXPECT_EQ(opened_[0], "https://orvane.app/Orvane-0.5.2.exe");
    EXPECT_TRUE(button.isEnabled());
    EXPECT_EQ(backend_.count("GET /latest.json"), 1);
    EXPECT_EQ(ui_.toasts.size(), 2u);

    // Later: nothing opens.
    ui_.confirms = {false};
    check_->run(&button);
    wait_answer(4, 1);
    EXPECT_EQ(ui_.boxes.size(), 2u);
    EXPECT_EQ(opened_.size(), 1u);
    EXPECT_EQ(backend_.count("GET /latest.json"), 2);  // forced: no cooldown
}

TEST_F(ManualCheck, TheOtherAnswersAreToasts) {
    struct Case {
        json manifest;
        std::pair<std::string, std::string> toast;
    };
    const Case cases[] = {
        {json{{"version", "0.5.1.3"}}, {"success", "You're on the latest version (v0.5.1.3)."}},
        {json{{"notes", "none"}}, {"warning", "Couldn't check for updates: Update manifest is missing a version."}},
    };
    for (const auto& c : cases) {
        backend_.set_manifest(c.manifest);
        ui_.toasts.clear();
        check_->run();
        wait_answer(2);
        ASSERT_EQ(ui_.toasts.size(), 2u) << c.manifest.dump();
        EXPECT_EQ(toast(1), c.toast);
    }
    backend_.queue("GET /latest.json", test::FakeBackend::json_reply(500, json::object()));
    ui_.toasts.clear();
    check_->run();
    wait_answer(2);
    ASSERT_EQ(ui_.toasts.size(), 2u);
    EXPECT_EQ(toast(1), std::make_pair(std::string("warning"),
                                       std::string("Couldn't check for updates: The update server answered with an error.  Try again later.")));
    EXPECT_TRUE(ui_.boxes.empty());
}

}  // namespace
}  // namespace orvane::gui::update
