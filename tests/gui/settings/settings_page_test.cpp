// The Settings page frame, offscreen, over stub sections: the search, the
// rail and its drop-down list, opening a category, the Saved pill and its
// disk warning, the list builders, live apply, and controls that follow
// the configuration; then the page as the main window holds it.
#include <QAbstractButton>
#include <QComboBox>
#include <QElapsedTimer>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QSignalSpy>
#include <QSpinBox>
#include <QTest>
#include <QToolButton>
#include <QVBoxLayout>
#include <filesystem>
#include <stdexcept>
#include <sys/stat.h>
#include <thread>

#include "core/config_events.h"
#include "core/config_manager.h"
#include "core/defaults.h"
#include "core/settings.h"
#include "core/slot_census.h"
#include "fakes/frame_parts.h"
#include "fakes/program_ports.h"
#include "fakes/log_watch.h"
#include "fakes/settings_services.h"
#include "fakes/test_util.h"
#include "fakes/placeholder_pages.h"
#include "gui/window/dashboard/dashboard.h"
#include "gui/preferences/settings/settings_page.h"
#include "gui/window/sidebar/sidebar_shell.h"
#include "gui/toolkit/surfaces/collapsible.h"

using namespace orvane;
using namespace orvane::gui::settings_page;
namespace st = orvane::settings;
namespace surf = orvane::gui::surfaces;

namespace {

// A stub section: a header, a few lines, and what a test adds to it.
surf::CollapsibleSection* settings_page_stub(QWidget* parent, const QString& title, const QStringList& lines,
                                             bool expanded = false) {
    auto* s = new surf::CollapsibleSection(title, parent,
                                           surf::CollapsibleOptions{.expanded = expanded, .duration_ms = 0});
    for (const auto& line : lines) s->addWidget(new QLabel(line));
    return s;
}

// A page over stub sections in four categories, with recorded services.
struct SettingsPageRig {
    test::TempDir dir;
    ConfigManager config{dir.file("config.json"), default_config()};
    QStringList switched;        // labels asked of the shell
    QStringList themes;          // themes applied
    int accents = 0, motions = 0, swatches = 0, notes = 0;
    bool sync_fails = true;
    QPointer<QComboBox> interval;   // bound to check_interval_seconds
    QPointer<QLineEdit> accent;     // bound to ui_accent
    std::unique_ptr<SettingsPage> page;
    QWidget* root = nullptr;

    explicit SettingsPageRig(bool build = true) {
        SettingsServices s = orvane::test::settings_services(config);
        s.core.is_dev_mode = [] { return false; };
        s.shell.switch_to_tab = [this](const QString& label) {
            switched << label;
            return true;
        };
        s.shell.apply_theme = [this](const QString& t) { themes << t; };
        s.foundation.apply_accents = [this] { ++accents; };
        s.foundation.apply_motion = [this] { ++motions; };
        s.hooks.refresh_accent_swatches = [this] { ++swatches; };
        s.hooks.poll_notes = [this] { ++notes; };
        s.sync.build_sync_section = [this](const QString&, QWidget* p) -> surf::CollapsibleSection* {
            if (sync_fails) throw std::runtime_error("no sync in this build");
            return settings_page_stub(p, QStringLiteral("SYNC ACROSS DEVICES"), {});
        };
        s.sections[QStringLiteral("NUDGES & BLOCKING")] = [this](SettingsPage& pg, QWidget* p) {
            auto* sec = settings_page_stub(p, QStringLiteral("NUDGES & BLOCKING"), {QStringLiteral("Check every")});
            interval = minutes_combo({5, 10, 30, 60}, QVariant(), QStringLiteral(" s"));
            sec->addWidget(interval);
            pg.bind(st::check_interval_seconds, interval.data());
            // A section inside a section is searched with its host, never alone.
            sec->addWidget(settings_page_stub(nullptr, QStringLiteral("MORE NUDGE OPTIONS"), {}));
            return sec;
        };
        s.sections[QStringLiteral("SOUNDS")] = [](SettingsPage&, QWidget* p) {
            return settings_page_stub(p, QStringLiteral("SOUNDS"), {QStringLiteral("Play a chime")});
        };
        s.sections[QStringLiteral("SELF-CARE")] = [](SettingsPage&, QWidget* p) {
            auto* sec = settings_page_stub(p, QStringLiteral("SELF-CARE"), {QStringLiteral("Stretch breaks")});
            sec->body()->setToolTip(QStringLiteral("Gentle nudges to move"));
            return sec;
        };
        s.sections[QStringLiteral("APPEARANCE & COMPANION")] = [this](SettingsPage& pg, QWidget* p) {
            auto* sec = settings_page_stub(p, QStringLiteral("APPEARANCE & COMPANION"), {QStringLiteral("Accent")});
            accent = new QLineEdit;
            sec->addWidget(accent);
            pg.bind(st::ui_accent, accent.data());
            return sec;
        };
        s.sections[QStringLiteral("PRIVACY")] = [](SettingsPage&, QWidget* p) {
            auto* sec = settings_page_stub(p, QStringLiteral("PRIVACY"), {});
            auto* hidden = new QLabel(QStringLiteral("Nudges you dismissed"));
            sec->addWidget(hidden);
            hidden->hide();
            for (int i = 0; i < 40; ++i) sec->addWidget(new QLabel(QStringLiteral("Line %1").arg(i)));
            return sec;
        };
        s.sections[QStringLiteral("HISTORY")] = [](SettingsPage&, QWidget* p) {
            return settings_page_stub(p, QStringLiteral("HISTORY"), {QStringLiteral("Past days")}, true);
        };
        page = std::make_unique<SettingsPage>(std::move(s));
        if (build) {
            root = page->make_settings_tab();
            root->resize(1280, 800);
            root->show();
            QTest::qWait(20);
        }
    }
    ~SettingsPageRig() {
        delete root;
    }

