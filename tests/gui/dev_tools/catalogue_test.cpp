// The catalogue the developer page is built from, and the sample data
// beside it: every row reaches a handler, and the fixtures keep the shapes
// the handlers step through.
#include <gtest/gtest.h>

#include <QFile>
#include <QRegularExpression>
#include <QStringList>
#include <algorithm>
#include <set>

#include "gui/developer/dev_tools/catalogue.h"
#include "gui/developer/dev_tools/fixtures.h"
#include "gui/developer/dev_tools/handlers.h"

using namespace orvane;
using namespace orvane::gui::dev_tools;

TEST(DevCatalogue, FortyTwoFamiliesInPageOrder) {
    const auto& families = catalogue();
    ASSERT_EQ(families.size(), 42u);
    // Spot checks across the list: the first, a titled arrow, the planning
    // family, the phases out of numeric order, and the last.
    EXPECT_EQ(families[0].title, QStringLiteral("Content tools"));
    EXPECT_EQ(families[5].title, QStringLiteral("Notifications (founder \u2192 user channel)"));
    EXPECT_EQ(families[12].title, QStringLiteral("Planning by a connected app"));
    EXPECT_EQ(families[26].title, QStringLiteral("Browser extension (phase 10: the site decides when to look)"));
    EXPECT_EQ(families[27].title,
              QStringLiteral("Browser extension (phase 4c: presentation, and reporting on the event)"));
    EXPECT_EQ(families[41].title, QStringLiteral("Settings that disagree (2026-09-21)"));
    std::set<QString> titles;
    for (const auto& f : families) EXPECT_TRUE(titles.insert(f.title).second) << f.title.toStdString();
}

TEST(DevCatalogue, EveryRowResolvesToACallable) {
    const auto& outside = outside_handlers();
    const auto listed = [](const std::vector<std::string>& list, const std::string& name) {
        return std::find(list.begin(), list.end(), name) != list.end();
    };
    int rows = 0;
    std::set<QString> labels;
    for (const auto& family : catalogue())
        for (const auto& row : family.rows) {
            ++rows;
            SCOPED_TRACE(row.label.toStdString());
            const bool ours = handlers().find(row.handler) != nullptr;
            const bool elsewhere = listed(outside, row.handler);
            EXPECT_EQ(int(ours) + int(elsewhere), 1) << row.handler << ": exactly one owner";
            EXPECT_FALSE(row.tooltip.trimmed().isEmpty());
            EXPECT_TRUE(labels.insert(row.label).second) << "label twice";
        }
    EXPECT_EQ(rows, 312);
}

// The checked-in list of every family and button, in page order, with the
// handler and bound argument of each: a renamed, dropped or reordered
// button shows up as the first line that differs.
TEST(DevCatalogue, FamiliesAndButtonsMatchTheCheckedInList) {
    const QByteArray root = qgetenv("ORVANE_SOURCE_DIR");
    ASSERT_FALSE(root.isEmpty()) << "ORVANE_SOURCE_DIR is not set";
    QFile file(QString::fromUtf8(root) + QStringLiteral("/tests/gui/golden/dev_catalogue.txt"));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly | QIODevice::Text));
    QStringList expected;
    // Family lines start "## "; other lines starting "#" are comments.
    for (const QString& line : QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'))) {
        const bool comment = line.startsWith(QLatin1Char('#')) && !line.startsWith(QStringLiteral("## "));
        if (!line.isEmpty() && !comment) expected << line;
    }
    QStringList actual;
    int n = 0;
    for (const auto& family : catalogue()) {
        actual << QStringLiteral("## %1 %2").arg(++n).arg(family.title);
        for (const auto& row : family.rows)
            actual << row.label + QStringLiteral(" | ") + QString::fromStdString(row.handler) + QStringLiteral(" | ") +
                          QString::fromStdString(row.arg.dump());
    }
    for (qsizetype i = 0; i < std::min(expected.size(), actual.size()); ++i)
        ASSERT_EQ(actual[i].toStdString(), expected[i].toStdString()) << "line " << i;
    EXPECT_EQ(actual.size(), expected.size());
    EXPECT_EQ(actual.size(), 42 + 312);
}

