// The two surfaces an ambient review card is shown on, and what they
// share.  Each shows one card's front, reveals the back on request, takes
// one of three grades and writes it to the flashcard store; "Later" and the
// close button dismiss without a grade, so the card stays due.
//
// - `LearningPopup`, the corner card: a small always-on-top card in a
//   corner of the primary screen that never takes the keyboard focus; it
//   waits until the person turns to it.
// - `LearningOverlay`, the full-screen card: a takeover dimming every
//   screen, keyboard first, in the person's accent ("TIME TO LEARN").
//
// Both announce `closed` exactly once, whichever way they end, and delete
// themselves; `reviewed` comes before it when a grade was given.  Neither
// has a time-out.  GUI thread only.
#pragma once

#include <QColor>
#include <QPointer>
#include <QString>
#include <QWidget>
#include <memory>

#include "data/learning_store.h"
#include "gui/flashcards/card_audio/card_audio.h"
#include "gui/nudges/takeover/overlay_fit.h"

class QFrame;
class QPainter;
class QLabel;
class QPushButton;
class QScrollArea;
class QVBoxLayout;
class QVariantAnimation;

namespace orvane::gui::takeover {
class Takeover;
}

namespace orvane::gui::learning {

class CardSurface : public QWidget {
    Q_OBJECT
public:
    ~CardSurface() override;

    const LearningItem& card() const { return card_; }
    bool revealed() const { return revealed_; }
    // The resolved clip paths (empty: no clip, or its file is missing).
    const QString& front_clip() const { return front_clip_; }
    const QString& back_clip() const { return back_clip_; }

    // Puts the surface on screen its own way (the corner card without the
    // focus, the full-screen card with it).
    virtual void present() = 0;
    // Shows the answer side (and plays the back clip).
    virtual void reveal();
    // Grades the card (a failure is ignored), announces `reviewed`, closes.
    void grade(int quality);
    // Closes without a grade ("Later", Escape).
    void dismiss();
    // Plays one clip through the surface's player, made on first use; an
    // empty path or a failure does nothing.
    void play_audio(const QString& path);

    QLabel* front_label() const { return front_; }
    QLabel* back_label() const { return back_; }
    QWidget* divider() const { return divider_; }
    QPushButton* show_answer_button() const { return show_answer_; }
    QWidget* grade_row() const { return grade_row_; }
    QPushButton* again_button() const { return again_; }
    QPushButton* good_button() const { return good_; }
    QPushButton* easy_button() const { return easy_; }
    QPushButton* later_button() const { return later_; }
    QPushButton* close_button() const { return close_; }
    QPushButton* front_play_button() const { return front_play_; }
    QPushButton* back_play_button() const { return back_play_; }
    QFrame* card_frame() const { return frame_; }

signals:
    void closed();
    void reviewed();

protected:
    // The clips play through a player `players` makes on the first play;
    // refuses an empty factory (`std::invalid_argument`).
    CardSurface(LearningStore* store, LearningItem card, card_audio::Factory players, QWidget* parent);
    // Emits `closed` once, hides, closes and schedules deletion.
    void close_surface();
    void emit_closed_once();
    void closeEvent(QCloseEvent* event) override;
    void wire_buttons();
    bool closing() const { return closing_; }

