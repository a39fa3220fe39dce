// What's new: the release notes as built in, the order of versions, which
// notes a start shows for a running version and a seen marker, the bullet
// conversion as Qt draws it, and the window with its marker over a real
// configuration in a temporary folder.
#include <QApplication>
#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextFragment>
#include <algorithm>

#include "core/config_manager.h"
#include "core/defaults.h"
#include "core/shown_once_settings.h"
#include "fakes/test_util.h"
#include "gui/toolkit/controls/sizing.h"
#include "gui/window/whats_new/changelog.h"
#include "gui/window/whats_new/changelog_dialog.h"

using namespace orvane;
using namespace orvane::gui::whats_new;

namespace {

QStringList whats_new_versions(const std::vector<ChangelogEntry>& entries) {
    QStringList out;
    for (const ChangelogEntry& e : entries) out.append(e.version);
    return out;
}

const ChangelogEntry& whats_new_entry(const QString& version) {
    for (const ChangelogEntry& e : CHANGELOG())
        if (e.version == version) return e;
    static const ChangelogEntry none;
    ADD_FAILURE() << "no entry " << version.toStdString();
    return none;
}

// What a bullet shows once Qt has read its rich text: the plain text, and
// the bold stretches joined by "|".
struct WhatsNewShown {
    QString text;
    QString bold;
};
WhatsNewShown whats_new_shown(const QString& html) {
    QTextDocument doc;
    doc.setHtml(html);
    WhatsNewShown out{doc.toPlainText(), {}};
    QStringList bold;
    for (QTextBlock b = doc.begin(); b.isValid(); b = b.next())
        for (auto it = b.begin(); !it.atEnd(); ++it)
            if (it.fragment().charFormat().fontWeight() >= QFont::Bold) bold.append(it.fragment().text());
    out.bold = bold.join(QLatin1Char('|'));
    return out;
}

struct WhatsNewFrame {
    test::TempDir dir;
    ConfigManager config{dir.file("config.json"), default_config()};
    QWidget window;

    void set_marker(const char* version) { settings::last_changelog_seen_version.set(config, version); }
    std::string marker() const { return settings::last_changelog_seen_version.get(config); }
    std::vector<ChangelogDialog*> dialogs() const {
        const auto found = window.findChildren<ChangelogDialog*>(QString(), Qt::FindDirectChildrenOnly);
        return {found.begin(), found.end()};
    }
};

}  // namespace

TEST(WhatsNew, VersionsOrderByTheirNumbers) {
    struct Case {
        const char* a;
        const char* b;
        int sign;
    };
    const Case cases[] = {
        {"0.4.16", "0.4.16.1", -1}, {"0.4.6", "0.4.10", -1}, {"0.4.10", "0.4.6", 1}, {"0.5.1", "0.5.1", 0},
        {"0.5", "0.4.99", 1},       {"0.x.3", "0.0.3", 0},   {"1.beta", "1.0", 0},  {"0.4.5", "0.4.5.0", -1},
        {"10.0", "9.9.9", 1},
    };
    for (const Case& c : cases) {
        const int got = compare_versions(QString::fromLatin1(c.a), QString::fromLatin1(c.b));
        EXPECT_EQ((got > 0) - (got < 0), c.sign) << c.a << " vs " << c.b;
    }
}

