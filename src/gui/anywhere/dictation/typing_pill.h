// What the person sees once a dictation is written up: the typing pill says
// "Typing…" while the words go into the window that had the focus and then
// exactly one ending ("Inserted", a partial or failed notice, or the stopped
// notice card when the person switched windows); the no-field card shows
// the words when there was no window to put them in, with Copy (the only
// way the words reach the clipboard) and a way into the history.
//
// Both promise the history only when the keep state says it holds the
// words.  GUI thread only; the insertion's outcome arrives there through
// the controller.
#pragma once

#include <QPointer>
#include <QString>
#include <QWidget>

#include <functional>

class QLabel;
class QPushButton;
class QTimer;

namespace orvane::gui::dictation {

class DictationToast;

// How a finished dictation was kept (an empty text: storing failed).
inline constexpr char KEPT[] = "kept";
inline constexpr char HISTORY_OFF[] = "off";
inline constexpr char PRIVATE[] = "private";

inline constexpr char TYPING_TEXT[] = "Typing…";
inline constexpr char DONE_TEXT[] = "Inserted";

class TypingPill {
public:
    // The "Typing…" card gives up after this long however long typing takes.
    static constexpr double GIVE_UP_S = 90.0;
    static constexpr double DONE_S = 1.9;
    static constexpr double NOTICE_S = 5.0;

    using ToastFactory = std::function<DictationToast*(const QString& text)>;
    using NoticeFactory = std::function<QWidget*(const QString& kept)>;

    // Empty factories take the defaults: a bottom card that closes itself
    // after GIVE_UP_S, and the stopped notice card.
    explicit TypingPill(QString kept = QString::fromLatin1(KEPT), std::function<void()> on_history = {},
                        ToastFactory toast_factory = {}, NoticeFactory notice_factory = {});

    void start();
    // "typed", "pasted", "stopped", "partial" or "failed"; any other word
    // counts as "failed".  Ignored unless typing.
    void done(const QString& outcome);

    const QString& kept() const { return kept_; }
    const QString& state() const { return state_; }
    const QString& text() const { return text_; }
    int announced() const { return announced_; }
    DictationToast* card() const { return card_.data(); }
    QWidget* notice() const { return notice_.data(); }

private:
    void say(const QString& text, double seconds);

    QString kept_;
    QString state_ = QStringLiteral("idle");
    QString text_;
    int announced_ = 0;
    std::function<void()> on_history_;
    ToastFactory toast_factory_;
    NoticeFactory notice_factory_;
    QPointer<DictationToast> card_;
    QPointer<QWidget> notice_;
};

// The heard words as the no-field card shows them: whole up to 55
// characters, else the first 54 and "…".
QString no_field_preview(const QString& text);
// Where the words are now, by keep state.
QString no_field_kept_line(const QString& kept);

class DictationResult : public QWidget {
    Q_OBJECT
public:
    explicit DictationResult(const QString& text, double seconds = 8.0, const QString& kept = QString::fromLatin1(KEPT),
                             QWidget* parent = nullptr);
    void show_bottom();

    QLabel* heard_label() const { return heard_; }
    QLabel* kept_label() const { return kept_line_; }
    QPushButton* history_button() const { return history_; }
    QPushButton* copy_button() const { return copy_; }
    QTimer* close_timer() const { return timer_; }

signals:
    void history_requested();

private:
    void copy();
    QString text_;
    QLabel* heard_ = nullptr;
    QLabel* kept_line_ = nullptr;
    QPushButton* history_ = nullptr;
    QPushButton* copy_ = nullptr;
    QTimer* timer_ = nullptr;
};

}  // namespace orvane::gui::dictation
