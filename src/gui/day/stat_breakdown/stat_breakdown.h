// What is behind the Today page's numbers, opened in place like a
// drop-down: the focused and distracted minutes of the ring (what the
// minutes were on, largest first) and the nudges sent (what each said and
// what it was for, newest first).
//
// The figures come from the mission store's day counters and per-day
// breakdown through a fill callback the Today page supplies.  The monitor
// adds to a counter and to its breakdown in one step, so a list adds up to
// the number shown; whatever was counted with no name to give it is said
// plainly to be unattributed.  These panels only show figures: they log
// nothing, send nothing and feed no prompt.
#pragma once

#include <QFrame>
#include <QObject>
#include <QPushButton>
#include <QPointer>
#include <QString>
#include <QWidget>
#include <functional>
#include <map>
#include <utility>
#include <vector>

#include "core/json.h"

class QLabel;
class QPushButton;
class QVBoxLayout;

namespace orvane::gui::stat_breakdown {

// Entries shown before the show-more link.
inline constexpr int CAP = 5;

inline constexpr char NOTHING_COUNTED[] = "Nothing counted yet today.";
inline constexpr char NO_NUDGES[] = "No nudges yet today.";
inline constexpr char UNDER_A_MINUTE[] = "under a minute";
inline constexpr char SHOW_MORE[] = "Show %1 more";
inline constexpr char UNNAMED_MINUTES[] =
    "%1 min that cannot be named: counted before this list was kept, or while activity summaries were off.";
inline constexpr char BLOCK_WARNING_UNSAID[] = "A warning before closing it.";
inline constexpr char SAID_NOT_KEPT[] = "What it said is not kept (activity summaries are off).";
inline constexpr char OPEN_HINT[] = "Press Enter to show what this number is made of.";
inline constexpr char RING_CAPTION[] = "WHERE THE MINUTES WENT";

// A source's display name: a website's host in lower case, else the app's
// everyday name (the source as written when there is none).
QString source_label(const QString& source);

struct MinuteRow {
    QString label;
    long long minutes = 0;
    bool operator==(const MinuteRow&) const = default;
};
// Whole minutes by display name, largest first, adding up with the
// unattributed minutes to the whole minutes the ring shows.
struct MinuteRows {
    std::vector<MinuteRow> rows;
    long long unattributed = 0;
};
MinuteRows minute_rows(double total, const json& by_source);

// The nudge records newest first, and how many were counted but are not
// in the list (never below 0).
struct NudgeEntries {
    std::vector<json> listed;
    long long unlisted = 0;
};
NudgeEntries nudge_entries(long long count, const json& nudges);

// "9:05 am", "12:30 pm" (English whatever the locale); empty when the time
// cannot be read.
QString nudge_clock(const json& at);
// "under a minute" for 0, else "{n} min".
QString minutes_words(long long minutes);
// The words of a nudge's kind: "nudge" for "warn", "block", "warning before
// a block" for "block warning", the kind itself otherwise.
QString kind_words(const QString& kind);
// "3 earlier nudges were counted before ..."; empty for 0.
QString unlisted_line(long long unlisted);

// The list behind one number.
class StatDetails : public QWidget {
    Q_OBJECT
public:
    explicit StatDetails(QWidget* parent = nullptr);

    // Draws a minutes list; `kind` ("focused" or "distracted") is only
    // remembered for a redraw.
    void show_minutes(double total, const json& by_source, const QString& kind);
    void show_nudges(long long count, const json& nudges);
    // Entry rows drawn now.
    int row_count() const;
    // Clears the show-all flag; it takes effect at the next draw.
    void reset() { show_all_ = false; }
    bool show_all() const { return show_all_; }
    QPushButton* more_button() const { return more_; }

private:
    enum class Content { None, Minutes, Nudges };
    void clear();
    void redraw();
    void add_rule();
    QLabel* add_muted(const QString& text);
    void add_more(int held_back);

    QVBoxLayout* column_;
    bool show_all_ = false;
    Content content_ = Content::None;
    double total_ = 0;
    long long count_ = 0;
    json list_;
    QString kind_;
    QPointer<QPushButton> more_;
};

// fill(key, details): puts today's figures for "focused", "distracted" or
// "nudges" into the list.
using Fill = std::function<void(const QString& key, StatDetails& details)>;

// Lets each stat card unfold its list below itself, one card open at once.
// A card is a QFrame named "statCard" whose layout is a column starting
// with its head row.
class StatCardOpener : public QObject {
    Q_OBJECT
public:
    StatCardOpener(std::vector<std::pair<QString, QFrame*>> cards, Fill fill, QObject* parent = nullptr);

    // Closes the card when open; else closes any open card and opens it.
    void toggle(const QString& key);
    void close();
    // Refills the open card's list, keeping its show-all state.
    void refresh();
    QString open_key() const { return open_; }
    StatDetails* details(const QString& key) const;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    struct Card {
        QPointer<QFrame> frame;
        QPointer<StatDetails> details;
        QPointer<QLabel> chevron;
    };
    void open(const QString& key);
    void show_closed(Card& card);
    QString key_of(QObject* watched) const;

    std::map<QString, Card> cards_;
    Fill fill_;
    QString open_;
};

// The panel in the mission hero card that opens when the focus ring is
// pressed: the focused and distracted lists side by side.
class RingBreakdown : public QWidget {
    Q_OBJECT
public:
    explicit RingBreakdown(QWidget* parent = nullptr);
    RingBreakdown(Fill fill, QWidget* parent);

    void set_fill(Fill fill) { fill_ = std::move(fill); }
    bool has_fill() const { return static_cast<bool>(fill_); }
    bool is_open() const { return !isHidden(); }
    // Opens the panel (nothing while there is no fill callback).
    void expand();
    void collapse();
    void toggle();
    // Refills both lists when open, keeping their show-all state.
    void refresh();
    StatDetails* details(const QString& key) const;
    QPushButton* hide_link() const { return hide_; }

private:
    void build();
    Fill fill_;
    StatDetails* focused_ = nullptr;
    StatDetails* distracted_ = nullptr;
    QPushButton* hide_ = nullptr;
};

}  // namespace orvane::gui::stat_breakdown