TEST(WhatsNew, TheNotesAsBuiltIn) {
    struct Row {
        const char* version;
        const char* also_show;
        bool sections;
        const char* title;  // null: the title is ours
    };
    const Row rows[] = {
        {"0.5.1.3", "0.5.1.2", false, nullptr},
        {"0.5.1.2", "0.5.1.1", false, "The companion does what you ask"},
        {"0.5.1.1", "0.5.1", false, "Three log lines no longer write your words"},
        {"0.5.1", "0.5.0.2", true, "Start your day arrives on its own, and the ring shows where the time went"},
        {"0.5.0.2", "0.5.0.1", false, "A nudge can no longer leave a screen dimmed with nothing to press"},
        {"0.5.0.1", "0.5.0", false, "\"Give me 2 minutes\" has a limit now"},
        {"0.5.0", "", true, "Your day is a list now, and the days ahead can be planned"},
        {"0.4.23", "", false, "Blocking that does what it says"},
        {"0.4.22", "", false, "I warn you before I close anything"},
        {"0.4.21", "", false, "Timers on both your devices, and off finally means off"},
        {"0.4.20", "", false, "The Chrome extension can connect now"},
        {"0.4.19", "", false, "The browser half is finished, and still waiting on Chrome"},
        {"0.4.18", "", false, "Groundwork for the browser, before you can use it"},
        {"0.4.17", "", false, "You choose how I show up"},
        {"0.4.16.1", "", false, "A crash fix for sync"},
        {"0.4.16", "", false, "Your work, on your other devices"},
        {"0.4.15", "", false, "Nudges that show their work"},
        {"0.4.14", "", false, "Teleprompter, day plans, and messages from Orvane"},
        {"0.4.13.1", "", false, "Screen awareness by default, and Agent Access"},
        {"0.4.12", "", false, "Away mode, body doubling, and personalities"},
        {"0.4.11.1", "", false, "Sharper dictation, simpler Notes"},
        {"0.4.11", "", false, "Notes, and a smoother first day"},
        {"0.4.10", "", false, "Stay locked on the one thing that matters"},
        {"0.4.6", "", false, "Talk to capture, and sturdier than ever"},
        {"0.4.5", "", false, "Smarter reminders and a quieter UI"},
        {"0.4.4", "", false, "Full visual overhaul"},
    };
    const auto& list = CHANGELOG();
    ASSERT_EQ(list.size(), std::size(rows));
    for (std::size_t i = 0; i < list.size(); ++i) {
        const ChangelogEntry& e = list[i];
        const Row& r = rows[i];
        SCOPED_TRACE(r.version);
        EXPECT_EQ(e.version, QString::fromLatin1(r.version));
        EXPECT_EQ(e.also_show, QString::fromLatin1(r.also_show));
        EXPECT_EQ(!e.sections.empty(), r.sections);
        // One shape or the other, never both and never empty.
        EXPECT_NE(e.highlights.empty(), e.sections.empty());
        EXPECT_FALSE(e.title.trimmed().isEmpty());
        if (r.title) {
            EXPECT_EQ(e.title, QString::fromUtf8(r.title));
        }
        if (i > 0) {
            EXPECT_LT(compare_versions(e.version, list[i - 1].version), 0) << "newest first";
        }
    }
}

