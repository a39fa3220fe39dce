// The browser extension's picker and its Settings block, offscreen on the
// OS layer's fake: statistics on a temporary stats.json, the store address
// in a temporary configuration, and no real browser ever started.
#include <gtest/gtest.h>

#include <QApplication>
#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <memory>
#include <string>
#include <vector>

#include "agent/browser_discovery.h"
#include "core/config_manager.h"
#include "core/defaults.h"
#include "fakes/frame_parts.h"
#include "fakes/test_util.h"
#include "fakes/placeholder_pages.h"
#include "fakes/ui_ports.h"
#include "gui/window/dashboard/dashboard.h"
#include "gui/preferences/get_extension/extension_block.h"
#include "gui/preferences/get_extension/get_extension_dialog.h"
#include "monitor/usage_stats.h"
#include "oslayer/fake/fake_browser_launch.h"
#include "oslayer/fake/fake_os.h"

using namespace orvane;
namespace bd = orvane::agent::browser_discovery;
namespace ge = orvane::gui::get_extension;

namespace {

constexpr char kStore[] = "https://chromewebstore.google.com/detail/orvane/abcdefghijklmnop";

struct Toasted {
    bool success;
    QString text;
};

struct Rig {
    os::fake::ScopedFakePlatform platform;
    // Browsers are found and started on the fake only.
    os::fake::ScopedFakeBrowserLauncher launcher;
    // The build's own address is out of the way: the store page is the
    // configured one or none.
    bd::ScopedBuiltinStoreUrl builtin{""};
    test::TempDir dir;
    ConfigManager config{dir.file("config.json"), default_config()};
    StatsManager stats{dir.file("stats.json")};
    // The dialog's toasts, the link it copies and the usual browser.
    test::FakeUiPorts ui;
    bool& usual_opens = ui.links_open;
    const std::vector<std::string>& usual_opened = ui.opened_links;

    explicit Rig(const std::string& url = kStore) { set_store(url); }
    void set_store(const std::string& url) { config.set({"settings", "extension_store_url"}, url); }

    std::unique_ptr<ge::GetExtensionDialog> dialog() {
        return std::make_unique<ge::GetExtensionDialog>(ui, &config, &stats);
    }
    // Each toast: a success, or an error.
    std::vector<Toasted> toasts() const {
        std::vector<Toasted> out;
        for (const auto& [kind, text] : ui.toasts) {
            EXPECT_TRUE(kind == "success" || kind == "error") << kind;
            out.push_back({kind == "success", QString::fromStdString(text)});
        }
        return out;
    }
};

QStringList button_texts(const QWidget& w) {
    QStringList out;
    for (const QPushButton* b : w.findChildren<QPushButton*>()) out << b->text();
    return out;
}

bool primary(const QPushButton* b) { return b && b->objectName() == QStringLiteral("extensionPrimary"); }

}  // namespace

// The rough time beside a browser: halves round to the even hour.
TEST(ExtensionPicker, TimeWords) {
    const std::vector<std::pair<double, const char*>> cases = {
        {2.5 * 3600, "about 2 hours in the last two weeks"},
        {3.5 * 3600, "about 4 hours in the last two weeks"},
        {1.5 * 3600, "about 2 hours in the last two weeks"},
        {50 * 60, "about an hour in the last two weeks"},
        {30 * 60, "about an hour in the last two weeks"},
        {10 * 60, "a little, in the last two weeks"},
    };
    for (const auto& [seconds, words] : cases) EXPECT_EQ(ge::time_words(seconds), QString::fromLatin1(words)) << seconds;
}

