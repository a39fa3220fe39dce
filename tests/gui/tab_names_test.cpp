// Where page names land: the pure tab_names rules, and the window's
// switch and reopen against the Settings seam.
#include <QApplication>

#include "core/config_manager.h"
#include "core/defaults.h"
#include "core/settings.h"
#include "fakes/frame_parts.h"
#include "fakes/program_ports.h"
#include "fakes/test_util.h"
#include "fakes/placeholder_pages.h"
#include "gui/window/dashboard/dashboard.h"
#include "gui/window/dashboard/tab_names.h"
#include "gui/window/sidebar/sidebar_shell.h"

using namespace orvane;
using namespace orvane::gui::dashboard;
namespace tn = orvane::gui::dashboard::tab_names;

namespace {

const QStringList kPresent = {"Today", "Calendar",  "About me", "Apps && Sites", "Companion", "Brain Dump",
                              "Notes", "Learning", "Clock",    "Settings",      "Account"};

}  // namespace

TEST(TabNames, ResolveLegacyAndSavedTab) {
    struct Case {
        const char* what;
        std::function<tn::Target()> run;
        tn::Target want;
    };
    const auto saved = [](const char* state) { return [state] { return tn::saved_tab(json::parse(state), kPresent); }; };
    const auto resolved = [](const char* name, bool with_present = true) {
        return [name, with_present] {
            return tn::resolve(QString::fromUtf8(name), with_present ? std::optional(kPresent) : std::nullopt);
        };
    };
    const Case cases[] = {
        // resolve
        {"empty name", resolved("   "), {}},
        {"a present page", resolved("Notes"), {"Notes", ""}},
        {"blanks folded", resolved("  Brain \t  Dump "), {"Brain Dump", ""}},
        {"renamed", resolved("My Goals"), {"About me", ""}},
        {"removed to a category", resolved("Insights"), {"Settings", "history"}},
        {"removed to a page", resolved("Roadmap"), {"Calendar", ""}},
        {"Rhythm", resolved("Rhythm"), {"Calendar", ""}},
        {"unknown comes back unchanged", resolved("Galaxy"), {"Galaxy", ""}},
        {"one ampersand is no page name", resolved("Apps & Sites"), {"Apps & Sites", ""}},
        {"without present labels", resolved("History", false), {"Settings", "history"}},
        // saved_tab with a saved name
        {"last_tab Insights", saved(R"({"last_tab": "Insights"})"), {"Settings", "history"}},
        {"Settings with its category", saved(R"({"last_tab": "Settings", "last_tab_category": " data "})"),
         {"Settings", "data"}},
        {"My Goals", saved(R"({"last_tab": "My Goals"})"), {"About me", ""}},
        {"extra blanks", saved(R"({"last_tab": "  Brain   Dump "})"), {"Brain Dump", ""}},
        {"the name wins over the place", saved(R"({"last_tab": "Notes", "last_tab_index": 1})"), {"Notes", ""}},
        {"a saved nobody", saved(R"({"last_tab": "Galaxy"})"), {"Galaxy", ""}},
        // saved_tab from the old place
        {"place 1 Roadmap", saved(R"({"last_tab_index": 1})"), {"Calendar", ""}},
        {"place 2 My Goals", saved(R"({"last_tab_index": 2})"), {"About me", ""}},
        {"place 9 Insights", saved(R"({"last_tab_index": 9})"), {"Settings", "history"}},
        {"place 10 Settings", saved(R"({"last_tab_index": 10, "last_tab_category": "data"})"), {"Settings", ""}},
        {"place as text", saved(R"({"last_tab_index": "7"})"), {"Learning", ""}},
        {"place with a fraction", saved(R"({"last_tab_index": 5.9})"), {"Brain Dump", ""}},
        {"place 12", saved(R"({"last_tab_index": 12})"), {}},
        {"place -1", saved(R"({"last_tab_index": -1})"), {}},
        {"place a word", saved(R"({"last_tab_index": "two"})"), {}},
        {"empty last_tab falls to the place", saved(R"({"last_tab": "  ", "last_tab_index": 0})"), {"Today", ""}},
        {"state not a map", saved(R"([1, 2])"), {}},
        {"null state", saved("null"), {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const tn::Target got = c.run();
        EXPECT_EQ(got.page, c.want.page);
        EXPECT_EQ(got.category, c.want.category);
    }

    // A page named like a removed one that exists again takes the name.
    QStringList with_history = kPresent;
    with_history << "History";
    EXPECT_EQ(tn::resolve("History", with_history), (tn::Target{"History", ""}));

    EXPECT_EQ(tn::legacy_label(json(12)), QString());
    EXPECT_EQ(tn::legacy_label(json(-1)), QString());
    EXPECT_EQ(tn::legacy_label(json("word")), QString());
    EXPECT_EQ(tn::legacy_label(json(3)), QStringLiteral("Apps && Sites"));
    EXPECT_EQ(tn::legacy_label(json(nullptr)), QString());

    EXPECT_EQ(tn::current_names({"My Goals", "Today", "About me", "Insights"}),
              (QStringList{"About me", "Today", "Insights"}));
    EXPECT_EQ(tn::current_names({" My  Goals ", "Today", "Today"}), (QStringList{"About me", "Today"}));
}

namespace {

// The window with its own Settings page, which shows "companion" until a
// category is opened.
struct Window {
    test::TempDir dir;
    ConfigManager config{dir.file("config.json"), default_config()};
    std::unique_ptr<Dashboard> make() {
        return std::make_unique<Dashboard>(orvane::test::program_ports(), orvane::test::bare_frame(), &config, false, WindowStores{}, orvane::test::placeholder_pages());
    }
};

// The Settings category a switch or a reopen opened ("" for none).
QString opened(const Dashboard& w) {
    const QString category = w.settings_active_category();
    return category == QStringLiteral("companion") ? QString() : category;
}

}  // namespace

TEST(TabNames, SwitchToTabAndReopenOpenTheSettingsCategory) {
    struct Switch {
        const char* label;
        bool answer;
        int index;
        const char* category;  // the Settings category opened, "" for none
    };
    const Switch switches[] = {
        {"History", true, 9, "history"},
        {"Apps && Sites", true, 3, ""},
        {"Apps & Sites", false, 0, ""},
        {"My Goals", true, 2, ""},
        {" Brain  Dump ", true, 5, ""},
        {"Galaxy", false, 0, ""},
        {"", false, 0, ""},
    };
    for (const auto& c : switches) {
        SCOPED_TRACE(c.label);
        Window win;
        auto w = win.make();
        EXPECT_EQ(w->switch_to_tab(QString::fromUtf8(c.label)), c.answer);
        EXPECT_EQ(w->tabs()->currentIndex(), c.index);
        EXPECT_EQ(opened(*w), QString::fromUtf8(c.category));
    }

    struct Reopen {
        const char* what;
        json state;  // written before the window is built
        bool reopen;
        int index;
        const char* category;
    };
    const Reopen reopens[] = {
        {"Insights reopens Settings on history", {{"last_tab", "Insights"}}, true, 9, "history"},
        {"Settings on data", {{"last_tab", "Settings"}, {"last_tab_category", "data"}}, true, 9, "data"},
        {"old place 1", {{"last_tab_index", 1}}, true, 1, ""},
        {"old place 12", {{"last_tab_index", 12}}, true, 0, ""},
        {"reopen off keeps Today", {{"last_tab", "Notes"}}, false, 0, ""},
        {"nothing saved", json::object(), true, 0, ""},
    };
    for (const auto& c : reopens) {
        SCOPED_TRACE(c.what);
        Window win;
        win.config.update([&](json& tree) {
            for (const auto& [k, v] : c.state.items()) tree["state"][k] = v;
        });
        settings::reopen_last_tab.set(win.config, c.reopen);
        auto w = win.make();
        EXPECT_EQ(w->tabs()->currentIndex(), c.index);
        EXPECT_EQ(opened(*w), QString::fromUtf8(c.category));
    }
}

TEST(TabNames, CloseSavesThePageByNameEvenWithReopenOff) {
    Window win;
    settings::reopen_last_tab.set(win.config, false);
    win.config.update([](json& tree) { tree["state"]["last_tab_index"] = 4; });
    {
        auto w = win.make();
        EXPECT_EQ(w->tabs()->currentIndex(), 0);
        w->show();
        ASSERT_TRUE(w->switch_to_tab("Brain Dump"));
        w->close();
        EXPECT_EQ(settings::last_tab.get(win.config), json("Brain Dump"));
        EXPECT_EQ(settings::last_tab_category.get(win.config), json(""));
        w->show();
        ASSERT_TRUE(w->switch_to_tab("Insights"));  // Settings on its history category
        w->close();
    }
    EXPECT_EQ(settings::last_tab.get(win.config), json("Settings"));
    EXPECT_EQ(settings::last_tab_category.get(win.config), json("history"));
    EXPECT_EQ(settings::last_tab_index.get(win.config), json(4));  // read, never written

    settings::reopen_last_tab.set(win.config, true);
    auto again = win.make();
    EXPECT_EQ(again->tabs()->currentIndex(), 9);
    EXPECT_EQ(opened(*again), QStringLiteral("history"));
    EXPECT_EQ(again->tab_labels().size(), 11);
    EXPECT_EQ(again->tab_labels()[3], QStringLiteral("Apps && Sites"));
}