TEST(WhatsNew, TheFixedTextsStandWordForWord) {
    const ChangelogEntry& fix = whats_new_entry(QStringLiteral("0.5.1.1"));
    ASSERT_EQ(fix.highlights.size(), 2u);
    EXPECT_EQ(fix.highlights[0],
              QStringLiteral("**Fixed: reminder detection still wrote the start of a message into the log file on "
                             "this computer.** 0.5.1 said this was fixed, and one of the two places that did it was "
                             "missed. Both are fixed now."));
    EXPECT_EQ(fix.highlights[1],
              QStringLiteral("**Two more log lines of the same kind are gone.** One wrote the start of a companion "
                             "reply, the other the start of a summary of your habits. The log file stays on this "
                             "computer, and these lines record lengths only now."));

    const ChangelogEntry& names = whats_new_entry(QStringLiteral("0.5.1"));
    EXPECT_EQ(names.lead, QStringLiteral("Many small fixes, and a few things with new names.  If you go looking for "
                                         "My Goals, Moderated Apps or the Focused card, the New names list below "
                                         "says where each one is."));
    ASSERT_EQ(names.sections.size(), 4u);
    const char* openings[] = {"Start your day opens on a new morning, even if Orvane was never closed.",
                              "The ring on Today shows focused against distracted time.",
                              "Suggest tasks.",
                              "A new mission starts blank.",
                              "Messages reach you where you are.",
                              "One name for each app.",
                              "Smooth scrolling.",
                              "Connect Claude from the Calendar.",
                              "Plainer words."};
    EXPECT_EQ(names.sections[0].label, QStringLiteral("What's different"));
    ASSERT_EQ(names.sections[0].items.size(), std::size(openings));
    for (std::size_t i = 0; i < std::size(openings); ++i)
        EXPECT_TRUE(names.sections[0].items[i].startsWith(QStringLiteral("**") + QString::fromUtf8(openings[i]) +
                                                          QStringLiteral("** ")))
            << names.sections[0].items[i].toStdString();
    EXPECT_EQ(names.sections[1].label, QStringLiteral("New names"));
    EXPECT_TRUE(names.sections[1].items.empty());
    const std::vector<std::pair<QString, QString>> renamed = {
        {"My Goals", "About me. The same page, with everything you wrote on it."},
        {"Focused and Distraction time cards", "The ring on Today's mission card."},
        {"Moderated Apps, Moderated Websites", "Limited Apps, Limited Websites."},
        {"Threshold... and Hours...", "Time limit... and Limit hours..."},
        {"Only flag when fullscreen", "Only nudge when fullscreen."}};
    EXPECT_EQ(names.sections[1].moved, renamed);
    EXPECT_EQ(names.sections[2].label, QStringLiteral("Smaller things"));
    EXPECT_EQ(names.sections[2].items.size(), 6u);
    EXPECT_EQ(names.sections[3].label, QStringLiteral("Fixed"));
    EXPECT_EQ(names.sections[3].items.size(), 5u);

    const ChangelogEntry& big = whats_new_entry(QStringLiteral("0.5.0"));
    EXPECT_EQ(big.lead, QStringLiteral("This is the biggest change since you started using Orvane.  One thing first: "
                                       "if you ever made a backup with Back up now, it came out empty, so make a "
                                       "fresh one in Settings, Privacy & data.  Below is what is new and where "
                                       "everything went."));
    ASSERT_EQ(big.sections.size(), 4u);
    EXPECT_EQ(big.sections[0].label, QStringLiteral("What's different"));
    EXPECT_EQ(big.sections[0].items.size(), 6u);
    EXPECT_EQ(big.sections[1].label, QStringLiteral("Where things went"));
    const std::vector<std::pair<QString, QString>> went = {
        {"Roadmap", "Goals, on the Calendar beside your days. Your goals and their notes came with them."},
        {"Insights, History", "Settings, History."},
        {"Rhythm", "The focus line on the Calendar's days ahead."},
        {"Check-ins", "A switch of their own, Check in on me while I work, in Settings, Companion. Off unless you "
                      "turn it on."}};
    EXPECT_EQ(big.sections[1].moved, went);
    EXPECT_EQ(big.sections[2].label, QStringLiteral("Smaller things"));
    EXPECT_EQ(big.sections[2].items.size(), 5u);
    EXPECT_EQ(big.sections[3].label, QStringLiteral("Fixed, and one thing to do"));
    EXPECT_EQ(big.sections[3].items.size(), 6u);
}