    surf::CollapsibleSection* section(const QString& title) const {
        for (const auto& e : page->settings_sections)
            if (e.section && e.section->header()->text().trimmed().replace("&&", "&") == title) return e.section;
        return nullptr;
    }
    QStringList shown_sections() const {
        QStringList out;
        for (const auto& e : page->settings_sections)
            if (e.section && !e.section->isHidden()) out << e.section->header()->text().trimmed().replace("&&", "&");
        out.sort();
        return out;
    }
    QStringList shown_headings() const {
        QStringList out;
        for (const auto& [cat, h] : page->settings_group_headers)
            if (h && !h->isHidden()) out << cat;
        out.sort();
        return out;
    }
    void search(const QString& q) { page->settings_search->setText(q); }
};

}  // namespace

// ------------------------------------------------------------- the frame

TEST(SettingsPageFrame, BuildsFromTheTableInRegistrationOrderAndLogsGuardedFailures) {
    test::LogWatch log;
    SettingsPageRig rig;
    auto& p = *rig.page;
    EXPECT_EQ(section_rows().size(), 26u);
    ASSERT_EQ(settings_categories().size(), 7u);
    EXPECT_EQ(settings_rail_folds_under(), 954);
    // Only the rows with a builder gave a section; the nested one is not indexed.
    EXPECT_EQ(p.settings_sections.size(), 6u);
    EXPECT_EQ(p.settings_cat_sections["companion"].size(), 2u);
    EXPECT_EQ(p.settings_cat_sections["companion"][0]->header()->text().trimmed(), "NUDGES && BLOCKING");
    EXPECT_EQ(p.settings_cat_sections["companion"][1]->header()->text().trimmed(), "SOUNDS");
    // The failed guarded row logs its line; a category without sections has no heading but keeps its rail item.
    EXPECT_FALSE(log.line_with("sync settings section skipped: no sync in this build").empty());
    EXPECT_EQ(p.settings_group_headers.count("advanced"), 0u);
    EXPECT_EQ(p.settings_group_headers.count("account"), 0u);
    EXPECT_EQ(p.settings_rail->count(), 7);
    EXPECT_EQ(p.settings_rail->item(6)->text(), "About & advanced");
    // At start: Companion, its heading alone, sections collapsed.
    EXPECT_EQ(p.settings_active_cat, "companion");
    EXPECT_EQ(p.settings_rail->currentRow(), 0);
    EXPECT_EQ(rig.shown_sections(), QStringList({"NUDGES & BLOCKING", "SOUNDS"}));
    EXPECT_EQ(rig.shown_headings(), QStringList({"companion"}));
    EXPECT_FALSE(rig.section("NUDGES & BLOCKING")->is_expanded());
    EXPECT_EQ(p.settings_search->placeholderText(), QString::fromUtf8("Search all settings\u2026"));
    EXPECT_EQ(p.reg_setting(nullptr, "companion"), nullptr);
}

