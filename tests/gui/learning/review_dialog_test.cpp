// The sit-down review over a real store on a manual clock: progress through
// a queue fixed at opening, the done and nothing-due states, and cards that
// change elsewhere while the dialog is open.
#include <QLabel>
#include <QPushButton>

#include "gui/flashcards/learning/review_dialog.h"
#include "learning/learning_fixture.h"

using namespace orvane;
using namespace orvane::gui::learning;

namespace {

class ReviewDialogTest : public test::LearningFixture {};

}  // namespace

TEST_F(ReviewDialogTest, WalksThreeDueCardsToAllCaughtUp) {
    add("one");
    clock_.advance(1);
    add("two", "");
    clock_.advance(1);
    add("", "", "", "listen.mp3");  // an audio-only card: the dialog shows text only
    LearningReviewDialog d(&store_);
    EXPECT_EQ(d.progress_label()->text(), "0 done \u00b7 3 to go");
    EXPECT_EQ(d.front_label()->text(), "one");
    EXPECT_TRUE(d.grade_row()->isHidden());
    EXPECT_TRUE(d.divider()->isHidden());
    EXPECT_FALSE(d.show_answer_button()->isHidden());

    d.show_answer_button()->click();
    EXPECT_FALSE(d.grade_row()->isHidden());
    EXPECT_TRUE(d.show_answer_button()->isHidden());
    d.good_button()->click();
    EXPECT_EQ(d.progress_label()->text(), "1 done \u00b7 2 to go");
    EXPECT_EQ(d.front_label()->text(), "two");
    EXPECT_EQ(d.back_label()->text(), "(no answer)");
    EXPECT_TRUE(d.grade_row()->isHidden()) << "each card starts on its front";

    // Again does not bring the card back: the queue was fixed at opening.
    d.reveal();
    d.again_button()->click();
    EXPECT_EQ(d.front_label()->text(), "(blank)");
    d.reveal();
    d.easy_button()->click();
    EXPECT_FALSE(d.current());
    EXPECT_EQ(d.front_label()->text(), "All caught up");
    EXPECT_EQ(d.progress_label()->text(), "3 reviewed");
    EXPECT_TRUE(d.show_answer_button()->isHidden());
    EXPECT_TRUE(d.grade_row()->isHidden());
    EXPECT_EQ(store_.daily_counts().reviews, 3);
    // The card graded Again is due again in ten minutes, not now.
    EXPECT_TRUE(store_.due().empty());
}

TEST_F(ReviewDialogTest, OpenedWithNothingDueSaysSoWithAnEmptyProgressLine) {
    const LearningItem c = add("later");
    store_.grade(c.id, GRADE_GOOD);
    LearningReviewDialog d(&store_);
    EXPECT_EQ(d.front_label()->text(),
              "Nothing due right now: your cards are all scheduled. Come back later.");
    EXPECT_EQ(d.progress_label()->text(), "");
    EXPECT_TRUE(d.show_answer_button()->isHidden());
    d.grade(GRADE_GOOD);  // nothing to grade: nothing counted
    EXPECT_EQ(d.graded(), 0);
    EXPECT_EQ(d.minimumSize(), QSize(560, 420));
    EXPECT_EQ(d.windowTitle(), "Review");
}

TEST_F(ReviewDialogTest, ACardDeletedElsewhereIsStillShownAndItsGradeChangesNothing) {
    const LearningItem gone = add("gone");
    clock_.advance(1);
    const LearningItem paused = add("paused");
    LearningReviewDialog d(&store_);
    store_.remove(gone.id);
    store_.set_suspended(paused.id, true);
    const std::vector<LearningItem> before = store_.all();

    ASSERT_TRUE(d.current());
    EXPECT_EQ(d.front_label()->text(), "gone");
    d.reveal();
    d.good_button()->click();
    EXPECT_EQ(store_.all(), before) << "grading a card that is gone changes nothing";
    EXPECT_EQ(d.front_label()->text(), "paused") << "a card paused since opening is still in the queue";
    d.reveal();
    d.good_button()->click();
    EXPECT_EQ(d.progress_label()->text(), "2 reviewed");
    EXPECT_EQ(store_.get(paused.id)->review_count, 1);
}