// What the dialog draws for what it has seen: nothing, or a browser that
// takes the extension and one that cannot.
TEST(ExtensionPicker, ThePickerFollowsWhatWasSeen) {
    {
        SCOPED_TRACE("a fresh install");
        Rig r;
        auto d = r.dialog();
        EXPECT_EQ(d->heading()->text(), QString::fromLatin1(ge::OPENING_HEADING));
        EXPECT_EQ(d->body()->text(), QString::fromUtf8(agent::browser_discovery::PICKER_NONE));
        EXPECT_TRUE(d->browser_buttons().empty());
        ASSERT_TRUE(d->usual_button());
        EXPECT_EQ(d->usual_button()->text(), QString::fromLatin1(ge::OPEN_THE_STORE_PAGE));
        EXPECT_TRUE(primary(d->usual_button()));
        EXPECT_EQ(d->unsupported_note(), nullptr);
        int primaries = 0;
        for (const QPushButton* b : d->findChildren<QPushButton*>()) primaries += primary(b) ? 1 : 0;
        EXPECT_EQ(primaries, 1);
    }
    {
        SCOPED_TRACE("one browser for it and one not");
        Rig r;
        r.stats.record("chrome.exe", 3 * 3600.0);
        r.stats.record("firefox.exe", 5 * 3600.0);
        r.stats.record("code.exe", 9 * 3600.0);
        auto d = r.dialog();
        EXPECT_EQ(d->heading()->text(), QString::fromUtf8(agent::browser_discovery::PICKER_TITLE));
        EXPECT_EQ(d->body()->text(), QString::fromUtf8(agent::browser_discovery::PICKER_BODY));
        ASSERT_EQ(d->browser_buttons().size(), 1u);
        EXPECT_EQ(d->browser_buttons()[0]->text(), QStringLiteral("Chrome   (about 3 hours in the last two weeks)"));
        EXPECT_TRUE(primary(d->browser_buttons()[0]));
        EXPECT_EQ(d->usual_button()->text(), QString::fromLatin1(ge::USUAL_BROWSER));
        EXPECT_FALSE(primary(d->usual_button()));
        ASSERT_TRUE(d->unsupported_note());
        EXPECT_EQ(d->unsupported_note()->text(),
                  QStringLiteral("Orvane has also seen you use Firefox. ") + QString::fromUtf8(agent::browser_discovery::PICKER_UNSUPPORTED));
        EXPECT_FALSE(button_texts(*d).join(QLatin1Char('|')).contains(QStringLiteral("Firefox")));
    }
}

// Two usable browsers: the busiest first and the only primary one.
TEST(ExtensionPicker, BusiestFirstAndOnlyItPrimary) {
    Rig r;
    r.stats.record("msedge.exe", 40 * 60.0);
    r.stats.record("chrome.exe", 10 * 60.0);
    r.stats.record("brave.exe", 100.0);  // under two minutes: not use
    auto d = r.dialog();
    ASSERT_EQ(d->browser_buttons().size(), 2u);
    EXPECT_EQ(d->browser_buttons()[0]->text(), QStringLiteral("Edge   (about an hour in the last two weeks)"));
    EXPECT_EQ(d->browser_buttons()[1]->text(), QStringLiteral("Chrome   (a little, in the last two weeks)"));
    EXPECT_TRUE(primary(d->browser_buttons()[0]));
    EXPECT_FALSE(primary(d->browser_buttons()[1]));
}

// With no usable store address there is nothing to click but Close.
TEST(ExtensionPicker, NoStorePageOffersOnlyClose) {
    for (const char* url : {"", "http://example.com/orvane", "https://x.test/a b"}) {
        SCOPED_TRACE(url);
        Rig r(url);
        r.stats.record("chrome.exe", 3 * 3600.0);
        auto d = r.dialog();
        ASSERT_TRUE(d->no_store_line());
        EXPECT_EQ(d->no_store_line()->text(), QString::fromUtf8(agent::browser_discovery::NO_STORE_PAGE_LINE));
        EXPECT_EQ(button_texts(*d), QStringList{QString::fromLatin1(ge::CLOSE)});
        EXPECT_EQ(d->heading(), nullptr);
        d->show();
        QTest::mouseClick(d->close_button(), Qt::LeftButton);
        EXPECT_EQ(d->result(), QDialog::Rejected);
        EXPECT_EQ(d->launched(), "");
    }
}

