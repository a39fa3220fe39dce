// A list of flashcard rows, each a card with its state chip on the left,
// "Pause" (or "Resume") and "Delete" on the right, the front below and the
// back, when there is one, dimmer and smaller.
//
// The rows are painted, not widgets: the Learning tab builds up to 300
// rows per deck on a repaint and the deck browser up to 5000 per
// keystroke, and a widget set per row costs far more than either can
// spend.  Each row's height is measured once per text and width (the
// scrolling list guesses rows whose text would have to be laid out, and
// measures them as they come into view); painting and clicks find their
// row among the running sums of those heights.  The
// two links are drawn and hit-tested, and a click is handed on after the
// click's own event has ended.  Texts are plain text.
#pragma once

#include <QAbstractScrollArea>
#include <QFont>
#include <QFontMetrics>
#include <QHash>
#include <QRect>
#include <QString>
#include <functional>
#include <string>
#include <vector>

#include "gui/flashcards/learning/learning_view.h"

namespace orvane::gui::learning {

struct CardRow {
    std::string id;
    QString front;
    QString back;  // empty: no back line
    CardState state = CardState::Scheduled;
    bool dim_front = false;  // a stand-in such as "(blank)"
};

class CardRowList : public QAbstractScrollArea {
    Q_OBJECT
public:
    enum class Link { Pause, Delete };

    // fit_height: the list is as tall as its rows and never scrolls (it
    // sits in a scrolling page); else it scrolls by pixel.
    explicit CardRowList(bool fit_height, QWidget* parent = nullptr);
    ~CardRowList() override;

    void set_rows(std::vector<CardRow> rows);
    const std::vector<CardRow>& rows() const { return rows_; }
    // Where a row's link is drawn, in the viewport (empty for no row).
    QRect link_rect(int row, Link link) const;
    // Where a row is drawn, in the viewport.
    QRect row_rect(int row) const;
    // The height all rows take at the current width.
    int rows_height() const { return total_; }

    // A link was clicked (after the click's own handling ended).
    std::function<void(const std::string& id, Link link)> on_link;

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    // A list as tall as its rows lets the wheel scroll the page around it.
    void wheelEvent(QWheelEvent* event) override;

private:
    struct Measured {
        int width;
        std::size_t key;
        int height;
    };
    void relayout();
    // A row's height; with `exact`, a guess where measuring would need a
    // layout (*exact false).
    int row_height(const CardRow& r, int width, bool* exact) const;
    int quick_height(const QFontMetrics& fm, std::vector<qint16>& advances, const QString& text, int width) const;
    int text_height(const QFontMetrics& fm, std::vector<qint16>& advances, const QString& text, int width) const;
    // Measures the guessed rows in view and moves the rows below them.
    void measure_visible();
    int text_width(int row_width) const;
    QRect card_rect(const QRect& rect) const;
    QRect link_in(const QRect& rect, bool paused, Link which) const;
    void paint_row(QPainter& p, const CardRow& r, const QRect& rect) const;
    int row_at(int y) const;

    bool fit_height_;
    int right_room_;
    std::vector<CardRow> rows_;
    std::vector<int> tops_;  // each row's top from the list's top; one more entry: the end
    int total_ = 0;
    int laid_width_ = -1;
    QFont chip_font_, link_font_, front_font_, back_font_;
    QFontMetrics front_metrics_, back_metrics_, link_metrics_, chip_metrics_;
    mutable QHash<QString, Measured> heights_;
    std::vector<bool> exact_;  // the row's height is measured, not guessed
    // Advances of characters, learnt as met (-1: not yet).
    mutable std::vector<qint16> front_advances_, back_advances_;
};

}  // namespace orvane::gui::learning
