// The star rating offscreen: the star row's geometry, keys and paint; the
// rating form's send queue against the backend stand-in; the popup's
// closing; the header capsule's stamps.
#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QElapsedTimer>
#include <QImage>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>
#include <functional>

#include "core/config_manager.h"
#include "core/rating_capsule.h"
#include "core/review_client.h"
#include "core/session.h"
#include "core/settings.h"
#include "fakes/event_wait.h"
#include "fakes/fake_backend.h"
#include "fakes/log_watch.h"
#include "fakes/test_util.h"
#include "fakes/ui_ports.h"
#include "gui/preferences/rating/header_rating.h"
#include "gui/preferences/rating/rating_capsule.h"
#include "oslayer/fake/fake_os.h"

namespace orvane::gui::rating {
namespace {

using test::FakeBackend;

bool wait_until(const std::function<bool()>& pred, int ms = 10000) {
    QElapsedTimer t;
    t.start();
    while (!pred()) {
        if (t.elapsed() > ms) return false;
        orvane::test::run_events_once();
    }
    return true;
}

TEST(StarRow, GeometryKeysAndWords) {
    StarRow row(16, 3);
    EXPECT_EQ(row.size(), QSize(92, 18));
    EXPECT_EQ(row.accessibleName(), QStringLiteral("Star rating"));
    EXPECT_EQ(row.accessibleDescription(), QStringLiteral("No rating yet"));
    row.set_rating(3);
    EXPECT_EQ(row.accessibleDescription(), QStringLiteral("3 of 5 stars"));
    row.set_rating(9);
    EXPECT_EQ(row.rating(), 5);

    // x ÷ 19, rounded down, plus 1.
    const std::pair<int, int> under[] = {{0, 1}, {18, 1}, {19, 2}, {37, 2}, {38, 3}, {75, 4}, {76, 5}, {91, 5},
                                         {95, 0}, {-1, 0}};
    for (auto [x, want] : under) EXPECT_EQ(row.star_at(x), want) << x;

    struct Case {
        const char* name;
        int rating;
        std::vector<Qt::Key> keys;
        int want_hover;
        int want_click;  // 0: no click
    };
    const std::vector<Case> cases = {
        {"Right from rating 3", 3, {Qt::Key_Right}, 4, 0},
        {"Right, Right from 3 stops at 5", 3, {Qt::Key_Right, Qt::Key_Right, Qt::Key_Right}, 5, 0},
        {"Left from nothing is 1", 0, {Qt::Key_Left}, 1, 0},
        {"Right from nothing is 1", 0, {Qt::Key_Right}, 1, 0},
        {"Return on the hovered star", 2, {Qt::Key_Right, Qt::Key_Return}, 3, 3},
        {"Enter on the rating", 4, {Qt::Key_Enter}, 0, 4},
        {"Space on the rating", 2, {Qt::Key_Space}, 0, 2},
        {"Return with nothing", 0, {Qt::Key_Return}, 0, 0},
    };
    for (const auto& c : cases) {
        StarRow r;
        r.set_rating(c.rating);
        QSignalSpy clicks(&r, &StarRow::clicked);
        for (Qt::Key k : c.keys) QTest::keyClick(&r, k);
        EXPECT_EQ(r.hover_value(), c.want_hover) << c.name;
        if (c.want_click) {
            ASSERT_EQ(clicks.count(), 1) << c.name;
            EXPECT_EQ(clicks[0][0].toInt(), c.want_click) << c.name;
        } else {
            EXPECT_EQ(clicks.count(), 0) << c.name;
        }
        if (c.want_hover) {
            EXPECT_EQ(r.toolTip(), c.want_hover == 1 ? "1 star" : QString("%1 stars").arg(c.want_hover));
        }
    }

    // The pointer: a release over the fourth star clicks 4.
    StarRow r;
    QSignalSpy clicks(&r, &StarRow::clicked);
    QTest::mouseClick(&r, Qt::LeftButton, {}, QPoint(4 * 19 - 10, 9));
    ASSERT_EQ(clicks.count(), 1);
    EXPECT_EQ(clicks[0][0].toInt(), 4);
}

TEST(StarRow, PaintsFilledAndOutlinedStars) {
    StarRow row(16, 3);
    row.set_rating(2);
    QImage img(row.size(), QImage::Format_ARGB32);
    img.fill(Qt::black);
    row.render(&img, QPoint(), QRegion(), QWidget::DrawChildren);
    const auto centre = [&](int i) { return QColor(img.pixel(i * 19 + 8, 9)); };
    // Filled amber in the first two, dark inside the other three.
    for (int i : {0, 1}) {
        EXPECT_GT(centre(i).red(), 200) << i;
        EXPECT_GT(centre(i).green(), 150) << i;
        EXPECT_LT(centre(i).blue(), 110) << i;
    }
    for (int i : {2, 3, 4}) EXPECT_LT(centre(i).red(), 40) << i;
    // The outlined ones still show their edge: amber pixels in their box.
    for (int i : {2, 3, 4}) {
        int amber = 0;
        for (int x = i * 19; x < i * 19 + 16; ++x)
            for (int y = 0; y < 18; ++y)
                if (QColor(img.pixel(x, y)).red() > 90) ++amber;
        EXPECT_GT(amber, 10) << i;
    }
}

class RatingFormTest : public ::testing::Test {
protected:
    void SetUp() override {
        fake.add_account("rater@example.org", "a long password");
        token = fake.session_for("rater@example.org");
    }
    void TearDown() override {
        EXPECT_TRUE(wait_until([] { return SendWorker::live() == 0; }));
        EXPECT_EQ(log.line_with("kind words"), "");
    }
    Sender sender() {
        return [base = fake.base_url(), token = token](int rating, const std::string& note, bool publish) {
            return review::submit_review(base, token, rating, note, publish, "0.5.1.3");
        };
    }
    // The bodies of every review request, in order.
    std::vector<json> sent() const {
        std::vector<json> out;
        for (const auto& r : fake.requests("POST /v1/reviews")) out.push_back(r.json_body());
        return out;
    }
    FakeBackend::Reply held() {
        FakeBackend::Reply r;
        r.hold = true;
        r.body = json{{"ok", true}};
        return r;
    }
    FakeBackend fake;
    std::string token;
    test::LogWatch log;
    // The policy link's browser.
    test::FakeUiPorts ui;
};

TEST_F(RatingFormTest, ThePolicyLinkOpensThroughThePorts) {
    RatingForm form(ui, sender());
    auto* hint = form.findChild<QLabel*>(QStringLiteral("ratingHint"));
    ASSERT_NE(hint, nullptr);
    EXPECT_FALSE(hint->openExternalLinks());
    EXPECT_TRUE(hint->text().contains(QString::fromLatin1(POLICY_URL)));
    emit hint->linkActivated(QString::fromLatin1(POLICY_URL));
    EXPECT_EQ(ui.opened_links, std::vector<std::string>{POLICY_URL});
}

TEST_F(RatingFormTest, AStarSendsAtOnceAndSubmitSendsTheWords) {
    RatingForm form(ui, sender());
    QSignalSpy expanded(&form, &RatingForm::expanded);
    QSignalSpy rated(&form, &RatingForm::rated);
    EXPECT_FALSE(form.is_expanded());
    form.choose(3);
    EXPECT_TRUE(form.is_expanded());
    EXPECT_EQ(expanded.count(), 1);
    ASSERT_TRUE(wait_until([&] { return rated.count() == 1; }));
    form.note_box->setPlainText(QStringLiteral("  kind words  "));
    form.share_box->setChecked(true);
    form.submit();
    EXPECT_FALSE(form.submit_btn->isEnabled());
    EXPECT_EQ(form.status_text(), QString::fromUtf8(SENDING));
    ASSERT_TRUE(wait_until([&] { return form.submitted_ok(); }));
    EXPECT_EQ(form.status_text(), QString::fromUtf8(THANKS_PUBLISHED));
    EXPECT_FALSE(form.submit_btn->isEnabled());
    const auto reviews = fake.reviews();
    ASSERT_EQ(reviews.size(), 2u);
    EXPECT_EQ(reviews[0]["rating"], 3);
    EXPECT_EQ(reviews[0]["note"], "");
    EXPECT_EQ(reviews[0]["publish_note"], false);
    EXPECT_EQ(reviews[1]["rating"], 3);
    EXPECT_EQ(reviews[1]["note"], "kind words");
    EXPECT_EQ(reviews[1]["publish_note"], true);
    EXPECT_EQ(expanded.count(), 1);
}

TEST_F(RatingFormTest, AWaitingStarIsReplacedBySubmitNeverTheOtherWay) {
    {  // Star 4 runs, star 5 waits, Submit takes its place: one submit with 5.
        fake.queue("POST /v1/reviews", held());
        RatingForm form(ui, sender());
        form.choose(4);
        ASSERT_TRUE(fake.wait_held("POST /v1/reviews"));
        form.choose(5);
        form.note_box->setPlainText(QStringLiteral("kind words"));
        form.submit();
        fake.release();
        ASSERT_TRUE(wait_until([&] { return form.submitted_ok(); }));
        const auto reviews = sent();
        ASSERT_EQ(reviews.size(), 2u);
        EXPECT_EQ(reviews[0]["rating"], 4);
        EXPECT_EQ(reviews[0]["note"], "");
        EXPECT_EQ(reviews[1]["rating"], 5);
        EXPECT_EQ(reviews[1]["note"], "kind words");
    }
}

TEST_F(RatingFormTest, AStarAfterAWaitingSubmitRidesOnIt) {
    fake.queue("POST /v1/reviews", held());
    RatingForm form(ui, sender());
    form.choose(2);
    ASSERT_TRUE(fake.wait_held("POST /v1/reviews"));
    form.note_box->setPlainText(QStringLiteral("kind words"));
    form.submit();
    form.choose(3);  // the submit waits on; it now carries 3
    fake.release();
    ASSERT_TRUE(wait_until([&] { return form.submitted_ok(); }));
    ASSERT_TRUE(wait_until([] { return SendWorker::live() == 0; }));
    const auto reviews = sent();
    ASSERT_EQ(reviews.size(), 2u);
    EXPECT_EQ(reviews[0]["rating"], 2);
    EXPECT_EQ(reviews[1]["rating"], 3);
    EXPECT_EQ(reviews[1]["note"], "kind words");
}

TEST_F(RatingFormTest, FailuresSayWhatHappenedAndKeepTheWords) {
    // No session: nothing is sent, the form says to sign in.
    {
        RatingForm form(ui);  // no sender at all
        form.choose(3);
        EXPECT_EQ(form.status_text(), QString::fromUtf8(ERR_SIGNIN));
        EXPECT_TRUE(form.status_is_problem());
    }
    {
        os::fake::ScopedFakePlatform fp;
        test::TempDir dir;
        ConfigManager config(dir.file("config.json"));
        config.set({"zuveve_backend_url"}, fake.base_url());
        RatingForm form(ui, make_rating_sender(&config));
        form.choose(3);
        ASSERT_TRUE(wait_until([&] { return !form.status_text().isEmpty(); }));
        EXPECT_EQ(form.status_text(), QString::fromUtf8(ERR_SIGNIN));
    }
    EXPECT_EQ(fake.count("POST /v1/reviews"), 0);

    // A star that fails, then a submit that fails: the words stay.
    RatingForm form(ui, sender());
    QSignalSpy finished(&form, &RatingForm::finished);
    fake.queue("POST /v1/reviews", FakeBackend::json_reply(500, json::object()));
    form.choose(4);
    ASSERT_TRUE(wait_until([&] { return form.status_text() == QString::fromUtf8(ERR_STAR); }));
    form.note_box->setPlainText(QStringLiteral("kind words"));
    fake.queue("POST /v1/reviews", FakeBackend::raw_reply(200, "not json"));
    form.submit();
    ASSERT_TRUE(wait_until([&] { return finished.count() == 1; }));
    EXPECT_EQ(finished[0][0].toBool(), false);
    EXPECT_EQ(form.status_text(), QString::fromUtf8(ERR_SUBMIT));
    EXPECT_TRUE(form.submit_btn->isEnabled());
    EXPECT_EQ(form.note_text(), QStringLiteral("kind words"));
    // The next Submit sends the rating again with the words.
    form.submit();
    ASSERT_TRUE(wait_until([&] { return form.submitted_ok(); }));
    EXPECT_EQ(fake.reviews().back()["rating"], 4);
}

TEST_F(RatingFormTest, ThePopupClosesItselfAfterThanks) {
    QWidget anchor;
    anchor.setGeometry(100, 100, 120, 28);
    anchor.show();
    struct Case {
        const char* name;
        const char* words;
        const char* thanks;
        int close_ms;
    };
    const Case cases[] = {
        {"words held off the site", "kind words, mail me at someone@example.org", THANKS_HELD, HELD_CLOSE_MS},
        {"a plain success", "", THANKS, THANKS_CLOSE_MS},
    };
    for (const auto& c : cases) {
        RatingPopup popup(ui, sender());
        QSignalSpy closed(&popup, &RatingPopup::closed);
        popup.open_for(&anchor, 5);
        EXPECT_TRUE(popup.isVisible()) << c.name;
        EXPECT_EQ(popup.form->rating(), 5) << c.name;
        EXPECT_TRUE(popup.form->is_expanded()) << c.name;
        popup.form->note_box->setPlainText(QString::fromUtf8(c.words));
        popup.form->share_box->setChecked(true);
        popup.form->submit();
        ASSERT_TRUE(wait_until([&] { return popup.form->submitted_ok(); })) << c.name;
        EXPECT_EQ(popup.form->status_text(), QString::fromUtf8(c.thanks)) << c.name;
        EXPECT_TRUE(popup.close_timer()->isActive()) << c.name;
        EXPECT_EQ(popup.close_timer()->interval(), c.close_ms) << c.name;
        popup.close_timer()->setInterval(0);
        popup.close_timer()->start();
        ASSERT_TRUE(wait_until([&] { return !popup.isVisible(); })) << c.name;
        EXPECT_EQ(closed.count(), 1) << c.name;
    }
    // A failed submit keeps it open.
    RatingPopup popup(ui, sender());
    popup.open_for(&anchor, 2);
    ASSERT_TRUE(wait_until([] { return SendWorker::live() == 0; }));
    fake.queue("POST /v1/reviews", FakeBackend::json_reply(429, json::object()));
    popup.form->submit();
    ASSERT_TRUE(wait_until([&] { return popup.form->status_text() == QString::fromUtf8(ERR_SUBMIT); }));
    EXPECT_FALSE(popup.close_timer()->isActive());
    EXPECT_TRUE(popup.isVisible());
}

class HeaderRatingTest : public ::testing::Test {
protected:
    HeaderRating::Services services(bool* signed_in) {
        HeaderRating::Services s;
        s.config = &config;
        s.signed_in = [signed_in] { return *signed_in; };
        s.make_sender = [] { return Sender(); };
        return s;
    }
    test::TempDir dir;
    ConfigManager config{dir.file("config.json")};
    test::FakeUiPorts ui;
};

TEST_F(HeaderRatingTest, TheCapsuleFollowsTheSessionAndItsStamps) {
    bool in = false;
    QWidget bar;
    HeaderRating rating(ui, services(&in));
    RatingCapsule* capsule = rating.make_capsule(&bar);
    bar.show();
    EXPECT_EQ(capsule->objectName(), QStringLiteral("ratingCapsule"));
    EXPECT_EQ(capsule->accessibleName(), QString::fromUtf8(CAPSULE_NAME));
    EXPECT_EQ(capsule->minimumSizeHint().width(), 0);
    EXPECT_FALSE(capsule->wanted());  // made not wanted
    EXPECT_FALSE(capsule->isVisible());
    rating.refresh_rating_capsule();
    EXPECT_FALSE(capsule->isVisible());  // signed out
    in = true;
    rating.refresh_rating_capsule();
    EXPECT_TRUE(capsule->isVisible());

    // The header folds it away and gives it back.
    capsule->set_collapsed(true);
    EXPECT_FALSE(capsule->isVisible());
    capsule->set_collapsed(false);
    EXPECT_TRUE(capsule->isVisible());

    // A rating taken while its popup is open waits for the popup to close.
    capsule->starClicked(4);
    ASSERT_TRUE(rating.popup());
    EXPECT_TRUE(rating.popup()->isVisible());
    EXPECT_EQ(capsule->stars->rating(), 4);
    rating.on_rating_taken(4);
    EXPECT_EQ(rating_capsule::rated(config), 4);
    EXPECT_TRUE(capsule->isVisible());
    rating.popup()->close();
    EXPECT_FALSE(capsule->isVisible());
}

TEST_F(HeaderRatingTest, TheXHidesItForGoodAndARatingElsewhereToo) {
    bool in = true;
    {
        QWidget bar;
        HeaderRating rating(ui, services(&in));
        RatingCapsule* capsule = rating.make_capsule(&bar);
        bar.show();
        rating.refresh_rating_capsule();
        ASSERT_TRUE(capsule->isVisible());
        capsule->x_btn->click();
        EXPECT_FALSE(capsule->isVisible());
        EXPECT_TRUE(rating_capsule::dismissed(config));
    }
    {  // A restart over the same configuration.
        ConfigManager again(dir.file("config.json"));
        QWidget bar;
        HeaderRating::Services s = services(&in);
        s.config = &again;
        HeaderRating rating(ui, std::move(s));
        RatingCapsule* capsule = rating.make_capsule(&bar);
        bar.show();
        rating.refresh_rating_capsule();
        EXPECT_FALSE(capsule->isVisible());
        // The developer reset brings it back; a rating from the feedback
        // form (no popup open) takes it away at once.
        rating_capsule::reset(again);
        rating.refresh_rating_capsule();
        EXPECT_TRUE(capsule->isVisible());
        rating.on_rating_taken(5);
        EXPECT_FALSE(capsule->isVisible());
    }
}

}  // namespace
}  // namespace orvane::gui::rating