// Copy the link puts the store address on the clipboard and says so.
TEST(ExtensionPicker, CopyTheLink) {
    Rig r;
    auto d = r.dialog();
    QTest::mouseClick(d->copy_button(), Qt::LeftButton);
    ASSERT_EQ(r.ui.copied.size(), 1u);
    EXPECT_EQ(r.ui.copied[0].first, QString::fromLatin1(kStore));
    EXPECT_FALSE(r.ui.copied[0].second) << "an address is no secret";
    auto toasts = r.toasts();
    ASSERT_EQ(toasts.size(), 1u);
    EXPECT_TRUE(toasts[0].success);
    EXPECT_EQ(toasts[0].text, QString::fromLatin1(ge::LINK_COPIED));
    // The address went away while the dialog was open: nothing copied.
    r.set_store("");
    d->copy_link();
    EXPECT_EQ(r.ui.copied.size(), 1u);
    toasts = r.toasts();
    ASSERT_EQ(toasts.size(), 2u);
    EXPECT_FALSE(toasts[1].success);
    EXPECT_EQ(toasts[1].text, QString::fromUtf8(agent::browser_discovery::NO_STORE_PAGE_LINE));
}

// Opening the store: in the picked browser, else in the usual one (and the
// dialog says which), else the dialog stays open and points to the link.
TEST(ExtensionPicker, OpeningTheStoreSaysWhatHappened) {
    const QString chrome_default =
        QStringLiteral("Chrome") + QString::fromLatin1(ge::NOT_STARTED_TAIL);
    struct Case {
        const char* name;
        bool pick_chrome;     // else the usual browser
        bool installed;       // Chrome's program is found
        int failing_starts;   // -1: every start fails
        bool usual_opens;
        bool store_gone;      // the address went away with the dialog open
        std::string launched;
        std::string chosen;
        bool toast_ok;
        QString toast;
        bool closed;
        std::size_t starts;
        std::size_t usual;
    };
    const std::vector<Case> cases = {
        {"the picked browser starts", true, true, 0, true, false, "chosen", "chrome.exe", true,
         QStringLiteral("Opening the store page in Chrome."), true, 1, 0},
        {"the picked browser cannot start", true, true, -1, true, false, "default", "chrome.exe", true,
         chrome_default, true, 0, 1},
        {"the picked browser is nowhere", true, false, 0, true, false, "default", "chrome.exe", true, chrome_default,
         true, 0, 1},
        {"the usual browser asked for", false, true, 0, true, false, "default", "", true,
         QString::fromLatin1(ge::OPENING_PLAIN), true, 0, 1},
        {"nothing opens", true, true, -1, false, false, "failed", "chrome.exe", false,
         QString::fromLatin1(ge::NOTHING_OPENED), false, 0, 1},
        {"no store page any more", true, true, 0, true, true, "no_url", "chrome.exe", false,
         QString::fromUtf8(bd::NO_STORE_PAGE_LINE), false, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Rig r;
        r.stats.record("chrome.exe", 3 * 3600.0);
        const std::string exe = "/opt/google/chrome/chrome";
        if (c.installed) {
            r.launcher.fake.set_usual_places("chrome.exe", {exe});
            r.launcher.fake.add_file(exe);
        }
        r.launcher.fake.fail_starts(c.failing_starts);
        r.usual_opens = c.usual_opens;
        auto d = r.dialog();
        d->show();
        if (c.store_gone) r.set_store("");
        ASSERT_EQ(d->browser_buttons().size(), 1u);
        QTest::mouseClick(c.pick_chrome ? d->browser_buttons()[0] : d->usual_button(), Qt::LeftButton);
        EXPECT_EQ(d->launched(), c.launched);
        EXPECT_EQ(d->chosen_process(), c.chosen);
        const auto toasts = r.toasts();
        ASSERT_EQ(toasts.size(), 1u);
        EXPECT_EQ(toasts[0].success, c.toast_ok);
        EXPECT_EQ(toasts[0].text, c.toast);
        EXPECT_EQ(!d->isVisible(), c.closed);
        if (c.closed) {
            EXPECT_EQ(d->result(), QDialog::Accepted);
        }
        const auto starts = r.launcher.fake.starts();
        EXPECT_EQ(starts.size(), c.starts);
        for (const auto& s : starts) {
            EXPECT_EQ(s.program, exe);
            EXPECT_EQ(s.argument, kStore);
        }
        EXPECT_EQ(r.usual_opened.size(), c.usual);
        for (const auto& u : r.usual_opened) EXPECT_EQ(u, kStore);
    }
}

// The Settings block shows the button only while there is a store page,
// and its refresh leaves a deleted block alone.
TEST(ExtensionBlock, ButtonOrLineFollowTheStorePage) {
    Rig r("");
    QWidget host;
    int opened = 0;
    ge::ExtensionBlock b = ge::make_extension_block(&r.config, [&] { ++opened; }, &host);
    ASSERT_TRUE(b.button && b.no_store_line);
    EXPECT_TRUE(b.button->isHidden());
    EXPECT_FALSE(b.no_store_line->isHidden());
    EXPECT_EQ(b.button->text(), QString::fromLatin1(ge::GET_BUTTON));
    // In this desktop's words: no Windows, no "this PC".
    EXPECT_TRUE(b.button->toolTip().contains(QStringLiteral("the system calls the default"))) << b.button->toolTip().toStdString();
    EXPECT_TRUE(b.button->toolTip().contains(QStringLiteral("never leaves this computer")));
    EXPECT_FALSE(b.button->toolTip().contains(QStringLiteral("Windows")));

    r.set_store(kStore);
    b.refresh();
    EXPECT_FALSE(b.button->isHidden());
    EXPECT_TRUE(b.no_store_line->isHidden());
    host.show();
    QTest::mouseClick(b.button, Qt::LeftButton);
    EXPECT_EQ(opened, 1);

    delete b.widget;
    b.refresh();  // nothing left to touch
    EXPECT_FALSE(b.button);
}

// In the main window: the block sits in the agent access section, catches
// up at the section's late refresh, and its button opens the picker over
// the window.
TEST(ExtensionBlock, InTheWindowItRefreshesLateAndOpensThePicker) {
    Rig r("");
    gui::dashboard::Dashboard w(r.ui, orvane::test::bare_frame(), &r.config, false, gui::dashboard::WindowStores{},
                                orvane::test::placeholder_pages());
    ASSERT_TRUE(w.settings_page());
    auto* block = w.findChild<QWidget*>(QStringLiteral("extensionGetBlock"));
    ASSERT_TRUE(block);
    auto* button = block->findChild<QPushButton*>(QStringLiteral("getExtensionButton"));
    ASSERT_TRUE(button);
    EXPECT_TRUE(button->isHidden());

    r.set_store(kStore);
    QTRY_VERIFY_WITH_TIMEOUT(!button->isHidden(), 20000);
    EXPECT_TRUE(block->findChild<QLabel*>(QStringLiteral("extensionNoStoreLine"))->isHidden());

    QWidget* parent = nullptr;
    QString heading;
    r.ui.dialog_with = [&](QDialog& dialog) {
        auto* d = qobject_cast<ge::GetExtensionDialog*>(&dialog);
        EXPECT_NE(d, nullptr);
        if (!d) return int(QDialog::Rejected);
        parent = d->parentWidget();
        heading = d->heading() ? d->heading()->text() : QString();
        return int(QDialog::Rejected);
    };
    button->click();
    EXPECT_EQ(r.ui.dialogs, std::vector<QString>{QString::fromLatin1(ge::DIALOG_TITLE)}) << "run through the ports";
    EXPECT_EQ(parent, &w);
    EXPECT_EQ(heading, QString::fromLatin1(ge::OPENING_HEADING));
}