// A tooltip is what the page's search reads besides the label: one to six
// plain sentences, short enough to read while hovering.
TEST(DevCatalogue, TooltipsAreOneToSixSentences) {
    const QRegularExpression end(QStringLiteral("[.!?](\\s|$)"));
    for (const auto& family : catalogue())
        for (const auto& row : family.rows) {
            SCOPED_TRACE(row.label.toStdString());
            const auto sentences = row.tooltip.count(end);
            EXPECT_GE(sentences, 1);
            EXPECT_LE(sentences, 6);
            EXPECT_LT(row.tooltip.size(), 700);
        }
}

TEST(DevFixtures, TheSamplesKeepTheirShape) {
    const QString typing = QString::fromUtf16(DEV_TYPING_SAMPLE);
    EXPECT_EQ(typing.size(), 296);
    EXPECT_EQ(typing.split(QRegularExpression(QStringLiteral("\\s+")), Qt::SkipEmptyParts).size(), 57);
    for (const QString& ch : {QStringLiteral("\u00e9"), QStringLiteral("\u201c"), QStringLiteral("\u201d")})
        EXPECT_EQ(typing.count(ch), 1) << ch.toStdString();
    const QString intent = QString::fromUtf8(DEV_LONG_INTENT);
    EXPECT_EQ(intent.size(), 533);
    EXPECT_EQ(intent.count(QRegularExpression(QStringLiteral("[.!?](\\s|$)"))), 5);

    const auto& cases = dev_reason_cases();
    ASSERT_EQ(cases.size(), 13u);
    EXPECT_EQ(cases.front().label, QStringLiteral("drift, confident"));
    EXPECT_EQ(cases.back().label, QStringLiteral("long rows, expandable"));
    // Only the legacy case sends the old-style record; the stale read is the
    // fresh one two hundred seconds on.
    for (const auto& c : cases)
        EXPECT_EQ(c.fields.is_null(), c.label == QStringLiteral("legacy payload, headline only"))
            << c.label.toStdString();
    json fresh = cases[2].fields, stale = cases[3].fields;
    EXPECT_EQ(stale["cache_age_s"], 200);
    fresh.erase("cache_age_s");
    stale.erase("cache_age_s");
    EXPECT_EQ(fresh, stale);
    for (const auto& c : cases) EXPECT_TRUE(c.severity == "warn" || c.severity == "block");

    const auto& sizes = dev_laptop_sizes();
    ASSERT_EQ(sizes.size(), 4u);
    const int heights[] = {768, 720, 617, 540};
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(sizes[i].width, 1366);
        EXPECT_EQ(sizes[i].height, heights[i]);
    }

    const json& survey = sample_survey();
    EXPECT_EQ(survey["id"], "better-for-you");
    ASSERT_EQ(survey["questions"].size(), 4u);
    std::vector<std::string> types;
    for (const auto& question : survey["questions"]) types.push_back(question["type"]);
    EXPECT_EQ(types, (std::vector<std::string>{"rating", "text", "choice", "text"}));
    EXPECT_EQ(survey["questions"][2]["choices"].size(), 5u);

    EXPECT_EQ(dev_task_mode_samples().size(), 5u);
    EXPECT_EQ(dev_unfinished_samples().size(), 3u);
    EXPECT_EQ(dev_cal_past().size(), 5u);
    EXPECT_EQ(dev_cal_ahead().size(), 4u);
    EXPECT_TRUE(dev_cal_ahead()[1].plan.mission.isEmpty());
    EXPECT_EQ(dev_cal_goals().size(), 3u);
    EXPECT_EQ(dev_cal_reminders().size(), 4u);
    EXPECT_EQ(dev_cal_alarms().size(), 2u);
    EXPECT_EQ(dev_cal_blocks().front().first, 0);
    EXPECT_EQ(dev_cal_blocks().front().second.size(), 3u);

    const auto& dump = dev_brain_dump_samples();
    ASSERT_EQ(dump.size(), 30u);
    const std::set<QString> kinds = {"task", "idea", "question", "note", "reminder"};
    int without_topic = 0;
    for (const auto& s : dump) {
        EXPECT_TRUE(kinds.count(s.category)) << s.text.toStdString();
        if (s.topic.isEmpty()) ++without_topic;
    }
    EXPECT_EQ(without_topic, 9);
}