TEST(SettingsPageFrame, GuardedRowsStandWhenTheyBuildAndDeveloperNeedsItsMode) {
    SettingsPageRig rig(false);
    rig.sync_fails = false;
    rig.root = rig.page->make_settings_tab();
    EXPECT_EQ(rig.page->settings_cat_sections["advanced"].size(), 1u);
    EXPECT_EQ(rig.page->make_settings_tab(), rig.root);
}

TEST(SettingsPageFrame, RefusesServicesWithoutOneItAlwaysUses) {
    test::TempDir dir;
    ConfigManager config{dir.file("config.json"), default_config()};
    const std::vector<std::pair<const char*, std::function<void(SettingsServices&)>>> cases = {
        {"config", [](SettingsServices& s) { s.core.config = nullptr; }},
        {"is_dev_mode", [](SettingsServices& s) { s.core.is_dev_mode = nullptr; }},
        {"apply_accents", [](SettingsServices& s) { s.foundation.apply_accents = nullptr; }},
        {"apply_motion", [](SettingsServices& s) { s.foundation.apply_motion = nullptr; }},
        {"switch_to_tab", [](SettingsServices& s) { s.shell.switch_to_tab = nullptr; }},
        {"apply_theme", [](SettingsServices& s) { s.shell.apply_theme = nullptr; }},
        {"run_on_main", [](SettingsServices& s) { s.shell.run_on_main = nullptr; }},
        {"poll_notes", [](SettingsServices& s) { s.hooks.poll_notes = nullptr; }},
        {"setting_conflict_slot", [](SettingsServices& s) { s.hooks.setting_conflict_slot = nullptr; }},
        {"register_setting_target", [](SettingsServices& s) { s.hooks.register_setting_target = nullptr; }},
        {"refresh_accent_swatches", [](SettingsServices& s) { s.hooks.refresh_accent_swatches = nullptr; }},
    };
    for (const auto& [slot, clear] : cases) {
        SCOPED_TRACE(slot);
        SettingsServices s = orvane::test::settings_services(config);
        clear(s);
        EXPECT_THROW(SettingsPage page(std::move(s)), std::invalid_argument);
    }
    // Without sync's driver or developer mode's grid the page builds, with
    // no sync section, and reflows with nobody to tell.
    SettingsPage page(orvane::test::settings_services(config));
    QWidget* root = page.make_settings_tab();
    root->resize(1200, 800);
    page.reflow_settings_nav();
    EXPECT_TRUE(page.settings_cat_sections["advanced"].empty());
    delete root;
}

TEST(SettingsPageSearch, QueryTable) {
    SettingsPageRig rig;
    auto& p = *rig.page;
    const int combo_before = p.settings_cat_combo->currentIndex();

    // "nudges": every match in every category, expanded, with only their headings.
    rig.search("nudges");
    EXPECT_EQ(rig.shown_sections(), QStringList({"NUDGES & BLOCKING", "PRIVACY", "SELF-CARE"}));
    for (const char* t : {"NUDGES & BLOCKING", "SELF-CARE", "PRIVACY"}) EXPECT_TRUE(rig.section(t)->is_expanded()) << t;
    EXPECT_EQ(rig.shown_headings(), QStringList({"companion", "data", "focus"}));
    EXPECT_EQ(p.settings_rail->currentRow(), -1);
    EXPECT_TRUE(p.settings_rail->selectedItems().isEmpty());
    EXPECT_EQ(p.settings_cat_combo->currentIndex(), combo_before);

    struct Case {
        const char* query;
        QStringList sections;
        QStringList headings;
    };
    const Case cases[] = {
        {"   ", {"NUDGES & BLOCKING", "SOUNDS"}, {"companion"}},  // blanks only: the category
        {"zzzz", {}, {}},                                        // no match: an empty page
        {"nudges & blocking", {"NUDGES & BLOCKING"}, {"companion"}},
        {"PAST DAYS", {"HISTORY"}, {"history"}},                 // case does not matter
        {"check every", {"NUDGES & BLOCKING"}, {"companion"}},
    };
    for (const auto& c : cases) {
        rig.search(c.query);
        EXPECT_EQ(rig.shown_sections(), c.sections) << c.query;
        EXPECT_EQ(rig.shown_headings(), c.headings) << c.query;
    }
    // No match says nothing: no label of the column is on show.
    rig.search("zzzz");
    for (auto* label : p.settings_column->findChildren<QLabel*>()) EXPECT_FALSE(label->isVisible()) << label->text().toStdString();
}