    LearningStore* store_;
    LearningItem card_;
    QString front_clip_;
    QString back_clip_;
    bool revealed_ = false;
    QFrame* frame_ = nullptr;
    QLabel* front_ = nullptr;
    QLabel* back_ = nullptr;
    QWidget* divider_ = nullptr;
    QPushButton* show_answer_ = nullptr;
    QWidget* grade_row_ = nullptr;
    QPushButton* again_ = nullptr;
    QPushButton* good_ = nullptr;
    QPushButton* easy_ = nullptr;
    QPushButton* later_ = nullptr;
    QPushButton* close_ = nullptr;
    QPushButton* front_play_ = nullptr;
    QPushButton* back_play_ = nullptr;

private:
    card_audio::Factory players_;
    std::unique_ptr<card_audio::ClipPlayer> player_;
    bool closed_emitted_ = false;
    bool closing_ = false;
};

// ---------------------------------------------------------------- corner

inline constexpr int POPUP_WIDTH = 360;
inline constexpr int POPUP_MARGIN = 24;
inline constexpr int POPUP_SCREEN_SLACK = 48;
inline constexpr char POPUP_KICKER[] = "QUICK REVIEW";
inline constexpr char AMBIENT_FEATURE[] = "ambient_learning";

// "top_right" (also anything unknown), "top_left", "bottom_right" or
// "bottom_left", lower-cased and trimmed.
QString corner_name(const QString& corner);
// Where a window of that size sits in the corner of the area, 24 px in
// from its edges and never above or left of left + 24 and top + 24.
QPoint corner_position(const QRect& area, const QSize& size, const QString& corner);

class LearningPopup : public CardSurface {
    Q_OBJECT
public:
    LearningPopup(LearningStore* store, LearningItem card, card_audio::Factory players,
                  const QString& corner = QStringLiteral("top_right"), QWidget* parent = nullptr);

    const QString& corner() const { return corner_; }
    void present() override { show_in_corner(); }
    // Fixes the size, places the window, shows and raises it without
    // taking the focus, then plays the pop-in.
    void show_in_corner();
    // Fixes the window's height at the taller of the two states (at most
    // the primary screen's available height less 48).
    void lock_final_size();
    // Moves the window into its corner; never shows or resizes.
    void reposition();

private:
    QString corner_;
};

// ------------------------------------------------------------- full screen

inline constexpr int OVERLAY_CARD_WIDTH = 620;
inline constexpr int OVERLAY_SETTLE_MS = 400;
inline constexpr int OVERLAY_FADE_MS = 160;
inline constexpr char OVERLAY_KICKER[] = "TIME TO LEARN";
inline constexpr char OVERLAY_SHOW_ANSWER[] = "Show answer    (Space)";
inline constexpr char OVERLAY_CLOSE_TIP[] = "Close  (Esc)";
inline constexpr char DEFAULT_ACCENT[] = "#18C8C8";

// The backdrop of the card's window and of the dims on the other screens.
void paint_learning_backdrop(QPainter& p, const QRect& r, const QColor& accent);

class LearningOverlay : public CardSurface {
    Q_OBJECT
public:
    LearningOverlay(LearningStore* store, LearningItem card, card_audio::Factory players, QWidget* parent = nullptr);
    ~LearningOverlay() override;

    // Shows, raises, activates, takes the keyboard and fades in.
    void show_overlay();
    void present() override { show_overlay(); }
    void reveal() override;
    // The card could not be put on screen: closes without a grade.
    void card_lost();
    // Sizes the scrolling body so the buttons always stay on screen;
    // answers the body's maximum height.
    int fit_body();

    const overlay_fit::Budget& budget() const { return budget_; }
    takeover::Takeover* takeover() const { return takeover_; }
    QScrollArea* scroll() const { return scroll_; }
    const QColor& accent() const { return accent_; }

protected:
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    QColor accent_;
    takeover::Takeover* takeover_ = nullptr;
    overlay_fit::Budget budget_;
    QVBoxLayout* outer_ = nullptr;
    QVBoxLayout* card_col_ = nullptr;
    QWidget* body_ = nullptr;
    QScrollArea* scroll_ = nullptr;
    int inner_width_ = 0;
    QPointer<QVariantAnimation> entrance_;
};

// The surface the ambient style asks for: the corner card (in `corner`)
// for "corner", the full-screen card for any other style; not yet on
// screen.  Its clips play through the players `players` makes.
CardSurface* make_card_surface(LearningStore* store, const LearningItem& card, const QString& style,
                               const QString& corner, const card_audio::Factory& players);

}  // namespace orvane::gui::learning
