// Layout helpers of the day form: text boxes that grow with their text
// between a floor and a cap, exact measuring of word-wrapped text (so a
// wrapped task row is as tall as its words), the rows of a list sized to
// their text, and a page stack as tall as the page it shows.
#pragma once

#include <QSize>
#include <QString>
#include <QWidget>
#include <exception>
#include <functional>
#include <vector>

class QFont;
class QListWidget;
class QVBoxLayout;

namespace orvane::gui::daily_mission {

// The spare height a growing box keeps beyond its text (frame and margins).
inline constexpr int kAutogrowChrome = 26;

struct AutogrowOptions {
    int min_lines = 3;
    int max_lines = 8;
    int min_px = 0;
    int max_px = 200;
};

struct AutogrowBounds {
    int floor = 0;
    int cap = 0;
    bool operator==(const AutogrowBounds&) const = default;
};

// The floor and cap for a line of `line` px.
AutogrowBounds autogrow_bounds(int line, AutogrowOptions options);

// Makes a QPlainTextEdit or QTextEdit follow its text: its fixed height is
// its laid-out text + 26 px, held between the floor and the cap; past the
// cap it keeps its height and scrolls.  Runs now and on every change of
// the text or of the box's width.  Anything else is left alone.
void autogrow(QWidget* box, AutogrowOptions options = {});

// The text word-wrapped to `width` (at least 1 px), line by line as a list
// draws it: (widest line, sum of line heights), each rounded up.
QSize laid_out_text(const QString& text, const QFont& font, int width);

// What a list's row spends beyond its words, asked of its style:
// (width, height).
QSize task_row_chrome(QListWidget* list);

// Sizes every row of the list to its text at the viewport's width; a size
// hint is set only when it differs.  Does nothing before the viewport has
// a width.  `remembered_width` (optional) gets the width used.
void size_task_rows(QListWidget* list, QSize chrome, int* remembered_width = nullptr);

// A plain list of subscribers: connect adds a callable, emit_signal calls each in
// the order connected, on a copy of the list; one that throws is skipped.
template <class... Args>
class SignalHolder {
public:
    using Slot = std::function<void(Args...)>;
    void connect(Slot slot) { slots_.push_back(std::move(slot)); }
    void emit_signal(Args... args) {
        const std::vector<Slot> copy = slots_;
        for (const Slot& s : copy) {
            try {
                s(args...);
            } catch (const std::exception&) {
                note_slot_failed();
            }
        }
    }
    std::size_t size() const { return slots_.size(); }

private:
    static void note_slot_failed();
    std::vector<Slot> slots_;
};

// Logs a failed subscriber by kind.
void log_signal_holder_failure();

template <class... Args>
void SignalHolder<Args...>::note_slot_failed() {
    log_signal_holder_failure();
}

// A page stack as tall as its current page: hidden pages take no room,
// where a QStackedWidget sizes itself to its tallest page.
class FitStack : public QWidget {
public:
    explicit FitStack(QWidget* parent = nullptr);

    int addWidget(QWidget* page);
    int count() const { return static_cast<int>(pages_.size()); }
    QWidget* widget(int index) const;
    int currentIndex() const { return current_; }
    QWidget* currentWidget() const { return widget(current_); }
    void setCurrentIndex(int index);

    SignalHolder<int> currentChanged;

private:
    QVBoxLayout* column_;
    std::vector<QWidget*> pages_;
    int current_ = -1;
};

}  // namespace orvane::gui::daily_mission