TEST(SettingsPageSearch, ClearingReturnsToTheCategoryWithSectionsAtTheirDefault) {
    SettingsPageRig rig;
    auto& p = *rig.page;
    p.settings_rail->setCurrentRow(3);  // History
    auto* history = rig.section("HISTORY");
    ASSERT_TRUE(history);
    EXPECT_TRUE(history->is_expanded());
    history->setExpanded(false);
    rig.search("nudges");
    EXPECT_TRUE(rig.section("PRIVACY")->is_expanded());
    rig.search("");
    EXPECT_EQ(p.settings_active_cat, "history");
    EXPECT_EQ(p.settings_rail->currentRow(), 3);
    EXPECT_EQ(rig.shown_sections(), QStringList({"HISTORY"}));
    EXPECT_TRUE(history->is_expanded());  // built expanded: open again
    // A section the search opened closes when its category shows again.
    p.settings_rail->setCurrentRow(4);
    EXPECT_EQ(rig.shown_sections(), QStringList({"PRIVACY"}));
    EXPECT_FALSE(rig.section("PRIVACY")->is_expanded());
}

TEST(SettingsPageSearch, ARailClickDuringAQueryClearsItAndScrollsToTheTop) {
    SettingsPageRig rig;
    auto& p = *rig.page;
    rig.search("nudges");
    QTest::qWait(50);
    auto* bar = p.settings_scroll->verticalScrollBar();
    ASSERT_GT(bar->maximum(), 100);
    bar->setValue(100);
    QSignalSpy filtered(p.settings_search.data(), &QLineEdit::textChanged);
    p.settings_rail->setCurrentRow(1);
    EXPECT_TRUE(p.settings_search->text().isEmpty());
    EXPECT_EQ(filtered.count(), 0);  // cleared without running the filter again
    EXPECT_EQ(p.settings_active_cat, "focus");
    EXPECT_EQ(rig.shown_sections(), QStringList({"SELF-CARE"}));
    EXPECT_EQ(bar->value(), 0);
}

TEST(SettingsPageSearch, CollectWidgetTextTakesPlaceholdersTooltipsAndHiddenWidgets) {
    QWidget box;
    auto* col = new QVBoxLayout(&box);
    auto* field = new QLineEdit(QStringLiteral("what the person typed"));
    field->setPlaceholderText(QStringLiteral("Name a site"));
    auto* hidden = new QLabel(QStringLiteral("Only when paused"));
    auto* button = new QPushButton(QStringLiteral("Block && allow"));
    button->setToolTip(QStringLiteral("Blocks now"));
    auto* spin = new QSpinBox;
    spin->setValue(42);
    spin->setToolTip(QStringLiteral("Minutes per break"));
    auto* combo = new QComboBox;
    combo->addItems({QStringLiteral("Gentle"), QStringLiteral("Firm")});
    for (QWidget* w : {static_cast<QWidget*>(field), static_cast<QWidget*>(hidden), static_cast<QWidget*>(button),
                       static_cast<QWidget*>(spin), static_cast<QWidget*>(combo)})
        col->addWidget(w);
    hidden->hide();
    const QString text = collect_widget_text(&box);
    for (const char* want : {"Name a site", "Only when paused", "Block & allow", "Blocks now", "Minutes per break",
                             "Gentle", "Firm"})
        EXPECT_TRUE(text.contains(QString::fromUtf8(want))) << want;
    for (const char* never : {"what the person typed", "&&", "42"})
        EXPECT_FALSE(text.contains(QString::fromUtf8(never))) << never;
    EXPECT_EQ(text.indexOf("Name a site"), 0);  // in the toolkit's order
}

