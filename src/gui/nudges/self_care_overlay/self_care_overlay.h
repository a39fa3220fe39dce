// The take-a-break-right-now card of the self-care reminders: a full-screen
// takeover in a restorative green, so it never reads as the amber scolding
// of a nudge.  It is a suggestion: Enter or Space marks the break done, S
// snoozes it, Esc or "Later" lets it go, and nothing ever traps the person.
// It keeps no state beyond its own showing; the handler that made it tallies
// the break and brings a snoozed one back.
#pragma once

#include <QPointer>
#include <QString>
#include <QWidget>

#include "gui/nudges/takeover/overlay_fit.h"
#include "gui/nudges/takeover/screen_dim.h"

class QFrame;
class QLabel;
class QPushButton;
class QScrollArea;
class QVBoxLayout;
class QVariantAnimation;

namespace orvane::gui::controls {
class UiPorts;
}

namespace orvane::gui::self_care {

inline constexpr char ACCENT[] = "#3DDC97";
inline constexpr int CARD_WIDTH = 600;
inline constexpr int SETTLE_MS = 400;
inline constexpr int ENTRANCE_MS = 160;
inline constexpr int FALLBACK_CAPSULE_MS = 12000;
inline constexpr char SNOOZE_LABEL[] = "Snooze 5 min  (S)";
inline constexpr char LATER_LABEL[] = "Later  (Esc)";
inline constexpr char DONE_SUFFIX[] = "    (Enter)";

struct BreakTexts {
    QString kicker, headline, support, done;
};
// The texts of a kind (trimmed, lower-cased); the message is used only for
// a kind other than posture, eyerest and water.
BreakTexts texts_for(const QString& kind, const QString& message);

class SelfCareOverlay : public QWidget {
    Q_OBJECT
public:
    // The capsule of a card that found no place goes through `ui`, which
    // outlives the card.
    SelfCareOverlay(controls::UiPorts& ui, const QString& kind, const QString& message = {},
                    QWidget* parent = nullptr);
    ~SelfCareOverlay() override;

    // Shows, raises and takes the keyboard, then fades in.
    void show_overlay();

    // The answers (also the buttons and keys).
    void mark_done();
    void snooze();
    void later();
    // The takeover found no way to put the card on screen: it closes and
    // says its headline as a capsule; nobody answered it.
    void card_lost();

    takeover::Takeover* takeover() const { return takeover_; }
    QFrame* card() const { return card_; }
    QPushButton* done_button() const { return done_; }
    QPushButton* snooze_button() const { return snooze_; }
    QPushButton* later_button() const { return later_; }
    QScrollArea* scroll() const { return scroll_; }
    QLabel* kicker() const { return kicker_; }
    QLabel* headline() const { return headline_; }
    QLabel* support() const { return support_; }
    const overlay_fit::Budget& budget() const { return budget_; }
    const QString& kind() const { return kind_; }

signals:
    void done();
    void snoozed();
    void closed();

protected:
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    void close_all();
    void emit_closed_once();

    controls::UiPorts& ui_;
    QString kind_;
    bool done_emitted_ = false;
    bool closed_emitted_ = false;
    bool closing_ = false;
    takeover::Takeover* takeover_ = nullptr;
    overlay_fit::Budget budget_;
    QString fallback_text_;
    QVBoxLayout* outer_ = nullptr;
    QFrame* card_ = nullptr;
    QWidget* body_ = nullptr;
    QScrollArea* scroll_ = nullptr;
    QLabel* kicker_ = nullptr;
    QLabel* headline_ = nullptr;
    QLabel* support_ = nullptr;
    QPushButton* done_ = nullptr;
    QPushButton* snooze_ = nullptr;
    QPushButton* later_ = nullptr;
    int inner_width_ = 0;
    QPointer<QVariantAnimation> entrance_;
};

// The backdrop every screen of the break wears: near-black green at the
// edges, a hint of the accent in the middle.
void paint_backdrop(QPainter& p, const QRect& r);

}  // namespace orvane::gui::self_care
