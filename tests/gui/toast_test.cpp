// Toasts: time on screen, wrapping, one per parent, the button and reduced
// motion.  Fades are finished by moving their animation to its end.
#include <QDialog>
#include <QGraphicsOpacityEffect>
#include <QLabel>
#include <QPointer>
#include <QPropertyAnimation>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <memory>
#include <vector>

#include "gui/toolkit/surfaces/toast.h"
#include "gui/theme/motion.h"

using namespace orvane::gui::surfaces;
namespace motion = orvane::gui::theme::motion;

namespace {

QString words(int n) {
    QStringList w;
    for (int i = 0; i < n; ++i) w << "word";
    return w.join(' ');
}

void flush() {
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QCoreApplication::processEvents();
}

struct ToastReduceMotion {
    explicit ToastReduceMotion(bool on) { motion::set_reduce_motion(on); }
    ~ToastReduceMotion() { motion::set_reduce_motion(false); }
};

}  // namespace

TEST(Toast, TimeOnScreen) {
    struct Case {
        QString message;
        QString kind;
        bool button;
        int duration;
        int want;
    };
    const Case cases[] = {
        {"Saved", "success", false, 0, 1500},
        {"Saved", "error", false, 0, 4000},
        {"Saved", "sparkly", false, 0, 2000},
        {words(4), "info", false, 0, 2200},
        {words(25), "info", false, 0, 8500},
        {words(30), "info", false, 0, 9000},
        {words(30), "info", true, 0, 10000},
        {words(30), "info", true, 3000, 3000},
        {words(30), "info", false, 3000, 3000},
    };
    QWidget parent;
    parent.resize(800, 600);
    for (const auto& c : cases) {
        ToastOptions o;
        o.duration_ms = c.duration;
        if (c.button) {
            o.action_label = "Undo";
            o.action_callback = [] {};
        }
        Toast* t = show_toast(&parent, c.message, c.kind, o);
        ASSERT_NE(t, nullptr);
        EXPECT_EQ(t->duration_ms(), c.want) << c.message.toStdString() << " " << c.kind.toStdString();
        EXPECT_EQ(t->hide_timer()->interval(), c.want);
        EXPECT_TRUE(t->hide_timer()->isSingleShot());
    }
    EXPECT_EQ(reading_ms(""), 1000);
    EXPECT_EQ(reading_ms("  two\nwords\t"), 1600);
    EXPECT_EQ(duration_for(words(27)), 9000);
}

TEST(Toast, ButtonNeedsLabelAndCallback) {
    QWidget parent;
    parent.resize(800, 600);
    ToastOptions label_only;
    label_only.action_label = "Undo";
    Toast* a = toast_info(&parent, "Moved", label_only);
    EXPECT_EQ(a->button(), nullptr);
    EXPECT_EQ(a->duration_ms(), 1800);
    EXPECT_TRUE(a->testAttribute(Qt::WA_TransparentForMouseEvents));

    ToastOptions callback_only;
    callback_only.action_callback = [] {};
    Toast* b = toast_info(&parent, "Moved", callback_only);
    EXPECT_EQ(b->button(), nullptr);
    EXPECT_EQ(b->duration_ms(), 1800);
    EXPECT_FALSE(b->testAttribute(Qt::WA_TransparentForMouseEvents));

    // The message is plain text, whatever it looks like.
    Toast* c = toast_warning(&parent, "<b>site</b> <a href='x'>link</a>");
    EXPECT_EQ(c->message_label()->textFormat(), Qt::PlainText);
    EXPECT_EQ(c->focusPolicy(), Qt::NoFocus);
}

TEST(Toast, WrapCaps) {
    EXPECT_EQ(text_cap_for(1000), 420);
    EXPECT_EQ(text_cap_for(400), 270);
    EXPECT_EQ(text_cap_for(250), 160);
    EXPECT_EQ(text_cap_for(0), 420);

    const QString long_line = words(120);
    for (auto [width, cap] : {std::pair{1000, 420}, std::pair{250, 160}, std::pair{0, 420}}) {
        QWidget parent;
        parent.resize(width, 400);
        Toast* t = toast_info(&parent, long_line);
        QLabel* l = t->message_label();
        EXPECT_TRUE(l->wordWrap()) << width;
        EXPECT_EQ(l->width(), cap) << width;
        EXPECT_EQ(l->minimumHeight(), l->heightForWidth(cap)) << width;
        EXPECT_GT(l->minimumHeight(), l->fontMetrics().height() * 2) << width;
    }

    QLabel label;
    const QString two_lines = "Short line\nAnother short line";
    EXPECT_FALSE(wrap_to_width(&label, two_lines, 420));
    EXPECT_FALSE(label.wordWrap());
    const int widest = label.fontMetrics().horizontalAdvance("Another short line");
    EXPECT_TRUE(wrap_to_width(&label, two_lines, widest - 1));
    EXPECT_FALSE(wrap_to_width(&label, two_lines, widest));
}