// ------------------------------------------------------- rail and list

TEST(SettingsPageNav, FoldsExactlyAtTheThresholdOncePerCrossing) {
    SettingsPageRig rig;
    auto& p = *rig.page;
    int flips = 0;
    struct FlipCounter : QObject {
        int* n;
        explicit FlipCounter(int* c) : n(c) {}
        bool eventFilter(QObject*, QEvent* e) override {
            if (e->type() == QEvent::HideToParent || e->type() == QEvent::ShowToParent) ++*n;
            return false;
        }
    } counter(&flips);
    p.settings_rail->installEventFilter(&counter);
    struct Step {
        int width;
        bool folded;
        int flips;
    };
    for (const Step s : {Step{955, false, 0}, Step{954, false, 0}, Step{953, true, 1}, Step{954, false, 2}}) {
        rig.root->resize(s.width, 800);
        QCoreApplication::processEvents();
        EXPECT_EQ(p.settings_rail->isHidden(), s.folded) << s.width;
        EXPECT_EQ(p.settings_cat_combo->isHidden(), !s.folded) << s.width;
        EXPECT_EQ(flips, s.flips) << s.width;
    }
    p.settings_rail->removeEventFilter(&counter);

    QSignalSpy rail_changes(p.settings_rail.data(), &QListWidget::currentRowChanged);
    QSignalSpy combo_changes(p.settings_cat_combo.data(), &QComboBox::currentIndexChanged);
    p.settings_cat_combo->setCurrentIndex(2);
    EXPECT_EQ(p.settings_rail->currentRow(), 2);
    EXPECT_EQ(p.settings_active_cat, "appearance");
    EXPECT_EQ(rail_changes.count(), 1);
    EXPECT_EQ(combo_changes.count(), 1);
    p.settings_rail->setCurrentRow(4);
    EXPECT_EQ(p.settings_cat_combo->currentIndex(), 4);
    EXPECT_EQ(rail_changes.count(), 2);
    EXPECT_EQ(combo_changes.count(), 1);  // moved with its signals blocked
}

TEST(SettingsPageNav, OpenSettingsCategory) {
    SettingsPageRig unbuilt(false);
    EXPECT_FALSE(unbuilt.page->open_settings_category("focus"));

    SettingsPageRig rig;
    auto& p = *rig.page;
    rig.search("nudges");
    EXPECT_TRUE(p.open_settings_category("focus"));
    EXPECT_EQ(rig.switched.last(), "Settings");
    EXPECT_EQ(p.settings_active_cat, "focus");
    EXPECT_TRUE(p.settings_search->text().isEmpty());
    const int asked = rig.switched.size();
    EXPECT_FALSE(p.open_settings_category("nope"));
    EXPECT_EQ(rig.switched.size(), asked + 1);  // the page is shown all the same
    EXPECT_EQ(p.settings_active_cat, "focus");
    EXPECT_EQ(p.settings_rail->currentRow(), 1);
}

// -------------------------------------------------------------- the pill

TEST(SettingsPagePill, TwoSavesASecondApartThenTheFade) {
    SettingsPageRig rig;
    auto& p = *rig.page;
    auto* pill = p.settings_toast.data();
    EXPECT_TRUE(pill->isHidden());
    ASSERT_TRUE(p.autosave(st::check_interval_seconds, 30));
    EXPECT_TRUE(pill->isVisible());
    EXPECT_EQ(pill->text(), QString::fromUtf8("Saved \u2713"));
    QTest::qWait(1000);
    ASSERT_TRUE(p.autosave(st::check_interval_seconds, 60));
    QElapsedTimer since;
    since.start();
    // Fully shown every time it is looked at until the fade starts, and the
    // fade starts a full hold after the second save: looking at a fixed
    // moment would race the hold's timer on a loaded machine.
    bool steady = true;
    EXPECT_TRUE(QTest::qWaitFor(
        [&] {
            if (pill->fading()) return true;
            steady = steady && pill->isVisible() && pill->opacity() == 1.0;
            return false;
        },
        10000));
    EXPECT_TRUE(steady) << "the pill dimmed or went before its fade";
    const qint64 fade_at = since.elapsed();
    EXPECT_GE(fade_at, 1195);
    EXPECT_TRUE(QTest::qWaitFor([&] { return pill->isHidden(); }, 10000));
    EXPECT_GE(since.elapsed() - fade_at, 360);
    EXPECT_EQ(rig.notes, 2);
    EXPECT_EQ(st::check_interval_seconds.get(rig.config), 60);
}