TEST(WhatsNew, WhichNotesAStartShows) {
    const QStringList five = {"0.5.0", "0.5.0.1", "0.5.0.2", "0.5.1", "0.5.1.1", "0.5.1.2", "0.5.1.3"};
    struct Case {
        const char* running;
        const char* seen;
        QStringList want;
    };
    const Case cases[] = {
        {"0.5.1.3", "0.5.1.2", {"0.5.1.3"}},
        {"0.5.1.3", "0.5.1", {"0.5.1.1", "0.5.1.2", "0.5.1.3"}},
        {"0.5.1.3", "0.4.23", five},
        {"0.5.1.3", "", five},
        {"0.5.1.3", "not a version", five},
        {"0.4.22", "0.4.20", {"0.4.22"}},                    // no chain: 0.4.21 stays out
        {"0.4.9", "0.4.5", {"0.4.6"}},                       // no entry of its own
        {"0.4.9", "0.3.0", {"0.4.6", "0.4.5", "0.4.4"}},     // a marker not in the list
        {"0.4.22.5", "0.4.20", {"0.4.22", "0.4.21"}},        // 0.4.23 is newer than what runs
        {"0.5.1.3", "0.5.2", {"0.5.1.3"}},                   // a downgrade: the own entry, no chain
        {"0.5.1.3", "0.5.1.3", {}},
        {"", "0.4.4", {}},
        {"0.4.4", "0.4.4", {}},
        {"0.4.3", "", {}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(whats_new_versions(get_unseen_entries(QString::fromLatin1(c.running), QString::fromLatin1(c.seen))), c.want)
            << c.running << " after " << c.seen;
}

TEST(WhatsNew, BulletsShowWhatWasTypedWithOnlyBoldInterpreted) {
    struct Case {
        const char* typed;
        const char* shown;
        const char* bold;
    };
    const Case cases[] = {
        {"a < b and c > d", "a < b and c > d", ""},
        {"Salt & pepper &amp; more", "Salt & pepper &amp; more", ""},
        {"<b>not bold</b> <img src=x>", "<b>not bold</b> <img src=x>", ""},
        {"**Bold** then plain", "Bold then plain", "Bold"},
        {"**one** two **three", "one two three", "one|three"},
        {"a single * stays", "a single * stays", ""},
        {"**x < y** & z", "x < y & z", "x < y"},
    };
    for (const Case& c : cases) {
        const WhatsNewShown shown = whats_new_shown(bullet_html(QString::fromUtf8(c.typed)));
        EXPECT_EQ(shown.text, QString::fromUtf8(c.shown)) << c.typed;
        EXPECT_EQ(shown.bold, QString::fromUtf8(c.bold)) << c.typed;
    }
}

TEST(WhatsNew, AFreshInstallShowsNothingAndRecordsTheVersion) {
    WhatsNewFrame f;
    EXPECT_FALSE(maybe_show_changelog(&f.window, &f.config, QStringLiteral("0.5.1.3"), true));
    EXPECT_TRUE(f.dialogs().empty());
    EXPECT_EQ(f.marker(), "0.5.1.3");
    // And a later start of the same version stays quiet.
    EXPECT_FALSE(maybe_show_changelog(&f.window, &f.config, QStringLiteral("0.5.1.3")));
    EXPECT_TRUE(f.dialogs().empty());
}

TEST(WhatsNew, TheWindowForAMarkerAndItsSize) {
    struct Case {
        const char* marker;
        const char* heading;
        int entries;
        bool sectioned;
    };
    const Case cases[] = {
        {"0.5.1.2", "v0.5.1.3: ", 1, false},
        {"0.5.1", "v0.5.1.1: Three log lines no longer write your words", 3, false},
        {"0.4.23", "v0.5.0: Your day is a list now, and the days ahead can be planned", 7, true},
        {"", "v0.5.0: Your day is a list now, and the days ahead can be planned", 7, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.marker);
        WhatsNewFrame f;
        f.set_marker(c.marker);
        EXPECT_TRUE(maybe_show_changelog(&f.window, &f.config, QStringLiteral("0.5.1.3")));
        ASSERT_EQ(f.dialogs().size(), 1u);
        ChangelogDialog* d = f.dialogs().front();
        EXPECT_TRUE(d->isVisible());
        EXPECT_FALSE(d->isModal());
        EXPECT_EQ(d->windowTitle(), QStringLiteral("What's new in Orvane"));
        EXPECT_TRUE(d->heading()->text().startsWith(QString::fromUtf8(c.heading))) << d->heading()->text().toStdString();
        EXPECT_EQ(static_cast<int>(d->entries().size()), c.entries);
        EXPECT_GE(d->width(), 560);
        EXPECT_GE(d->height(), 480);
        const QSize asked(640, std::min(720, gui::controls::LAPTOP_DIALOG_BOX.height()));
        EXPECT_EQ(d->size() == asked, c.sectioned) << d->width() << "x" << d->height();
        // Written as the window shows; a second call in the run shows nothing.
        EXPECT_EQ(f.marker(), "0.5.1.3");
        EXPECT_FALSE(maybe_show_changelog(&f.window, &f.config, QStringLiteral("0.5.1.3")));
        EXPECT_EQ(f.dialogs().size(), 1u);
    }
}

TEST(WhatsNew, AStateSectionOfAnotherKindStillKeepsTheMarker) {
    WhatsNewFrame f;
    // A state section that is no mapping: the marker's write mends it, so the
    // notes show once and not again at the next start.
    f.config.update([](json& tree) { tree["state"] = 5; });
    EXPECT_TRUE(maybe_show_changelog(&f.window, &f.config, QStringLiteral("0.5.1.3")));
    ASSERT_EQ(f.dialogs().size(), 1u);
    EXPECT_EQ(f.dialogs().front()->entries().size(), 7u);  // unreadable counts as empty
    f.dialogs().front()->close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(f.marker(), "0.5.1.3");
    // The next start.
    QWidget next_window;
    EXPECT_FALSE(maybe_show_changelog(&next_window, &f.config, QStringLiteral("0.5.1.3")));
}

TEST(WhatsNew, TheWindowShowsEveryEntryAndGotItClosesIt) {
    WhatsNewFrame f;
    f.set_marker("0.4.23");
    ASSERT_TRUE(maybe_show_changelog(&f.window, &f.config, QStringLiteral("0.5.1.3")));
    QPointer<ChangelogDialog> d = f.dialogs().front();

    // From the second entry on, a version line each; the first is the heading.
    QStringList lines;
    for (QLabel* l : d->findChildren<QLabel*>(QStringLiteral("changelogVersion"))) lines.append(l->text());
    EXPECT_EQ(lines, (QStringList{"v0.5.0.1: \"Give me 2 minutes\" has a limit now",
                                  "v0.5.0.2: A nudge can no longer leave a screen dimmed with nothing to press",
                                  "v0.5.1: Start your day arrives on its own, and the ring shows where the time went",
                                  "v0.5.1.1: Three log lines no longer write your words",
                                  "v0.5.1.2: The companion does what you ask",
                                  "v0.5.1.3: " + whats_new_entry(QStringLiteral("0.5.1.3")).title}));
    // Labels in capitals; the moved pairs as plain text, old name on the left.
    QStringList labels;
    for (QLabel* l : d->findChildren<QLabel*>(QStringLiteral("changelogSection"))) labels.append(l->text());
    EXPECT_TRUE(labels.contains(QStringLiteral("WHERE THINGS WENT")));
    EXPECT_TRUE(labels.contains(QStringLiteral("FIXED, AND ONE THING TO DO")));
    const auto from = d->findChildren<QLabel*>(QStringLiteral("changelogMovedFrom"));
    ASSERT_EQ(from.size(), 9);  // four pairs of 0.5.0, five of 0.5.1
    EXPECT_EQ(from.front()->text(), QStringLiteral("Roadmap"));
    EXPECT_EQ(from.front()->textFormat(), Qt::PlainText);
    EXPECT_EQ(d->findChildren<QLabel*>(QStringLiteral("changelogLead")).size(), 2);

    ASSERT_TRUE(d->got_it());
    EXPECT_EQ(d->got_it()->text(), QStringLiteral("Got it"));
    QTest::mouseClick(d->got_it(), Qt::LeftButton);
    EXPECT_FALSE(d && d->isVisible());
}

TEST(WhatsNew, ThePreviewShowsTheNewestEntryAndLeavesTheMarker) {
    WhatsNewFrame f;
    f.set_marker("0.5.1");
    ChangelogDialog* d = show_newest_entry(&f.window);
    ASSERT_TRUE(d);
    EXPECT_EQ(whats_new_versions(d->entries()), QStringList{QStringLiteral("0.5.1.3")});
    EXPECT_TRUE(d->isVisible());
    EXPECT_EQ(f.marker(), "0.5.1");
    // The real window still comes after the update.
    EXPECT_TRUE(maybe_show_changelog(&f.window, &f.config, QStringLiteral("0.5.1.3")));
}
