// The browser extension's discovery rules: the store address, the browsers
// seen in use, finding and starting a browser on the OS layer's fake, and
// the one-time offer's ledger on a clock that moves only when told.
#include <gtest/gtest.h>

#include <QDate>
#include <QTime>
#include <atomic>
#include <cmath>
#include <latch>
#include <limits>
#include <stdexcept>
#include <thread>

#include "agent/browser_clients.h"
#include "agent/browser_discovery.h"
#include "agent/pairing_desk.h"
#include "monitor/block_categories.h"
#include "oslayer/fake/fake_browser_launch.h"
#include "registry_fixture.h"

namespace orvane::test {
namespace {

namespace bd = agent::browser_discovery;

constexpr const char* kStore = "https://store.example/detail/orvane";

// The monitor's view of a registry, scripted.
class ScriptedRegistry final : public orvane::LocalClientRegistry {
public:
    explicit ScriptedRegistry(std::vector<orvane::LocalClient> clients, bool fails = false)
        : clients_(std::move(clients)), fails_(fails) {}
    std::map<std::string, std::string> browser_characters() override { return {}; }
    std::vector<orvane::LocalClient> browser_clients() override {
        if (fails_) throw std::runtime_error("the registry cannot be read");
        return clients_;
    }

private:
    std::vector<orvane::LocalClient> clients_;
    bool fails_;
};

orvane::LocalClient browser(bool claimed) {
    orvane::LocalClient c;
    c.claimed = claimed;
    c.browser = claimed ? "Chrome" : "";
    return c;
}

struct Discovery : RegistryRig {
    os::fake::ScopedFakeBrowserLauncher launcher;
    std::vector<std::string> opened;  // what the usual browser was asked to open
    bool opener_works = true;
    const bd::UsualBrowserOpener opener = [this](const std::string& url, std::string* why) {
        opened.push_back(url);
        if (!opener_works && why) *why = "the browser did not start";
        return opener_works;
    };

    Discovery() { config->set({"settings", bd::STORE_URL_SETTING}, kStore); }

    // What the gate asks whether a browser is connected (by default: none is).
    RegistryReader registry = no_browsers().get_registry;

    os::fake::FakeBrowserLauncher& os() { return launcher.fake; }

    void registry_of(std::vector<orvane::LocalClient> clients, bool fails = false) {
        registry = [clients, fails](ConfigManager&) { return std::make_shared<ScriptedRegistry>(clients, fails); };
    }

    json ledger() const { return config->get({"state", bd::OFFER_KEY}); }