TEST(SettingsPagePill, ASaveUnderAGroupOfAnotherKindLandsAndShows) {
    SettingsPageRig rig;
    rig.config.set({"settings"}, 5);  // a plain value where the group was
    EXPECT_TRUE(rig.page->autosave(st::check_interval_seconds, 30));
    EXPECT_FALSE(rig.page->settings_toast->isHidden());
    EXPECT_EQ(st::check_interval_seconds.get(rig.config), 30);
}

TEST(SettingsPagePill, ASaveThatMissedTheDiskIsNeverConfirmed) {
    {  // config.json made read-only: refused, and saving stops for the run.
        SettingsPageRig rig;
        ASSERT_EQ(::chmod(rig.config.path().c_str(), 0400), 0);
        ASSERT_TRUE(rig.page->autosave(st::check_interval_seconds, 30));
        EXPECT_EQ(rig.page->settings_toast->text(), "Not saved to disk");
        EXPECT_TRUE(rig.page->settings_toast->warning());
        EXPECT_TRUE(rig.page->autosave(st::check_interval_seconds, 60));
        EXPECT_EQ(rig.page->settings_toast->text(), "Not saved to disk");
        EXPECT_EQ(st::check_interval_seconds.get(rig.config), 60);  // in memory for the run
        ::chmod(rig.config.path().c_str(), 0600);
    }
    {  // A write that failed, then a good one.
        SettingsPageRig rig;
        const std::string tmp = rig.config.path() + ".tmp";
        std::filesystem::create_directories(tmp + "/blocker");
        ASSERT_TRUE(rig.page->autosave(st::check_interval_seconds, 30));
        EXPECT_EQ(rig.page->settings_toast->text(), "Not saved to disk");
        std::filesystem::remove_all(tmp);
        ASSERT_TRUE(rig.page->autosave(st::check_interval_seconds, 60));
        EXPECT_EQ(rig.page->settings_toast->text(), QString::fromUtf8("Saved \u2713"));
        EXPECT_FALSE(rig.page->settings_toast->warning());
    }
    {  // After Delete all data stopped saving.
        SettingsPageRig rig;
        rig.config.stop_saving();
        ASSERT_TRUE(rig.page->autosave(st::check_interval_seconds, 30));
        EXPECT_EQ(rig.page->settings_toast->text(), "Not saved to disk");
    }
}

TEST(SettingsPagePill, TheCompanionsWordsStayFifteenHundredMilliseconds) {
    SettingsPageRig rig;
    auto* pill = rig.page->settings_toast.data();
    QElapsedTimer since;
    since.start();
    rig.page->show_saved_toast_text(QStringLiteral("Snoozed for 10 min"));
    EXPECT_TRUE(pill->isVisible());
    EXPECT_EQ(pill->text(), "Snoozed for 10 min");
    EXPECT_TRUE(QTest::qWaitFor([&] { return pill->text() == QString::fromUtf8("Saved \u2713"); }, 4000));
    EXPECT_GE(since.elapsed(), 1495);
    // Before the page exists: nothing, and no crash.
    SettingsPageRig unbuilt(false);
    unbuilt.page->show_saved_toast();
    unbuilt.page->show_saved_toast_text(QStringLiteral("x"));
}

// ------------------------------------------------------ the list builders

