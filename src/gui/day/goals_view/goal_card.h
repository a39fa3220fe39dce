// One goal's card on the Roadmap page, drawn by hand: the chip or the due
// date, the title (wrapped, plain text), the progress of a goal with steps
// and the small action buttons at the right.  A tree of hundreds of goals
// is redrawn whole after every action, so a card is one widget rather than
// a dozen: the buttons are areas of the card that light up under the mouse,
// show their tooltip and act on a click.  From the keyboard a card takes
// the focus like any control; Left and Right pick a button and Return,
// Enter or Space presses it.
#pragma once

#include <QString>
#include <QStringList>
#include <QWidget>
#include <functional>
#include <memory>
#include <vector>

namespace orvane::gui::goals_view {

// The fonts and measurements the cards of one tree share (one per view: a
// tree of hundreds of cards is measured at each layout pass).
struct CardMeasures;
std::shared_ptr<CardMeasures> make_card_measures();

class GoalCard : public QWidget {
    Q_OBJECT
public:
    struct Action {
        QString name;  // "goalBreak", "goalAddSub", "goalEdit", "goalToday", "goalDone", "goalReopen", "goalDelete"
        QString text;
        QString tip;
        std::function<void()> run;
    };
    struct Look {
        QString chip;   // empty: none
        QString title;  // "(untitled)" for none
        QString due;    // empty: none
        int depth = 0;
        bool complete = false;
        bool has_progress = false;
        int percent = 0;
    };
    // `measures`: shared with the other cards of the tree (none: its own).
    GoalCard(Look look, std::vector<Action> actions, std::shared_ptr<CardMeasures> measures = {},
             QWidget* parent = nullptr);

    QStringList action_texts() const;
    // Where an action's button is drawn (an empty rectangle when the card has none).
    QRect action_rect(const QString& name) const;
    const Look& look() const { return look_; }

    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    bool event(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;

private:
    struct Geometry {
        QRect card, chip, title, due, bar, percent;
        std::vector<QRect> buttons;
        int height = 0;
    };
    // The card's lines at a width, measured once per width.
    const Geometry& measure(int width) const;
    int action_at(const QPoint& p) const;

    Look look_;
    std::vector<Action> actions_;
    Geometry geo_;
    mutable Geometry measured_;
    mutable int measured_width_ = -1;
    int hovered_ = -1;
    int pressed_ = -1;
    std::shared_ptr<CardMeasures> measures_;
};

}  // namespace orvane::gui::goals_view