    // `n` blind moments an hour apart from `start`, on `day`.
    void blind(int n, double start, const std::string& day) {
        for (int i = 0; i < n; ++i) ASSERT_TRUE(bd::note_blind(*config, start + 3600.0 * i, day)) << day << " " << i;
    }
};

// ------------------------------------------------------------ store page

TEST(BrowserDiscoveryUrl, OnlyAPlainSecureAddressOfAtMost400CharactersPasses) {
    const std::string base = "https://store.example/";
    const std::string at_400 = base + std::string(400 - base.size(), 'a');
    // 400 characters of two bytes each still count as 400.
    const std::string wide_400 = base + [&] {
        std::string s;
        for (std::size_t i = base.size(); i < 400; ++i) s += "\xc3\xa9";
        return s;
    }();
    struct Case {
        json in;
        std::string out;
    };
    const std::vector<Case> cases = {
        {kStore, kStore},
        {"  HTTPS://Store.Example/x  ", "HTTPS://Store.Example/x"},
        {"\n\thttps://store.example/x\r\n", "https://store.example/x"},
        {"http://store.example/x", ""},
        {"ftp://store.example/x", ""},
        {"file:///etc/passwd", ""},
        {"javascript:alert(1)", ""},
        {"https:/store.example", ""},
        {"store.example/https://x", ""},
        {"https://store .example/x", ""},
        {"https://store.example/\"x", ""},
        {"https://store.example/'x", ""},
        {"https://store.example/a\tb", ""},
        {"https://store.example/a\nb", ""},
        {"https://store.example/a\xc2\xa0" "b", ""},  // a no-break space
        {"https://store.example/a\x01" "b", ""},
        {"https://store.example/a\x7f" "b", ""},
        {at_400, at_400},
        {at_400 + "a", ""},
        {wide_400, wide_400},
        {wide_400 + "a", ""},
        {"", ""},
        {"   ", ""},
        {json(5), ""},
        {json(nullptr), ""},
        {json::array({kStore}), ""},
        {json{{"url", kStore}}, ""},
    };
    for (const Case& c : cases) EXPECT_EQ(bd::clean_url(c.in), c.out) << c.in.dump();
}

TEST_F(Discovery, TheOverrideWinsWhenUsableElseTheBuiltInAddress) {
    // The address this build carries is itself one that passes the check
    // (or there is none at all).
    EXPECT_EQ(bd::clean_url(bd::builtin_store_url()), bd::builtin_store_url());
    bd::ScopedBuiltinStoreUrl builtin("https://built.in/page");
    EXPECT_EQ(bd::store_url(config.get()), kStore);
    config->set({"settings", bd::STORE_URL_SETTING}, "  https://own.example/x  ");
    EXPECT_EQ(bd::store_url(config.get()), "https://own.example/x");
    for (const json& bad : {json("http://own.example/x"), json("https://own.example/a b"), json(""), json(7)}) {
        config->set({"settings", bd::STORE_URL_SETTING}, bad);
        EXPECT_EQ(bd::store_url(config.get()), "https://built.in/page") << bad.dump();
    }
    EXPECT_EQ(bd::store_url(nullptr), "https://built.in/page");
    EXPECT_TRUE(bd::store_ready(nullptr));
}

TEST_F(Discovery, WithoutAUsableAddressThereIsNoStorePageAndNothingIsOpened) {
    bd::ScopedBuiltinStoreUrl builtin("https://built.in/with a blank");
    config->set({"settings", bd::STORE_URL_SETTING}, "http://own.example/x");
    EXPECT_EQ(bd::store_url(config.get()), "");
    EXPECT_FALSE(bd::store_ready(config.get()));
    EXPECT_FALSE(bd::store_ready(nullptr));
    EXPECT_EQ(bd::open_store("chrome.exe", config.get(), opener), bd::LAUNCH_NO_URL);
    EXPECT_EQ(bd::open_store("", config.get(), opener, "javascript:alert(1)"), bd::LAUNCH_NO_URL);
    EXPECT_TRUE(os().questions().empty()) << "no browser was looked for";
    EXPECT_TRUE(opened.empty());
}

// ------------------------------------------------------------- browsers

TEST(BrowserDiscoveryNames, LabelsAndWhichBrowsersTakeTheExtension) {
    struct Case {
        const char* name;
        const char* label;
        bool takes;
    };
    const std::vector<Case> cases = {
        {"opera_gx", "Opera GX", true},
        {"CHROME.EXE", "Chrome", true},
        {"  msedge ", "Edge", true},
        {"Brave", "Brave", true},
        {"chromium", "Chromium", true},
        {"iexplore.exe", "Internet Explorer", false},
        {"firefox.exe", "Firefox", false},
        {"librewolf", "LibreWolf", false},
        // The names Linux distributions give the same browsers.
        {"firefox-esr", "Firefox", false},
        {"google-chrome-stable", "Chrome", true},
        {"brave-browser", "Brave", true},
        {"vivaldi-bin", "Vivaldi", true},
        {"microsoft-edge", "Edge", true},
        // Unlisted names: the stem, underscores as blanks, first letter up.
        {"my_cool_browser.exe", "My cool browser", false},
        {"_odd_name_", "Odd name", false},
        {"\xc3\xa9pic_browser", "\xc3\x89pic browser", false},
        {"x", "X", false},
        {"", "", false},
        {"   ", "", false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(bd::label_for(c.name), c.label) << c.name;
        EXPECT_EQ(bd::takes_the_extension(c.name), c.takes) << c.name;
    }
    EXPECT_EQ(bd::CHROMIUM_PROCESSES(),
              (std::vector<std::string>{"chrome.exe", "chromium.exe", "msedge.exe", "opera.exe", "opera_gx.exe",
                                        "brave.exe", "vivaldi.exe", "arc.exe", "whale.exe", "yandex.exe"}));
}

TEST(BrowserDiscoveryNames, EveryLinuxBrowserNameIsOneOfTheKnownBrowsers) {
    const auto& known = browsers::BROWSER_PROCESS_NAMES();
    for (const std::string& name : browsers::LINUX_BROWSER_NAMES()) {
        const std::string process = browsers::browser_process_name(name);
        EXPECT_NE(std::find(known.begin(), known.end(), process), known.end()) << name << " -> " << process;
    }
    for (const auto& b : bd::BROWSER_LABELS())
        EXPECT_NE(std::find(known.begin(), known.end(), b.process), known.end()) << b.process;
    EXPECT_EQ(bd::BROWSER_LABELS().size(), known.size()) << "every browser has a label";
}

TEST_F(Discovery, BrowsersSeenAreBusiestFirstAndOnlyBrowsersOfTwoMinutesOrMore) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const StatsManager::AppSeconds apps = {
        {"Chrome", 7200},     {"code", 50000},       {"librewolf.exe", 119}, {"vivaldi.exe", 3600},
        {"brave.exe", 3600},  {"opera.exe", 200},    {"arc.exe", 300},       {"whale.exe", 150},
        {"yandex.exe", 121},  {"msedge.exe", nan},   {"zen.exe", 120},       {"firefox.exe", -500},
    };
    int asked_days = 0;
    const bd::AppTotals totals = [&](int days) {
        asked_days = days;
        return apps;
    };
    using SB = bd::SeenBrowser;
    EXPECT_EQ(bd::seen_browsers(totals),
              (std::vector<SB>{{"chrome.exe", "Chrome", 7200}, {"brave.exe", "Brave", 3600},
                               {"vivaldi.exe", "Vivaldi", 3600}, {"arc.exe", "Arc", 300},
                               {"opera.exe", "Opera", 200}, {"whale.exe", "Whale", 150}}));
    EXPECT_EQ(asked_days, bd::SEEN_DAYS);
    const auto all = bd::seen_browsers(totals, 7, 20);
    EXPECT_EQ(asked_days, 7);
    ASSERT_EQ(all.size(), 8u);
    EXPECT_EQ(all[6], (SB{"yandex.exe", "Yandex", 121}));
    EXPECT_EQ(all[7], (SB{"zen.exe", "Zen", 120}));
    EXPECT_TRUE(all[0].supported());
    EXPECT_DOUBLE_EQ(all[0].hours(), 2.0);
    EXPECT_TRUE(bd::seen_browsers(totals, 14, 0).empty());
}

TEST_F(Discovery, LinuxNamesOfOneBrowserCountAsThatBrowser) {
    const bd::AppTotals totals = [](int) {
        return StatsManager::AppSeconds{
            {"firefox-esr", 500}, {"chromium", 100}, {"chromium.exe", 100}, {"google-chrome", 130}};
    };
    const auto seen = bd::seen_browsers(totals);
    using SB = bd::SeenBrowser;
    EXPECT_EQ(seen, (std::vector<SB>{{"firefox.exe", "Firefox", 500}, {"chromium.exe", "Chromium", 200},
                                     {"chrome.exe", "Chrome", 130}}));
    EXPECT_FALSE(seen[0].supported());
}

TEST_F(Discovery, UnreadableOrMissingTotalsMeanNoBrowserWasSeen) {
    EXPECT_TRUE(bd::seen_browsers(bd::AppTotals([](int) -> StatsManager::AppSeconds {
                    throw std::runtime_error("stats.json is unreadable");
                })).empty());
    EXPECT_EQ(logs.infos("could not read app totals for the browser picker: stats.json is unreadable"), 1);
    EXPECT_TRUE(bd::seen_browsers(static_cast<const StatsManager*>(nullptr)).empty());
    EXPECT_TRUE(bd::seen_browsers(bd::AppTotals{}).empty());
}

// ---------------------------------------------------------------- launch

TEST_F(Discovery, ANameOutsideTheBrowserSetAsksNothingOfTheSystem) {
    for (const char* name : {"", "  ", "notepad", "code.exe", "chrome.exe.exe", "../chrome", "sh"})
        EXPECT_EQ(bd::resolve_executable(name), "") << name;
    EXPECT_TRUE(os().questions().empty());
}

TEST_F(Discovery, TheFindersAreAskedInOrderOfCertaintyUntilOneAnswers) {
    using Q = std::vector<std::string>;
    // Nothing anywhere: every finder is asked once, in order, and the
    // files each one names are checked.
    os().set_running({{"chrome", "/proc/gone/chrome"}, {"firefox", "/usr/lib/firefox/firefox"}});
    os().set_registered("chrome.exe", {"  \"/reg/google-chrome\"  "});
    os().set_browser_commands({"\"C:\\B\\chrome.exe\" --single-argument %1", "/usr/bin/firefox",
                               "/usr/bin/google-chrome-stable"});
    os().set_usual_places("chrome.exe", {"/opt/a/chrome", "/opt/b/chrome"});
    EXPECT_EQ(bd::resolve_executable("chrome"), "");
    EXPECT_EQ(os().questions(),
              (Q{"running", "is_file:/proc/gone/chrome", "registered:chrome.exe", "is_file:/reg/google-chrome",
                 "commands", "is_file:/usr/bin/google-chrome-stable", "places:chrome.exe", "is_file:/opt/a/chrome",
                 "is_file:/opt/b/chrome"}));
    EXPECT_EQ(os().last_commands(), (Q{"google-chrome-stable", "google-chrome", "chrome"}));

    // Each finder in turn answers, and nothing after it is asked.
    os().add_file("/opt/b/chrome");
    os().clear_questions();
    EXPECT_EQ(bd::resolve_executable("CHROME.exe"), "/opt/b/chrome");
    os().add_file("/usr/bin/google-chrome-stable");
    os().clear_questions();
    EXPECT_EQ(bd::resolve_executable("chrome.exe"), "/usr/bin/google-chrome-stable");
    EXPECT_EQ(os().questions().back(), "is_file:/usr/bin/google-chrome-stable");
    os().add_file("/reg/google-chrome");
    os().clear_questions();
    EXPECT_EQ(bd::resolve_executable("google-chrome"), "/reg/google-chrome");
    EXPECT_EQ(os().questions().back(), "is_file:/reg/google-chrome");
    os().add_file("/proc/gone/chrome");
    os().clear_questions();
    EXPECT_EQ(bd::resolve_executable("chrome.exe"), "/proc/gone/chrome");
    EXPECT_EQ(os().questions(), (Q{"running", "is_file:/proc/gone/chrome"}));
}

TEST_F(Discovery, AFailedProcessListFallsThroughToTheNextFinder) {
    os().fail_running(true);
    os().set_registered("brave.exe", {"", "/opt/brave.com/brave/brave"});
    os().add_file("/opt/brave.com/brave/brave");
    EXPECT_EQ(bd::resolve_executable("brave-browser"), "/opt/brave.com/brave/brave");
    EXPECT_EQ(logs.infos("could not scan for a running browser: the process list cannot be read"), 1);
}

TEST_F(Discovery, AChosenBrowserStartsOnTheStorePageWithNothingElseOnItsCommandLine) {
    os().set_running({{"brave", "/opt/brave.com/brave/brave"}});
    os().add_file("/opt/brave.com/brave/brave");
    EXPECT_EQ(bd::open_store("brave.exe", config.get(), opener), bd::LAUNCH_CHOSEN);
    ASSERT_EQ(os().starts().size(), 1u);
    EXPECT_EQ(os().starts()[0].program, "/opt/brave.com/brave/brave");
    EXPECT_EQ(os().starts()[0].argument, kStore);
    EXPECT_TRUE(opened.empty());
    EXPECT_EQ(logs.infos("opened the extension page in brave"), 1);
    EXPECT_FALSE(logs.mentions("store.example")) << "the address stays out of the log";

    // A usable address handed in goes instead; an unusable one never does.
    EXPECT_EQ(bd::open_store("brave", config.get(), opener, " https://other.example/x "), bd::LAUNCH_CHOSEN);
    EXPECT_EQ(os().starts().back().argument, "https://other.example/x");
    EXPECT_EQ(bd::open_store("brave", config.get(), opener, "--disable-web-security"), bd::LAUNCH_CHOSEN);
    EXPECT_EQ(os().starts().back().argument, kStore);
}

TEST_F(Discovery, WhenTheChosenBrowserCannotStartTheUsualBrowserOpensTheStorePage) {
    os().set_running({{"chrome", "/opt/google/chrome/chrome"}});
    os().add_file("/opt/google/chrome/chrome");
    os().fail_starts(1);
    EXPECT_EQ(bd::open_store("chrome.exe", config.get(), opener), bd::LAUNCH_DEFAULT);
    EXPECT_EQ(opened, std::vector<std::string>{kStore});
    EXPECT_EQ(logs.warnings("could not start a browser for the extension page: the fake refused to start it"), 1);

    // Not found at all: the usual browser, without a start.
    opened.clear();
    EXPECT_EQ(bd::open_store("vivaldi.exe", config.get(), opener), bd::LAUNCH_DEFAULT);
    EXPECT_EQ(opened, std::vector<std::string>{kStore});
    // No browser asked for: nothing is looked up.
    os().clear_questions();
    EXPECT_EQ(bd::open_store("", config.get(), opener), bd::LAUNCH_DEFAULT);
    EXPECT_TRUE(os().questions().empty());
    EXPECT_EQ(os().starts().size(), 0u);
}

TEST_F(Discovery, WhenNoBrowserAtAllCanBeOpenedTheResultSaysSo) {
    opener_works = false;
    EXPECT_EQ(bd::open_store("", config.get(), opener), bd::LAUNCH_FAILED);
    EXPECT_EQ(logs.warnings("could not open the usual browser: the browser did not start"), 1);
    EXPECT_EQ(bd::open_store("firefox.exe", config.get(), {}), bd::LAUNCH_FAILED);
    const bd::UsualBrowserOpener throws = [](const std::string&, std::string*) -> bool {
        throw std::runtime_error("no desktop");
    };
    EXPECT_EQ(bd::open_store("", config.get(), throws), bd::LAUNCH_FAILED);
    EXPECT_EQ(logs.warnings("could not open the usual browser: no desktop"), 1);
}

// ----------------------------------------------------------------- offer

constexpr double kDay1 = 1'765'000'000.0;

TEST_F(Discovery, BlindMomentsWithin900SecondsCountOnce) {
    EXPECT_TRUE(bd::note_blind(*config, kDay1, "2025-12-06"));
    EXPECT_FALSE(bd::note_blind(*config, kDay1 + 899, "2025-12-06"));
    EXPECT_FALSE(bd::note_blind(*config, kDay1 - 5000, "2025-12-06")) << "a clock set back counts nothing";
    EXPECT_TRUE(bd::note_blind(*config, kDay1 + 900, "2025-12-06"));
    EXPECT_EQ(bd::blind_count(*config), 2);
    EXPECT_EQ(bd::blind_days(*config), 1);
    EXPECT_EQ(ledger(), json({{"blind_count", 2}, {"blind_days", {"2025-12-06"}}, {"last_blind_at", kDay1 + 900}}));
}

TEST_F(Discovery, FiveMomentsOnOneDayAreNotReadyASixthOnASecondDayIs) {
    blind(5, kDay1, "2025-12-06");
    EXPECT_EQ(bd::blind_count(*config), 5);
    EXPECT_FALSE(bd::ready_to_offer(*config));
    EXPECT_EQ(bd::why_not(*config, registry), "That has only happened on 1 day so far, and I wait for 2.");
    blind(1, kDay1 + 86400, "2025-12-07");
    EXPECT_TRUE(bd::ready_to_offer(*config));
    EXPECT_TRUE(bd::may_offer_now(*config, registry));

    // Two days alone are not enough either.
    bd::reset_offer(*config);
    EXPECT_EQ(ledger(), nullptr);
    blind(2, kDay1, "2025-12-06");
    blind(2, kDay1 + 86400, "2025-12-07");
    EXPECT_FALSE(bd::ready_to_offer(*config));
}

TEST_F(Discovery, OnlyTheLastEightDaysAreKept) {
    for (int d = 0; d < 10; ++d) blind(1, kDay1 + 86400.0 * d, "2025-12-" + std::to_string(10 + d));
    EXPECT_EQ(bd::blind_count(*config), 10);
    EXPECT_EQ(bd::blind_days(*config), 8);
    EXPECT_EQ(ledger()["blind_days"], json({"2025-12-12", "2025-12-13", "2025-12-14", "2025-12-15", "2025-12-16",
                                            "2025-12-17", "2025-12-18", "2025-12-19"}));
}

TEST_F(Discovery, AttemptsCountDaysAndTheFifthSpendsTheLedgerForGood) {
    EXPECT_FALSE(bd::attempted_today(*config, "2025-12-06"));
    EXPECT_EQ(bd::note_attempt(*config, "2025-12-06"), 1);
    EXPECT_EQ(bd::note_attempt(*config, "2025-12-06"), 1);
    EXPECT_TRUE(bd::attempted_today(*config, "2025-12-06"));
    EXPECT_FALSE(bd::attempted_today(*config, "2025-12-07"));
    blind(5, kDay1, "2025-12-06");
    blind(1, kDay1 + 86400, "2025-12-07");
    for (int d = 7; d <= 10; ++d) {
        EXPECT_FALSE(bd::spent(*config));
        EXPECT_EQ(bd::note_attempt(*config, "2025-12-" + std::to_string(d)), d - 5);
    }
    EXPECT_EQ(bd::attempts(*config), 5);
    EXPECT_TRUE(bd::out_of_attempts(*config));
    EXPECT_TRUE(bd::spent(*config));
    EXPECT_FALSE(bd::ready_to_offer(*config));
    for (int i = 1; i <= 3; ++i) EXPECT_FALSE(bd::note_blind(*config, kDay1 + 864000.0 * i, "2026-01-0" + std::to_string(i)));
    EXPECT_EQ(bd::blind_count(*config), 6);
}

TEST_F(Discovery, OfferedOrDismissedSpendsTheLedgerAndADismissalMarksItOffered) {
    clock.set(kDay1 + 42);
    bd::dismiss(*config);
    EXPECT_TRUE(bd::dismissed(*config));
    EXPECT_TRUE(bd::offered(*config));
    EXPECT_EQ(ledger()["offered_at"], kDay1 + 42);
    EXPECT_FALSE(bd::note_blind(*config, kDay1 + 5000, "2025-12-06"));
    EXPECT_EQ(bd::blind_count(*config), 0);

    bd::reset_offer(*config);
    bd::mark_offered(*config, kDay1 + 7);
    EXPECT_TRUE(bd::offered(*config));
    EXPECT_FALSE(bd::dismissed(*config));
    clock.set(kDay1 + 900);
    bd::dismiss(*config);
    EXPECT_EQ(ledger()["offered_at"], kDay1 + 7) << "the moment it was shown stays";
    EXPECT_FALSE(bd::note_blind(*config, kDay1 + 5000, "2025-12-06"));
}

TEST_F(Discovery, AnUnreadableLedgerReadsAsEmptyAndIsReplacedWhole) {
    config->set({"state", bd::OFFER_KEY}, "not a ledger");
    EXPECT_EQ(bd::blind_count(*config), 0);
    EXPECT_FALSE(bd::spent(*config));
    EXPECT_TRUE(bd::note_blind(*config, kDay1, "2025-12-06"));
    EXPECT_EQ(bd::blind_count(*config), 1);

    config->set({"state", bd::OFFER_KEY},
                json{{"blind_count", "7"}, {"blind_days", {"2025-12-01", 3, nullptr, "2025-12-02"}},
                     {"offered_at", "yes"}, {"dismissed", 0}, {"attempts", true}, {"last_blind_at", "long ago"}});
    EXPECT_EQ(bd::blind_count(*config), 0);
    EXPECT_EQ(bd::blind_days(*config), 2);
    EXPECT_FALSE(bd::offered(*config));
    EXPECT_FALSE(bd::dismissed(*config));
    EXPECT_EQ(bd::attempts(*config), 0);
    EXPECT_TRUE(bd::note_blind(*config, kDay1, "2025-12-06"));
    EXPECT_EQ(ledger()["blind_days"], json({"2025-12-01", "2025-12-02", "2025-12-06"}));
}

TEST_F(Discovery, AClaimedBrowserIsConnectedAnUnusedSlotIsNotAndAnUnreadableRegistryCountsAsConnected) {
    // The agent area's own registry, as the program makes it.
    registry = agent::make_browser_services(nullptr).get_registry;
    auto slot = reg->connect_browser();
    remember(slot.token);
    EXPECT_FALSE(bd::a_browser_is_connected(*config, registry)) << "a code no browser has used yet";
    ASSERT_TRUE(reg->claim_browser(slot.client.id, "install-aaaa", "Google Chrome"));
    EXPECT_TRUE(bd::a_browser_is_connected(*config, registry));

    registry_of({browser(false), browser(false)});
    EXPECT_FALSE(bd::a_browser_is_connected(*config, registry));
    registry_of({}, true);
    EXPECT_TRUE(bd::a_browser_is_connected(*config, registry));
    EXPECT_EQ(logs.warnings("could not check for a connected browser: the registry cannot be read"), 1);
    registry = [](ConfigManager&) { return std::shared_ptr<orvane::LocalClientRegistry>(); };
    EXPECT_TRUE(bd::a_browser_is_connected(*config, registry));
    EXPECT_TRUE(bd::a_browser_is_connected(*config, RegistryReader())) << "no registry at all";
}

TEST_F(Discovery, AWaitingPairingRequestOrAnUnreadableDeskHoldsTheOfferBack) {
    registry_of({});
    blind(5, kDay1, "2025-12-06");
    blind(1, kDay1 + 86400, "2025-12-07");
    EXPECT_FALSE(bd::pairing_is_pending({}));
    EXPECT_FALSE(bd::pairing_is_pending(nullptr));
    EXPECT_TRUE(bd::may_offer_now(*config, registry));

    auto desk = std::make_shared<agent::PairingDesk>(*config, agent::get_registry(*config));
    EXPECT_FALSE(bd::pairing_is_pending(desk));
    EXPECT_FALSE(bd::pairing_is_pending(desk.get()));
    EXPECT_TRUE(bd::may_offer_now(*config, registry, desk));

    EXPECT_TRUE(bd::pairing_is_pending(bd::PairingProbe([] { return true; })));
    EXPECT_FALSE(bd::may_offer_now(*config, registry, bd::PairingProbe([] { return true; })));
    const bd::PairingProbe broken([]() -> bool { throw std::runtime_error("desk gone"); });
    EXPECT_TRUE(bd::pairing_is_pending(broken));
    EXPECT_FALSE(bd::may_offer_now(*config, registry, broken));
    EXPECT_GE(logs.warnings("could not check the pairing desk: desk gone"), 1);
}

TEST_F(Discovery, WhyNotNamesTheFirstThingThatHoldsTheOfferBack) {
    const bd::PairingProbe waiting([] { return true; });
    struct Case {
        std::string what;
        std::function<void(Discovery&)> setup;
        bd::PairingProbe desk;
        std::string sentence;
    };
    const std::vector<Case> cases = {
        {"no store page",
         [](Discovery& t) { t.config->set({"settings", bd::STORE_URL_SETTING}, ""); },
         {},
         "There is no store page yet, so there is nowhere to send anybody."},
        {"dismissed (and so offered)", [](Discovery& t) { bd::dismiss(*t.config); }, waiting,
         "It was turned down once, so it will never be offered again."},
        {"offered", [](Discovery& t) { bd::mark_offered(*t.config, kDay1); }, waiting,
         "It has already been offered once, which is the only time."},
        {"out of attempts",
         [](Discovery& t) {
             for (int d = 1; d <= 5; ++d) bd::note_attempt(*t.config, "2025-12-0" + std::to_string(d));
         },
         waiting, "The moment came 5 times and something was always in the way, so I have stopped trying."},
        {"connected", [](Discovery& t) { t.registry_of({browser(true)}); }, waiting,
         "A browser is already connected, so there is nothing to offer."},
        {"pairing", [](Discovery&) {}, waiting,
         "A browser is asking to connect right now, so I am staying out of the way."},
        {"three moments", [](Discovery& t) { t.blind(3, kDay1, "2025-12-06"); }, {},
         "I have only been blind 3 times so far, and I wait for 5."},
        {"one day", [](Discovery& t) { t.blind(5, kDay1, "2025-12-06"); }, {},
         "That has only happened on 1 day so far, and I wait for 2."},
        {"ready",
         [](Discovery& t) {
             t.blind(4, kDay1, "2025-12-06");
             t.blind(1, kDay1 + 86400, "2025-12-07");
         },
         {}, "Nothing. The next blind moment offers it."},
    };
    for (const Case& c : cases) {
        bd::reset_offer(*config);
        config->set({"settings", bd::STORE_URL_SETTING}, kStore);
        registry_of({browser(false)});
        {
            bd::ScopedBuiltinStoreUrl no_builtin("");
            c.setup(*this);
            EXPECT_EQ(bd::why_not(*config, registry, c.desk), c.sentence) << c.what;
            EXPECT_EQ(bd::may_offer_now(*config, registry, c.desk), c.what == "ready") << c.what;
        }
    }
}

TEST_F(Discovery, TheDeveloperRecordHasEveryReading) {
    registry_of({browser(false)});
    blind(5, kDay1, "2025-12-06");
    blind(1, kDay1 + 86400, "2025-12-07");
    bd::note_attempt(*config, "2025-12-07");
    EXPECT_EQ(bd::offer_state(*config, registry),
              json({{"store_ready", true}, {"store_url", kStore}, {"blind_count", 6}, {"blind_days", 2},
                    {"needs_count", 5}, {"needs_days", 2}, {"offered", false}, {"dismissed", false},
                    {"attempts", 1}, {"max_attempts", 5}, {"connected", false}, {"pairing_pending", false},
                    {"would_offer", true}}));
    const json waiting = bd::offer_state(*config, registry, bd::PairingProbe([] { return true; }));
    EXPECT_EQ(waiting["pairing_pending"], true);
    EXPECT_EQ(waiting["would_offer"], false);
    registry_of({browser(true)});
    bd::dismiss(*config);
    const json after = bd::offer_state(*config, registry);
    EXPECT_EQ(after["connected"], true);
    EXPECT_EQ(after["offered"], true);
    EXPECT_EQ(after["dismissed"], true);
    EXPECT_EQ(after["would_offer"], false);
}

TEST_F(Discovery, TheInstalledLedgerCountsOnTheProgramsClock) {
    const std::shared_ptr<BrowserDiscoveryLedger> l = agent::make_browser_services(nullptr).ledger;
    clock.set_local(QDateTime(QDate(2026, 3, 2), QTime(9, 0)));
    for (int i = 0; i < 5; ++i) {
        EXPECT_TRUE(l->note_blind(*config)) << i;
        EXPECT_FALSE(l->note_blind(*config)) << "the same moment";
        clock.advance(1000);
    }
    EXPECT_EQ(ledger()["blind_days"], json({"2026-03-02"}));
    EXPECT_FALSE(l->ready_to_offer(*config));
    clock.set_local(QDateTime(QDate(2026, 3, 3), QTime(0, 30)));
    EXPECT_TRUE(l->note_blind(*config));
    EXPECT_TRUE(l->ready_to_offer(*config));
    EXPECT_FALSE(l->a_browser_is_connected(*config));
    EXPECT_FALSE(l->attempted_today(*config));
    EXPECT_EQ(l->note_attempt(*config), 1);
    EXPECT_TRUE(l->attempted_today(*config));
    EXPECT_EQ(ledger()["last_attempt_day"], "2026-03-03");
    clock.advance(86400);
    EXPECT_FALSE(l->attempted_today(*config));
}

// Every change is one read-change-write under the configuration's lock:
// the monitor thread counting while the GUI thread marks and dismisses
// never loses what the other wrote.
TEST_F(Discovery, TheMonitorAndTheInterfaceNeverLoseEachOthersStamps) {
    constexpr int kRounds = 200;
    for (int round = 0; round < kRounds; ++round) {
        bd::reset_offer(*config);
        const double shown = kDay1 + round;
        const std::string day = "2026-01-" + std::to_string(10 + round % 20);
        std::latch go(2);
        bool counted = false;
        std::thread monitor([&] {
            go.arrive_and_wait();
            counted = bd::note_blind(*config, kDay1 + 1000.0 * round, day);
            bd::note_attempt(*config, day);
        });
        std::thread gui([&] {
            go.arrive_and_wait();
            bd::mark_offered(*config, shown);
            bd::dismiss(*config);
        });
        monitor.join();
        gui.join();
        const json l = ledger();
        ASSERT_EQ(l.value("offered_at", 0.0), shown) << round;
        ASSERT_EQ(l.value("dismissed", false), true) << round;
        ASSERT_EQ(l.value("attempts", 0), 1) << round;
        ASSERT_EQ(l.value("last_attempt_day", ""), day) << round;
        ASSERT_EQ(l.value("blind_count", 0), counted ? 1 : 0) << round;
        if (counted) {
            ASSERT_EQ(l.value("last_blind_at", 0.0), kDay1 + 1000.0 * round) << round;
        }
    }
}

}  // namespace
}  // namespace orvane::test