TEST(SettingsPageLists, MinutesCombo) {
    const std::vector<int> values{5, 7, 10, 15, 20, 30, 60};
    struct Case {
        QVariant current;
        int selected;
    };
    for (const Case& c : {Case{12, 10}, Case{6, 5}, Case{QStringLiteral("x"), 5}, Case{60, 60}, Case{1000, 60},
                          Case{QStringLiteral(" 7 "), 7}, Case{QVariant(), 5}, Case{17.6, 20}}) {
        std::unique_ptr<QComboBox> combo(minutes_combo(values, c.current));
        EXPECT_EQ(combo->currentData().toInt(), c.selected) << c.current.toString().toStdString();
    }
    std::unique_ptr<QComboBox> combo(minutes_combo(values, 10));
    EXPECT_EQ(combo->count(), 7);
    EXPECT_EQ(combo->currentText(), "10 min");
    std::unique_ptr<QComboBox> secs(minutes_combo({30, 60}, 60, QStringLiteral(" s")));
    EXPECT_EQ(secs->currentText(), "60 s");
}

TEST(SettingsPageLists, TimeCombo) {
    struct Case {
        const char* current;
        int step;
        const char* selected;
    };
    for (const Case& c : {Case{"21:10", 30, "21:00"}, Case{"late", 30, "09:00"}, Case{"07:30", 30, "07:30"},
                          Case{"21:10", 15, "21:00"}, Case{"21:50", 15, "21:45"}, Case{"late", 15, "09:00"},
                          Case{"21:10", 60, "21:00"}, Case{"late", 60, "09:00"}, Case{"25:00", 30, "09:00"},
                          Case{"late", 25, "00:00"}}) {
        std::unique_ptr<QComboBox> combo(time_combo(QString::fromLatin1(c.current), c.step));
        EXPECT_EQ(combo->currentData().toString(), QString::fromLatin1(c.selected)) << c.current << " / " << c.step;
    }
    std::unique_ptr<QComboBox> combo(time_combo(QStringLiteral("09:00")));
    EXPECT_EQ(combo->count(), 48);
    EXPECT_EQ(combo->itemText(47), "23:30");
}

// ------------------------------------------------------------ live apply

TEST(SettingsPageLive, ApplyTableWritesNothing) {
    SettingsPageRig rig;
    st::theme.set(rig.config, "dark");
    struct Case {
        const char* key;
        json value;
        QStringList themes;
        int accents, swatches, motions;
    };
    const Case cases[] = {
        {"theme", "light", {"light"}, 0, 0, 0},
        {"ui_palette", "violet", {}, 1, 1, 0},
        {"ui_accent", "#ff8800", {}, 1, 1, 0},
        {"high_contrast", true, {"dark"}, 0, 0, 0},
        {"reduce_motion", true, {"dark"}, 0, 0, 1},
        {"readable_font", true, {"dark"}, 0, 0, 0},
        {"check_interval_seconds", 30, {}, 0, 0, 0},
    };
    const QByteArray before = [&] {
        QFile f(QString::fromStdString(rig.config.path()));
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }();
    const auto changes = change_count(rig.config);
    for (const auto& c : cases) {
        rig.themes.clear();
        rig.accents = rig.swatches = rig.motions = 0;
        rig.page->live_apply_setting(QString::fromLatin1(c.key), c.value);
        EXPECT_EQ(rig.themes, c.themes) << c.key;
        EXPECT_EQ(rig.accents, c.accents) << c.key;
        EXPECT_EQ(rig.swatches, c.swatches) << c.key;
        EXPECT_EQ(rig.motions, c.motions) << c.key;
    }
    EXPECT_EQ(change_count(rig.config), changes);
    QFile f(QString::fromStdString(rig.config.path()));
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), before);
    EXPECT_TRUE(rig.page->settings_toast->isHidden());
}

// --------------------------------------------- controls and the configuration