TEST(DevFixtures, LookupsFallBackToTheBareReason) {
    EXPECT_EQ(hold_sentence("paused"),
              QStringLiteral("Held back, because monitoring is paused. It waits in the queue and goes out when that "
                             "lifts, or times out if it does not."));
    EXPECT_TRUE(hold_sentence("storm").startsWith(QStringLiteral("Held back, because storm. ")));
    EXPECT_EQ(present_sentence("corner"),
              QStringLiteral("It will be drawn the corner only, louder, until you close it."));
    EXPECT_EQ(present_sentence("sideways"), QStringLiteral("It will be drawn sideways."));
    EXPECT_EQ(draft_why_not("has_words"), QStringLiteral("there are words on the page already"));
    EXPECT_EQ(draft_why_not("odd"), QStringLiteral("odd"));
    EXPECT_EQ(blocks_hold_words("away"), QStringLiteral("away mode is on"));
    EXPECT_EQ(blocks_hold_words("odd"), QStringLiteral("odd"));
}

TEST(DevFixtures, ASteppedSampleWrapsAfterItsLast) {
    Stepper step;
    const int n = static_cast<int>(dev_reason_cases().size());
    std::vector<int> seen;
    for (int i = 0; i < n + 1; ++i) seen.push_back(step.next(n));
    EXPECT_EQ(seen.front(), 0);
    EXPECT_EQ(seen[n - 1], n - 1);
    EXPECT_EQ(seen[n], 0);  // the fourteenth press shows the first again
    Stepper sizes;
    for (int i = 0; i < 4; ++i) sizes.next(4);
    EXPECT_EQ(sizes.next(4), 0);
    // A list that shrank between presses starts within it.
    Stepper shrink;
    for (int i = 0; i < 3; ++i) shrink.next(4);
    EXPECT_EQ(shrink.next(2), 1);
}

TEST(DevFixtures, NoHostOutsideTheReservedExampleDomains) {
    // A dotted name ending in letters, or anything after a scheme.
    const QRegularExpression host(
        QStringLiteral("(?:[a-z][a-z0-9+.-]*://([^/\\s]+))|\\b((?:[a-z0-9-]+\\.)+[a-z]{2,})\\b"),
        QRegularExpression::CaseInsensitiveOption);
    const auto reserved = [](const QString& h) {
        const QString l = h.toLower();
        for (const char* end : {"example.com", "example.org", "example.net", ".example", ".test", ".invalid"})
            if (l == QLatin1String(end) || l.endsWith(QLatin1String(end))) return true;
        return false;
    };
    int checked = 0;
    for (const QString& text : every_fixture_text()) {
        ++checked;
        auto it = host.globalMatch(text);
        while (it.hasNext()) {
            const auto m = it.next();
            const QString name = m.captured(1).isEmpty() ? m.captured(2) : m.captured(1);
            // The made-up extension origin has no domain at all.
            if (!name.contains(QLatin1Char('.'))) continue;
            EXPECT_TRUE(reserved(name)) << name.toStdString() << " in: " << text.toStdString();
        }
        EXPECT_FALSE(text.contains(QLatin1Char('@'))) << text.toStdString();
    }
    EXPECT_GT(checked, 200);
}