TEST(Toast, OnePerParentAndPlacement) {
    QWidget one, two;
    one.resize(800, 600);
    two.resize(800, 600);
    QPointer<Toast> first = toast_success(&one);
    QPointer<Toast> other = toast_success(&two);
    EXPECT_EQ(first->pos(), QPoint(800 - first->width() - 18 + 14, 600 - first->height() - 18 + 14));
    QPointer<Toast> second = toast_info(&one, "Copied");
    EXPECT_TRUE(first->dismissed());
    ASSERT_TRUE(first->fade());
    EXPECT_EQ(first->fade()->duration(), 220);
    EXPECT_EQ(current_toast(&one), second);
    EXPECT_EQ(current_toast(&two), other);
    EXPECT_FALSE(other->dismissed());
    first->fade()->setCurrentTime(220);
    flush();
    EXPECT_TRUE(first.isNull());
    EXPECT_FALSE(second.isNull());

    ToastOptions top;
    top.position = "top";
    Toast* t = toast_error(&two, "Failed", top);
    EXPECT_EQ(t->pos(), QPoint((800 - t->width()) / 2, 0));
    ASSERT_TRUE(t->fade());
    EXPECT_EQ(t->fade()->duration(), 180);
}

TEST(Toast, ButtonWhoseCallbackOpensAModalDialog) {
    QWidget parent;
    parent.resize(800, 600);
    parent.show();
    QPointer<Toast> toast;
    bool gone_first = false, ran = false;
    ToastOptions o;
    o.action_label = "Review";
    o.action_callback = [&] {
        gone_first = toast && toast->dismissed();
        QDialog dialog(&parent);
        QTimer::singleShot(300, &dialog, &QDialog::accept);  // past the 220 ms fade-out
        dialog.exec();
        ran = true;
    };
    toast = toast_info(&parent, "Plan ready", o);
    ASSERT_NE(toast->button(), nullptr);
    toast->button()->click();
    QTRY_VERIFY_WITH_TIMEOUT(ran, 3000);
    EXPECT_TRUE(gone_first);
    flush();
    EXPECT_TRUE(toast.isNull());

    // A callback that throws is logged; the toast is gone all the same.
    QPointer<Toast> bad;
    bool thrown = false;
    ToastOptions b;
    b.action_label = "Retry";
    b.action_callback = [&] {
        thrown = true;
        throw std::runtime_error("boom");
    };
    bad = toast_error(&parent, "Failed", b);
    bad->button()->click();
    QTRY_VERIFY_WITH_TIMEOUT(thrown, 1000);
    EXPECT_TRUE(bad.isNull() || bad->dismissed());
}

// Once faded in, a toast paints without its opacity effect (which would
// render it offscreen at every repaint of what it covers) and its card's
// shadow from one blurred picture; the fade out takes the effect up again
// and ends with the toast gone.
TEST(Toast, AWholeToastPaintsWithoutItsFadeAndFadesOutAtTheEnd) {
    ToastReduceMotion off(false);
    QWidget parent;
    parent.resize(800, 600);
    parent.show();
    QPointer<Toast> t = toast_success(&parent, "Saved");
    EXPECT_TRUE(t->opacity_effect()->isEnabled());
    QTRY_VERIFY_WITH_TIMEOUT(!t->opacity_effect()->isEnabled(), 3000);
    EXPECT_DOUBLE_EQ(t->opacity_effect()->opacity(), 1.0);
    // Repaints draw the card's shadow from the picture blurred once.
    for (int i = 0; i < 5; ++i) t->repaint();
    EXPECT_EQ(t->shadows_blurred(), 1);
    // The shadow is there: darker under the card's bottom edge than far off.
    const QImage shown = parent.grab().toImage();
    const QRect r = t->geometry();
    const QColor under = shown.pixelColor(r.center().x(), r.bottom() - SHADOW_PAD / 2);
    const QColor away = shown.pixelColor(5, 5);
    EXPECT_LT(under.lightness(), away.lightness());
    t->dismiss();
    EXPECT_TRUE(t->opacity_effect()->isEnabled());
    QTRY_VERIFY_WITH_TIMEOUT(t.isNull(), 3000);
}