TEST(SettingsPageBindings, ControlsWriteThroughAutosaveAndFollowOtherWriters) {
    SettingsPageRig rig;
    auto& p = *rig.page;
    ASSERT_TRUE(rig.interval && rig.accent);
    EXPECT_EQ(p.binding_count(), 2u);
    EXPECT_EQ(rig.interval->currentData().toInt(), 10);  // read at build

    // The person picks: written through autosave, the pill, the notes.
    rig.interval->setCurrentIndex(rig.interval->findData(60));
    EXPECT_EQ(st::check_interval_seconds.get(rig.config), 60);
    EXPECT_TRUE(p.settings_toast->isVisible());
    EXPECT_EQ(rig.notes, 1);

    // The companion's set_setting: the list follows within one refresh and
    // nothing more is written.
    int saves = 0;
    const int id = add_save_listener(rig.config, [&](SaveOutcome) { ++saves; });
    st::find("settings.check_interval_seconds")->set_json(rig.config, 30);
    EXPECT_EQ(saves, 1);
    EXPECT_EQ(p.refresh_controls(), 1);
    EXPECT_EQ(rig.interval->currentData().toInt(), 30);
    EXPECT_EQ(saves, 1);
    EXPECT_EQ(rig.notes, 1);
    // Nothing moved since: the refresh touches no control.
    EXPECT_EQ(p.refresh_controls(), 0);

    // Mid-edit: the typed text wins over another writer's value.
    rig.accent->setText(QStringLiteral("#123456"));  // typed, editing not finished
    st::ui_accent.set(rig.config, "#abcdef");
    EXPECT_EQ(p.refresh_controls(), 0);
    EXPECT_EQ(rig.accent->text(), "#123456");
    emit rig.accent->editingFinished();
    EXPECT_EQ(st::ui_accent.get(rig.config), "#123456");
    remove_save_listener(id);
}

TEST(SettingsPageBindings, AWorkerThreadsWriteIsHandedToTheGuiThread) {
    SettingsPageRig rig(false);
    std::vector<std::function<void()>> handed;
    // The rig's shell runs at once; swap in one that keeps the callable.
    SettingsServices s = rig.page->services();
    s.shell.run_on_main = [&](std::function<void()> fn) { handed.push_back(std::move(fn)); };
    SettingsPage page(std::move(s));
    page.make_settings_tab();
    std::thread worker([&] { EXPECT_TRUE(page.autosave(st::check_interval_seconds, 30)); });
    worker.join();
    EXPECT_EQ(st::check_interval_seconds.get(rig.config), 10);
    ASSERT_EQ(handed.size(), 1u);
    handed[0]();
    EXPECT_EQ(st::check_interval_seconds.get(rig.config), 30);
    delete page.settings_root.data();
}

// --------------------------------------------------------- in the window

TEST(SettingsPageWindow, TheWindowHoldsThePageAndReachesItsCategories) {
    test::TempDir dir;
    ConfigManager config{dir.file("config.json"), default_config()};
    gui::dashboard::Dashboard w(orvane::test::program_ports(), orvane::test::bare_frame(), &config, false, gui::dashboard::WindowStores{}, orvane::test::placeholder_pages());
    auto* page = w.settings_page();
    ASSERT_TRUE(page);
    // The window hands every service the page always uses.
    wiring::Census census;
    census.read("SettingsServices", page->services());
    EXPECT_EQ(census.empty(), std::vector<std::string>{});
    const int settings_at = w.tab_labels().indexOf("Settings");
    EXPECT_TRUE(w.tabs()->widget(settings_at)->isAncestorOf(page->settings_rail));
    // The Local AI section is filed under Account.
    ASSERT_TRUE(w.local_section());
    EXPECT_EQ(page->settings_section_cat[w.local_section()], "account");
    EXPECT_TRUE(page->settings_group_headers.count("account"));

    w.tabs()->setCurrentIndex(0);
    EXPECT_TRUE(w.open_settings_category("focus"));
    EXPECT_EQ(w.tabs()->currentIndex(), settings_at);
    EXPECT_EQ(w.settings_active_category(), "focus");
    w.tabs()->setCurrentIndex(0);
    EXPECT_FALSE(w.open_settings_category("nope"));
    EXPECT_EQ(w.tabs()->currentIndex(), settings_at);
    EXPECT_EQ(w.settings_active_category(), "focus");

    // The last category is saved on close and reopened by the next window.
    w.open_settings_category("account");
    w.remember_last_tab();
    EXPECT_EQ(st::last_tab_category.get(config), "account");
    gui::dashboard::Dashboard again(orvane::test::program_ports(), orvane::test::bare_frame(), &config, false, gui::dashboard::WindowStores{}, orvane::test::placeholder_pages());
    EXPECT_EQ(again.tabs()->currentIndex(), settings_at);
    EXPECT_EQ(again.settings_page()->settings_active_cat, "account");
}
