// What is behind the Today page's numbers: whole minutes that add up to the
// ring, the nudge list newest first with what it cannot show, the lists'
// cap and show-more, the stat card that unfolds on a click or a key, and
// the ring's panel that stays shut without a fill.
#include <gtest/gtest.h>

#include <QApplication>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <QVBoxLayout>

#include "core/clock.h"
#include "gui/day/stat_breakdown/stat_breakdown.h"
#include "gui/theme/motion.h"
#include "gui/day/today/today_page.h"

namespace orvane::gui::stat_breakdown {
namespace {

QStringList breakdown_texts(QWidget* w) {
    QStringList out;
    for (QLabel* l : w->findChildren<QLabel*>())
        if (!l->isHidden() && !l->text().isEmpty()) out << l->text();
    for (QPushButton* b : w->findChildren<QPushButton*>())
        if (!b->isHidden()) out << b->text();
    return out;
}

long long breakdown_sum(const MinuteRows& m) {
    long long s = m.unattributed;
    for (const auto& r : m.rows) s += r.minutes;
    return s;
}

TEST(MinuteRows, WholeMinutesAddUpToTheRing) {
    struct Case {
        const char* name;
        double total;
        json sources;
        std::vector<MinuteRow> rows;
        long long unattributed;
    };
    const Case cases[] = {
        {"a remainder that rounds down",
         42.7,
         {{"chrome.exe", 30.2}, {"news.example.com", 10.1}},
         {{"Google Chrome", 30}, {"news.example.com", 10}},
         2},
        {"a part below a minute", 10, {{"alpha", 9.6}, {"beta", 0.4}}, {{"Alpha", 10}, {"Beta", 0}}, 0},
        {"nothing named", 0.5, json::object(), {}, 0},
        {"two spellings of one app are one row",
         20,
         {{"chrome.exe", 8.0}, {"chrome", 7.0}, {"Docs.Example.COM", 5.0}},
         {{"Google Chrome", 15}, {"docs.example.com", 5}},
         0},
        {"values that are not minutes are skipped",
         3,
         {{"alpha", "2"}, {"beta", "lots"}, {"gamma", -1}, {"delta", nullptr}},
         {{"Alpha", 2}},
         1},
        // Named minutes above the total: the rows still add up to the 1
        // minute the ring shows, however many passes that takes.
        {"named minutes above the total", 1, {{"alpha", 3.5}, {"beta", 3.5}}, {{"Alpha", 1}, {"Beta", 0}}, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const MinuteRows m = minute_rows(c.total, c.sources);
        EXPECT_EQ(m.rows, c.rows);
        EXPECT_EQ(m.unattributed, c.unattributed);
        EXPECT_EQ(breakdown_sum(m), static_cast<long long>(c.total));
    }
}

TEST(SourceLabel, SitesInLowerCaseAppsByTheirEverydayName) {
    EXPECT_EQ(source_label(QStringLiteral("  News.Example.com ")), QStringLiteral("news.example.com"));
    EXPECT_EQ(source_label(QStringLiteral("chrome.exe")), QStringLiteral("Google Chrome"));
    EXPECT_EQ(source_label(QStringLiteral("Safari.APP")), source_label(QStringLiteral("safari")));
    EXPECT_EQ(source_label(QStringLiteral("my file.txt")), source_label(QStringLiteral("my file.txt")).trimmed());
    EXPECT_EQ(source_label(QStringLiteral("   ")), QString());
}

TEST(NudgeEntries, NewestFirstAndTheUnlistedCount) {
    const json nudges = json::array({json{{"at", 100}, {"said", "first"}}, "not a record",
                                     json{{"said", "no time"}}, json{{"at", 300}, {"said", "last"}}});
    const NudgeEntries e = nudge_entries(5, nudges);
    ASSERT_EQ(e.listed.size(), 3u);
    EXPECT_EQ(e.listed[0]["said"], "last");
    EXPECT_EQ(e.listed[1]["said"], "first");
    EXPECT_EQ(e.listed[2]["said"], "no time");
    EXPECT_EQ(e.unlisted, 2);
    EXPECT_EQ(nudge_entries(1, nudges).unlisted, 0);  // never below 0
}

TEST(NudgeWords, ClockKindAndTheUnlistedLine) {
    // English whatever the locale.
    const QLocale before;
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    const double nine_oh_five = QDateTime(QDate(2026, 12, 16), QTime(9, 5), Qt::LocalTime).toSecsSinceEpoch();
    const double half_past_noon = QDateTime(QDate(2026, 12, 16), QTime(12, 30), Qt::LocalTime).toSecsSinceEpoch();
    EXPECT_EQ(nudge_clock(nine_oh_five), QStringLiteral("9:05 am"));
    EXPECT_EQ(nudge_clock(half_past_noon), QStringLiteral("12:30 pm"));
    EXPECT_EQ(nudge_clock("soon"), QString());
    QLocale::setDefault(before);
    EXPECT_EQ(kind_words(QStringLiteral("warn")), QStringLiteral("nudge"));
    EXPECT_EQ(kind_words(QStringLiteral("block warning")), QStringLiteral("warning before a block"));
    EXPECT_EQ(kind_words(QStringLiteral("hush")), QStringLiteral("hush"));
    EXPECT_EQ(unlisted_line(3),
              QStringLiteral("3 earlier nudges were counted before this list was kept, so what they said cannot be "
                             "shown."));
    EXPECT_EQ(unlisted_line(1),
              QStringLiteral("1 earlier nudge was counted before this list was kept, so what they said cannot be "
                             "shown."));
}

TEST(StatDetails, MinutesAndNudgeLists) {
    StatDetails d;
    d.show_minutes(0.5, json::object(), QStringLiteral("focused"));
    EXPECT_EQ(d.row_count(), 0);
    EXPECT_TRUE(breakdown_texts(&d).contains(QString::fromLatin1(NOTHING_COUNTED)));

    d.show_minutes(42.7, json{{"chrome.exe", 30.2}, {"news.example.com", 10.1}}, QStringLiteral("focused"));
    const QStringList minutes = breakdown_texts(&d);
    EXPECT_TRUE(minutes.contains(QStringLiteral("30 min")));
    EXPECT_TRUE(minutes.contains(QStringLiteral("10 min")));
    EXPECT_TRUE(minutes.contains(QString::fromLatin1(UNNAMED_MINUTES).arg(2)));

    const double at = QDateTime(QDate(2026, 12, 16), QTime(9, 5), Qt::LocalTime).toSecsSinceEpoch();
    d.show_nudges(4, json::array({json{{"at", at}, {"kind", "block warning"}, {"for", "chrome.exe"}, {"why", " late "}}}));
    const QStringList nudges = breakdown_texts(&d);
    EXPECT_EQ(d.row_count(), 1);
    EXPECT_TRUE(nudges.contains(QStringLiteral("9:05 am  \u00b7  warning before a block")));
    EXPECT_TRUE(nudges.contains(QString::fromLatin1(BLOCK_WARNING_UNSAID)));
    EXPECT_TRUE(nudges.contains(QStringLiteral("For: Google Chrome  \u00b7  late")));
    EXPECT_TRUE(nudges.contains(unlisted_line(3)));

    d.show_nudges(1, json::array({json{{"at", at}, {"kind", "warn"}, {"said", "<b>Back to it</b>"}}}));
    const QStringList warn = breakdown_texts(&d);
    EXPECT_TRUE(warn.contains(QStringLiteral("9:05 am  \u00b7  nudge")));
    EXPECT_TRUE(warn.contains(QStringLiteral("<b>Back to it</b>")));  // shown as written
    for (QLabel* l : d.findChildren<QLabel*>()) EXPECT_EQ(l->textFormat(), Qt::PlainText);

    d.show_nudges(0, json::array());
    EXPECT_TRUE(breakdown_texts(&d).contains(QString::fromLatin1(NO_NUDGES)));
}

// A stat card as the Today page makes it, under the opener.
struct OpenerRig {
    QWidget host;
    QFrame* card;
    std::vector<QString> fills;
    json sources;
    std::unique_ptr<StatCardOpener> opener;

    OpenerRig() {
        auto* col = new QVBoxLayout(&host);
        card = today::TodayPage::make_stat_card(QStringLiteral("NUDGES SENT"), QStringLiteral("6"),
                                                QStringLiteral("#A7ADB8"))
                   .first;
        col->addWidget(card);
        for (int i = 0; i < 6; ++i) sources[QStringLiteral("app%1").arg(i).toStdString()] = 10.0 + i;
        opener = std::make_unique<StatCardOpener>(
            std::vector<std::pair<QString, QFrame*>>{{QStringLiteral("nudges"), card}},
            [this](const QString& key, StatDetails& d) {
                fills.push_back(key);
                d.show_minutes(100, sources, key);
            });
        host.resize(400, 600);
        host.show();
    }
    StatDetails* details() { return opener->details(QStringLiteral("nudges")); }
    void click_card() { QTest::mouseClick(card, Qt::LeftButton, {}, QPoint(20, 12)); }
};

TEST(StatCardOpener, SixSourcesFoldToFiveUntilShowMore) {
    OpenerRig rig;
    rig.click_card();
    ASSERT_EQ(rig.opener->open_key(), QStringLiteral("nudges"));
    StatDetails* d = rig.details();
    EXPECT_TRUE(d->isVisible());
    EXPECT_EQ(d->row_count(), 5);
    ASSERT_TRUE(d->more_button());
    EXPECT_EQ(d->more_button()->text(), QStringLiteral("Show 1 more"));
    // The link is the button's, not a click on the card.
    QTest::mouseClick(d->more_button(), Qt::LeftButton);
    EXPECT_EQ(rig.opener->open_key(), QStringLiteral("nudges"));
    EXPECT_EQ(d->row_count(), 6);
    // A refresh while open keeps everything shown.
    rig.opener->refresh();
    EXPECT_EQ(d->row_count(), 6);
    // Closing and opening again starts folded.
    rig.click_card();
    EXPECT_TRUE(rig.opener->open_key().isEmpty());
    EXPECT_FALSE(d->isVisible());
    rig.click_card();
    EXPECT_EQ(d->row_count(), 5);
}

// The card glows while the pointer is over it, and the glow fades after.
TEST(StatCardOpener, TheCardGlowsUnderThePointer) {
    OpenerRig rig;
    auto* glow = rig.card->findChild<theme::motion::HoverGlow*>();
    ASSERT_NE(glow, nullptr);
    ASSERT_EQ(rig.card->graphicsEffect(), glow->effect());
    QEvent enter(QEvent::Enter);
    QApplication::sendEvent(rig.card, &enter);
    EXPECT_TRUE(glow->effect()->isEnabled());
    ASSERT_NE(glow->current_ramp(), nullptr);
    EXPECT_EQ(glow->current_ramp()->endValue().toDouble(), 1.0);
    QEvent leave(QEvent::Leave);
    QApplication::sendEvent(rig.card, &leave);
    ASSERT_NE(glow->current_ramp(), nullptr);
    EXPECT_EQ(glow->current_ramp()->endValue().toDouble(), 0.0);
}

TEST(StatCardOpener, KeysOpenAndCloseTheFocusedCard) {
    OpenerRig rig;
    rig.card->setFocus();
    QApplication::setActiveWindow(&rig.host);
    ASSERT_TRUE(rig.card->hasFocus());
    QTest::keyClick(rig.card, Qt::Key_Return);
    EXPECT_EQ(rig.opener->open_key(), QStringLiteral("nudges"));
    QTest::keyClick(rig.card, Qt::Key_Enter);
    EXPECT_TRUE(rig.opener->open_key().isEmpty());
    QTest::keyClick(rig.card, Qt::Key_Space);
    EXPECT_EQ(rig.opener->open_key(), QStringLiteral("nudges"));
    EXPECT_EQ(rig.fills, (std::vector<QString>{QStringLiteral("nudges"), QStringLiteral("nudges")}));
    // The chevron sits in the head row, after the label.
    auto* head = qobject_cast<QHBoxLayout*>(rig.card->layout()->itemAt(0)->layout());
    ASSERT_TRUE(head);
    EXPECT_TRUE(qobject_cast<QLabel*>(head->itemAt(head->count() - 1)->widget()));
}

TEST(RingBreakdown, ExpandWaitsForAFillAndFillsBothLists) {
    RingBreakdown panel;
    panel.expand();
    EXPECT_FALSE(panel.is_open());
    std::vector<QString> keys;
    panel.set_fill([&](const QString& key, StatDetails& d) {
        keys.push_back(key);
        d.show_minutes(key == QLatin1String("focused") ? 12 : 3, json{{"alpha", 2.0}}, key);
    });
    panel.toggle();
    EXPECT_TRUE(panel.is_open());
    EXPECT_EQ(keys, (std::vector<QString>{QStringLiteral("focused"), QStringLiteral("distracted")}));
    EXPECT_EQ(panel.details(QStringLiteral("focused"))->row_count(), 1);
    QTest::mouseClick(panel.hide_link(), Qt::LeftButton);
    EXPECT_FALSE(panel.is_open());
    panel.refresh();  // shut: no fill
    EXPECT_EQ(keys.size(), 2u);
}

}  // namespace
}  // namespace orvane::gui::stat_breakdown