TEST(Toast, ReducedMotionShowsAtOnceAndVanishesAtOnce) {
    ToastReduceMotion on(true);
    QWidget parent;
    parent.resize(800, 600);
    parent.show();
    QPointer<Toast> t = toast_success(&parent, "Saved");
    EXPECT_DOUBLE_EQ(t->opacity_effect()->opacity(), 1.0);
    EXPECT_TRUE(t->hide_timer()->isActive());
    // Really drawn, not an invisible frame: the card differs from the
    // window's background along the toast's middle.
    const QImage shown = parent.grab().toImage();
    const QRect r = t->geometry();
    int drawn = 0;
    for (int x = r.left() + 30; x < r.right() - 30; x += 4)
        drawn += shown.pixelColor(x, r.center().y()) != shown.pixelColor(5, 5);
    EXPECT_GT(drawn, 0);
    t->dismiss();
    t->dismiss();  // only once
    flush();
    EXPECT_TRUE(t.isNull());
}

// A toast never covers a button of the page it is shown on: at its corner
// when that is clear, moved aside when a button stands there (a hidden or
// scrolled-away button does not count), and on a page whose every place
// holds a button, where it covers least.
TEST(Toast, MovesAsideFromThePagesButtons) {
    QWidget page;
    page.resize(900, 600);
    page.show();
    const auto card = [](Toast* t) {
        return t->geometry().adjusted(SHADOW_PAD, SHADOW_PAD, -SHADOW_PAD, -SHADOW_PAD);
    };
    const auto clear_of = [&](Toast* t, const std::vector<QPushButton*>& buttons) {
        for (QPushButton* b : buttons)
            if (b->isVisible() && card(t).intersects(b->geometry())) return false;
        return true;
    };
    // Nothing in the corner: the toast stands where it was asked.
    Toast* plain = show_toast(&page, QStringLiteral("Saved"), QStringLiteral("success"));
    const QPoint corner = plain->pos();
    EXPECT_EQ(corner, QPoint(page.width() - plain->width() - EDGE_MARGIN + SHADOW_PAD,
                             page.height() - plain->height() - EDGE_MARGIN + SHADOW_PAD));
    flush();

    // Start your day's buttons along the bottom right: it rises above them.
    QPushButton confirm(QStringLiteral("Confirm & Start"), &page);
    confirm.setGeometry(page.width() - 220, page.height() - 70, 200, 44);
    QPushButton skip(QStringLiteral("Skip for today"), &page);
    skip.setGeometry(page.width() - 440, page.height() - 70, 200, 44);
    confirm.show();
    skip.show();
    Toast* t = show_toast(&page, QStringLiteral("Nice work. Outline the report is done."), QStringLiteral("success"));
    EXPECT_TRUE(clear_of(t, {&confirm, &skip}));
    EXPECT_EQ(t->x(), corner.x() + plain->width() - t->width());  // still at the right edge
    EXPECT_LT(t->y(), confirm.y());
    // A hidden button holds no place.
    confirm.hide();
    skip.hide();
    Toast* back = show_toast(&page, QStringLiteral("Saved"), QStringLiteral("success"));
    EXPECT_EQ(back->pos(), corner);

    // At the top: moved down past a row of header buttons.
    QPushButton header(QStringLiteral("Search"), &page);
    header.setGeometry(0, 0, page.width(), 40);
    header.show();
    ToastOptions top;
    top.position = QStringLiteral("top");
    Toast* up = show_toast(&page, QStringLiteral("Welcome back."), QStringLiteral("info"), top);
    EXPECT_TRUE(clear_of(up, {&header}));
    EXPECT_GE(card(up).top(), header.geometry().bottom());

    // Buttons everywhere: the least covered place, never off the page.
    header.hide();
    std::vector<std::unique_ptr<QPushButton>> wall;
    for (int y = 0; y < page.height(); y += 50)
        for (int x = 0; x < page.width(); x += 120) {
            wall.push_back(std::make_unique<QPushButton>(QStringLiteral("b"), &page));
            wall.back()->setGeometry(x, y, 20, 20);
            wall.back()->show();
        }
    Toast* crowded = show_toast(&page, QStringLiteral("Saved"), QStringLiteral("success"));
    EXPECT_TRUE(page.rect().contains(crowded->geometry().adjusted(SHADOW_PAD, SHADOW_PAD, -SHADOW_PAD, -SHADOW_PAD)));
    flush();
}
