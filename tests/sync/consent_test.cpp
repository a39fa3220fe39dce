#include <gtest/gtest.h>

#include <QDateTime>
#include <QLocale>
#include <clocale>
#include <functional>

#include "core/config_manager.h"
#include "fakes/test_util.h"
#include "sync/consent.h"
#include "sync/sync_engine.h"

namespace orvane::test {
namespace {

using namespace sync;
using Kinds = std::vector<std::string>;

struct ConsentRig {
    TempDir dir;
    ConfigManager config{dir.file("config.json"), json::object()};
    void put(const char* key, json v) { config.set({"state", key}, std::move(v)); }
};

struct Consent : ::testing::Test, ConsentRig {};

// An epoch stamp for a local date and time, whatever the machine's zone.
double local_epoch(int y, int m, int d, int h, int min) {
    return static_cast<double>(QDateTime(QDate(y, m, d), QTime(h, min)).toSecsSinceEpoch());
}

TEST_F(Consent, TheRecordReadsItsScope) {
    const struct {
        const char* name;
        std::function<void(ConsentRig&)> setup;
        Kinds kinds, pending;
        bool stale;
    } cases[] = {
        {"a yes from before scopes means brain dump and notes",
         [](ConsentRig& c) { c.put(CONSENT_AT_KEY, 1000.0); },
         {"brain_dump", "note"},
         {"mission", "task", "goal", "reminder", "learning_card", "timer"},
         true},
        {"stored kinds out of order with an unknown name",
         [](ConsentRig& c) {
             c.put(CONSENT_AT_KEY, 1000.0);
             c.put(CONSENT_KINDS_KEY, json::array({"timer", "calendar_event", "note"}));
         },
         {"note", "timer"},
         {"brain_dump", "mission", "task", "goal", "reminder", "learning_card"},
         true},
        {"a single text is a list of one",
         [](ConsentRig& c) {
             c.put(CONSENT_AT_KEY, 1000.0);
             c.put(CONSENT_KINDS_KEY, "note");
         },
         {"note"},
         {"brain_dump", "mission", "task", "goal", "reminder", "learning_card", "timer"},
         true},
        {"no consent: nothing allowed, nothing pending, not stale",
         [](ConsentRig& c) { c.put(CONSENT_KINDS_KEY, json::array({"note"})); },
         {},
         {},
         false},
        {"an unreadable time is no consent",
         [](ConsentRig& c) { c.put(CONSENT_AT_KEY, "yesterday"); },
         {},
         {},
         false},
        {"the first-time yes covers everything",
         [](ConsentRig& c) { record_consent(c.config, "1.2.3", 5000.0); },
         sync_scope(),
         {},
         false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ConsentRig fresh;
        c.setup(fresh);
        EXPECT_EQ(consented_kinds(fresh.config), c.kinds);
        EXPECT_EQ(pending_kinds(fresh.config), c.pending);
        EXPECT_EQ(scope_is_stale(fresh.config), c.stale);
        EXPECT_EQ(has_consent(fresh.config), !c.kinds.empty());
    }
}

TEST_F(Consent, RecordingWideningAndClearing) {
    put(CURSOR_KEY, 900.0);
    put(LAST_PUSH_KEY, 800.0);
    const ConsentRecord narrow = record_consent(config, "1.0", 1000.0, Kinds{"note", "brain_dump", "nonsense"});
    EXPECT_EQ(narrow.kinds, (Kinds{"brain_dump", "note"}));
    EXPECT_EQ(config.get({"state", CONSENT_KINDS_KEY}), json::array({"brain_dump", "note"}));
    // Recording alone leaves the cursors be.
    EXPECT_EQ(config.get({"state", CURSOR_KEY}), 900.0);

    const ConsentRecord wide = accept_wider_scope(config, "1.1", 2000.0);
    EXPECT_EQ(wide.kinds, sync_scope());
    EXPECT_EQ(consent_record(config).kinds, sync_scope());
    EXPECT_EQ(consent_record(config).at, 2000.0);
    EXPECT_EQ(consent_record(config).version, "1.1");
    EXPECT_EQ(config.get({"state", CURSOR_KEY}), 0.0);
    EXPECT_EQ(config.get({"state", LAST_PUSH_KEY}), 0.0);
    EXPECT_FALSE(scope_is_stale(config));

    clear_consent(config);
    EXPECT_FALSE(has_consent(config));
    EXPECT_TRUE(consented_kinds(config).empty());
    EXPECT_EQ(consent_line(config), "");
}

TEST_F(Consent, Texts) {
    EXPECT_EQ(describe_kinds({"note", "brain_dump", "task"}),
              "your brain dump captures, your notes and your tasks");
    EXPECT_EQ(describe_kinds({"task", "note"}), "your notes and your tasks");
    EXPECT_EQ(describe_kinds({"goal"}), "your goals");
    EXPECT_EQ(describe_kinds({}), "nothing");
    EXPECT_EQ(describe_kinds({"unknown"}), "nothing");

    EXPECT_EQ(purge_done_message(0),
              "Deleted nothing, there was nothing up there from Orvane's server. Everything on this computer is "
              "untouched.");
    EXPECT_EQ(purge_done_message(1),
              "Deleted 1 record from Orvane's server. Everything on this computer is untouched.");
    EXPECT_EQ(purge_done_message(7),
              "Deleted 7 records from Orvane's server. Everything on this computer is untouched.");

    PurgeResult out;
    out.signed_out = true;
    EXPECT_NE(purge_failed_message(out).find("you're signed out"), std::string::npos);
    PurgeResult down;
    down.unavailable = true;
    EXPECT_EQ(purge_failed_message(down),
              "Couldn't reach the sync service, so nothing was deleted. Try again in a bit.");
    EXPECT_EQ(purge_failed_message(PurgeResult{}), "Couldn't delete it: something went wrong. Nothing was deleted.");

    const std::string narrow = local_data_copy(true, Kinds{"brain_dump", "note"});
    EXPECT_EQ(narrow,
              "<p><b>Local first, with sync on.</b> Sync uploads your brain dump captures and your notes to Orvane's "
              "server, contents included, so your other signed-in devices can see them. Your daily missions, your "
              "tasks, your goals, your reminders, your learning flashcards and your timers are stored only on this "
              "computer, along with your activity history, your task log, your screenshots, your settings and your "
              "chats with the companion. You can switch sync off, and delete the uploaded copy, under Settings, Sync "
              "across devices.</p>");
    EXPECT_NE(local_data_copy(true).find(" can see them. Your activity history, your task log, your screenshots, "
                                         "your settings and your chats with the companion are stored only on this "
                                         "computer. You can"),
              std::string::npos);
    EXPECT_EQ(local_data_copy(false).rfind("<p><b>Local first.</b>", 0), 0u);
    EXPECT_NE(sync_section_copy(true, Kinds{"note"}).find("It uploads your notes to Orvane's server"),
              std::string::npos);
    EXPECT_NE(std::string(CONSENT_BODY_HTML).find("titled \"(conflict copy)\". That is"), std::string::npos);
}

TEST_F(Consent, DatesReadTheSameUnderAGermanLocale) {
    const double at = local_epoch(2026, 3, 5, 14, 7);
    record_consent(config, "2.4.0", at, Kinds{"note", "timer"});
    const std::string line = consent_line(config);
    EXPECT_EQ(line, "You said yes to this on 05 Mar 2026 at 14:07 (Orvane 2.4.0). That yes covers your notes and "
                    "your timers.");
    const std::string summary = consent_summary(config);

    const QLocale before;
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    const std::string c_before = std::setlocale(LC_ALL, nullptr);
    std::setlocale(LC_ALL, "de_DE.UTF-8");  // where the machine has it
    const std::string german_line = consent_line(config);
    const std::string german_summary = consent_summary(config);
    std::setlocale(LC_ALL, c_before.c_str());
    QLocale::setDefault(before);
    EXPECT_EQ(german_line, line);
    EXPECT_EQ(german_summary, summary);

    // Without a version, no brackets.
    record_consent(config, "", at, Kinds{"note"});
    EXPECT_EQ(consent_line(config), "You said yes to this on 05 Mar 2026 at 14:07. That yes covers your notes.");
}

TEST_F(Consent, TheDeveloperSummary) {
    EXPECT_EQ(consent_summary(config),
              "No consent on record.\n\nSync will not upload anything, and switching the toggle on shows the "
              "consent sheet first.");
    const double at = local_epoch(2026, 1, 2, 3, 4) + 5.4;
    record_consent(config, "", at, Kinds{"note", "brain_dump"});
    const std::string s = consent_summary(config);
    EXPECT_NE(s.find("  given at   2026-01-02 03:04:05  (" + std::to_string(static_cast<long long>(at)) + ")\n"),
              std::string::npos);
    EXPECT_NE(s.find("  version    (unknown)\n  kinds      brain_dump, note\n\nScope is BEHIND this build."),
              std::string::npos);
    EXPECT_NE(s.find("machine until the re-consent sheet is accepted:\n\n  mission, task, goal, reminder, "
                     "learning_card, timer"),
              std::string::npos);
    record_consent(config, "3", at);
    EXPECT_NE(consent_summary(config).find("\n\nScope covers everything this build syncs."), std::string::npos);
}

}  // namespace
}  // namespace orvane::test
