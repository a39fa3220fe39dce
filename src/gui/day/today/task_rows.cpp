// The task rows of the Today page: the row card one task gets, the menu
// its options button and a right click share, and the hold that keeps the
// rows in place while a menu, a drag or the Edit dialog is open.
#include <QColor>
#include <QContextMenuEvent>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidgetItem>
#include <QMenu>
#include <QPointer>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

#include "gui/toolkit/controls/elided_label.h"
#include "gui/toolkit/controls/fit_height.h"
#include "gui/toolkit/surfaces/plain_text.h"
#include "gui/day/task_list/task_list_widget.h"
#include "gui/theme/icons.h"
#include "gui/theme/tokens.h"
#include "gui/day/today/task_ops.h"
#include "gui/day/today/today_page.h"

namespace orvane::gui::today {

namespace tk = theme;

namespace {

QString rgba(const QString& color, double alpha) {
    const QColor c(color);
    return QStringLiteral("rgba(%1, %2, %3, %4)").arg(c.red()).arg(c.green()).arg(c.blue()).arg(alpha);
}

bool is_done(const TaskRowSpec& row) { return row.status == QLatin1String("completed"); }

const QPixmap& note_pixmap() {
    static const QPixmap pm = theme::icons::icon_notes(QString::fromLatin1(tk::TEXT_FAINT)).pixmap(12, 12);
    return pm;
}

// What a row is built of: rows of the same shape differ only in words and
// place, which a row takes in place of being built again.
struct RowShape {
    bool done = false;
    bool in_hand = false;
    bool grip = false;
    bool note = false;
    bool repeat = false;
    QString prio;  // the dot's priority, empty for none
    bool operator==(const RowShape&) const = default;
};

QString shown_priority(const TaskRowSpec& row) {
    const QString prio = row.priority.trimmed().toLower();
    return prio.isEmpty() ? QStringLiteral("medium") : prio;
}

RowShape shape_of(const TaskRowSpec& row) {
    RowShape s;
    s.done = is_done(row);
    s.in_hand = !s.done && row.role == QLatin1String("now");
    s.grip = row.total > 1;
    s.note = !row.note.trimmed().isEmpty();
    s.repeat = !repeat_tip(row.recurring).isEmpty();
    const QString prio = shown_priority(row);
    if (!s.done && (prio == QLatin1String("high") || prio == QLatin1String("medium"))) s.prio = prio;
    return s;
}

// The row card: a right click anywhere on it opens the task menu.  It
// keeps the row it shows, which its buttons and its menu act on.
class TaskRowCard : public QFrame {
public:
    TaskRowCard(TodayPage& page, TaskRowSpec row, QWidget* parent)
        : QFrame(parent), page_(&page), row_(std::move(row)), shape_(shape_of(row_)) {}
    const TaskRowSpec& row() const { return row_; }
    const RowShape& shape() const { return shape_; }
    // The parts whose words follow the row.
    controls::ElidedLabel* title = nullptr;
    QLabel* dot = nullptr;
    QLabel* note = nullptr;
    QLabel* repeat = nullptr;
    task_list::TaskDragHandle* grip = nullptr;

    // Takes the words and place of a row of the same shape.
    void take(const TaskRowSpec& next) {
        if (next.title != row_.title) title->setText(next.title);
        if (next.title != row_.title || next.note != row_.note) setToolTip(card_tip(next));
        if (note && next.note != row_.note) note->setToolTip(surfaces::plain_tip(next.note.trimmed()));
        if (repeat && next.recurring != row_.recurring) repeat->setToolTip(surfaces::plain_tip(repeat_tip(next.recurring)));
        if (shown_priority(next) != shown_priority(row_)) dot->setToolTip(priority_tip(next));
        if (grip) grip->set_row(next.index);
        row_ = next;
    }

    static QString card_tip(const TaskRowSpec& row) {
        QString tip = QStringLiteral("<b>") + surfaces::plain_html(row.title) + QStringLiteral("</b>");
        if (!row.note.trimmed().isEmpty())
            tip += QStringLiteral("<br><span style=\"color: %1;\">").arg(QString::fromLatin1(tk::TEXT_MUTED)) +
                   surfaces::plain_html(row.note.trimmed()) + QStringLiteral("</span>");
        return tip;
    }
    static QString priority_tip(const TaskRowSpec& row) {
        const QString prio = shown_priority(row);
        return surfaces::plain_tip(QStringLiteral("Priority: ") + prio.left(1).toUpper() + prio.mid(1));
    }

protected:
    void contextMenuEvent(QContextMenuEvent* event) override {
        event->accept();
        if (page_) page_->open_task_menu(row_, event->globalPos());
    }

private:
    QPointer<TodayPage> page_;
    TaskRowSpec row_;
    RowShape shape_;
};

}  // namespace

QString repeat_tip(const QString& recurring) {
    const QString r = recurring.trimmed().toLower();
    if (r == QLatin1String("daily") || r == QLatin1String("weekly")) return QStringLiteral("Repeats ") + r;
    if (r.startsWith(QLatin1String("days:"))) {
        QStringList days;
        for (const QString& d : r.mid(5).split(QLatin1Char(','), Qt::SkipEmptyParts)) days.append(d.trimmed());
        return QStringLiteral("Repeats ") + days.join(QStringLiteral(", "));
    }
    return {};
}

QString task_rows_stylesheet() {
    const QString teal = tk::BRAND_TEAL();
    return QStringLiteral(
               "QListWidget#tasksList { background: transparent; border: none; }"
               "QListWidget#tasksList::item { padding: 7px 0px; background: transparent; }"
               "QFrame#taskRow { border-radius: 10px; border: 1px solid rgba(255, 255, 255, 0.07); "
               "background: qlineargradient(x1:0, y1:0, x2:0, y2:1, stop:0 rgba(255, 255, 255, 0.035), "
               "stop:1 rgba(255, 255, 255, 0.015)); }"
               "QFrame#taskRow[rowState=\"open\"] { border: 1px solid rgba(255, 255, 255, 0.10); "
               "background: qlineargradient(x1:0, y1:0, x2:0, y2:1, stop:0 rgba(255, 255, 255, 0.06), "
               "stop:1 rgba(255, 255, 255, 0.03)); }"
               "QFrame#taskRow[rowState=\"open\"]:hover { border: 1px solid %1; }"
               "QFrame#taskRow[rowState=\"now\"] { border: 1px solid %2; "
               "background: qlineargradient(x1:0, y1:0, x2:0, y2:1, stop:0 %3, stop:1 %4); }"
               "QFrame#taskRow QLabel { background: transparent; border: none; }"
               "QLabel#taskRowTitle { color: %5; font-size: 13px; }"
               "QLabel#taskRowTitle[rowState=\"now\"] { font-size: 14px; font-weight: 600; }"
               "QLabel#taskRowTitle[rowState=\"done\"] { color: %6; }"
               "QLabel#currentTaskLabel { color: %7; font-size: 11px; font-weight: 700; }"
               "QLabel#taskGrip { color: %6; font-size: 14px; }"
               "QLabel#taskGrip:hover { color: %7; }"
               "QLabel#taskDoneMark { color: %7; font-size: 15px; }"
               "QPushButton#taskCircle { background: transparent; border: none; color: %8; font-size: 16px; "
               "padding: 0px; min-width: 20px; }"
               "QPushButton#taskCircle:hover { color: %7; }"
               "QLabel#taskPriority { font-size: 10px; }"
               "QLabel#taskPriority[prio=\"high\"] { color: %9; }"
               "QLabel#taskPriority[prio=\"medium\"] { color: %10; }"
               "QLabel#taskRepeat { color: %11; font-size: 13px; }"
               "QPushButton#taskStartBtn { background: transparent; color: %8; border: 1px solid %12; "
               "border-radius: 8px; padding: 3px 10px; font-size: 12px; }"
               "QPushButton#taskStartBtn:hover { color: %5; border: 1px solid %1; }"
               "QPushButton#taskRowDoneBtn { background: %7; color: %13; border: none; border-radius: 8px; "
               "padding: 4px 12px; font-size: 12px; font-weight: 700; }"
               "QToolButton#taskOptions { background: transparent; border: none; color: %8; font-size: 16px; "
               "padding: 0px 4px; }"
               "QToolButton#taskOptions:hover { color: %5; }"
               "QToolButton#taskOptions::menu-indicator { image: none; width: 0px; }")
        .arg(rgba(teal, 0.35), rgba(teal, 0.60), rgba(teal, 0.16), rgba(teal, 0.07),
             QString::fromLatin1(tk::TEXT_PRIMARY), QString::fromLatin1(tk::TEXT_FAINT), teal,
             QString::fromLatin1(tk::TEXT_MUTED), QString::fromLatin1(tk::SEMANTIC_ERROR))
        .arg(QString::fromLatin1(tk::BRAND_AMBER), QString::fromLatin1(REPEAT_BLUE),
             QString::fromLatin1(tk::BORDER_STRONG), QString::fromLatin1(tk::TEXT_ON_BRAND));
}

void TodayPage::add_task_row(const TaskRowSpec& row) {
    auto* item = new QListWidgetItem(list_);
    item->setFlags(Qt::ItemIsEnabled);
    place_task_row(item, row);
}

bool TodayPage::reuse_task_row(QListWidgetItem* item, const TaskRowSpec& row) {
    auto* card = dynamic_cast<TaskRowCard*>(list_->itemWidget(item));
    if (!card || !(card->shape() == shape_of(row))) return false;
    card->take(row);
    return true;
}

void TodayPage::place_task_row(QListWidgetItem* item, const TaskRowSpec& row) {
    const RowShape shape = shape_of(row);
    const bool done = shape.done;
    const bool in_hand = shape.in_hand;
    const QString state = done ? QStringLiteral("done") : in_hand ? QStringLiteral("now") : QStringLiteral("open");

    auto* card = new TaskRowCard(*this, row, list_);
    card->setObjectName(QStringLiteral("taskRow"));
    card->setProperty("done", done ? QStringLiteral("true") : QStringLiteral("false"));
    card->setProperty("rowState", state);
    card->setAttribute(Qt::WA_Hover, true);
    card->setMinimumHeight(kRowMinHeight);
    card->setToolTip(TaskRowCard::card_tip(row));
    auto* line = new QHBoxLayout(card);
    line->setContentsMargins(12, 8, 10, 8);
    line->setSpacing(10);
    // The buttons act on the row the card shows now: a row that took the
    // place of another acts on its own task.
    const auto on_row = [this, card](auto fn) {
        return [this, card, fn] { fn(ops(), card->row().index, card->row().id); };
    };

    // 1. The grip, when there is more than one task.
    if (shape.grip) {
        card->grip = new task_list::TaskDragHandle(
            list_, row.index,
            [page = QPointer<TodayPage>(this), card = QPointer<TaskRowCard>(card)](int from, int to) {
                if (page && card) page->ops().reorder_task(from, to, card->row().id);
            },
            card);
        line->addWidget(card->grip);
    }

    // 2. The marker.
    if (done) {
        auto* mark = new QLabel(QStringLiteral("\u2713"), card);
        mark->setObjectName(QStringLiteral("taskDoneMark"));
        mark->setFixedWidth(20);
        mark->setAlignment(Qt::AlignCenter);
        line->addWidget(mark);
    } else {
        auto* circle = new QPushButton(QStringLiteral("\u25cb"), card);
        circle->setObjectName(QStringLiteral("taskCircle"));
        circle->setFlat(true);
        circle->setCursor(Qt::PointingHandCursor);
        circle->setToolTip(QString::fromLatin1(MARK_DONE_TIP));
        circle->setAccessibleName(QString::fromLatin1(MARK_DONE_TIP));
        connect(circle, &QPushButton::clicked, this,
                on_row([](TaskOps& ops, int index, const std::string& id) { ops.complete_task_by_index(index, id); }));
        line->addWidget(circle);
    }

    // 3. The priority dot, in a slot that stays when empty.
    auto* dot = new QLabel(card);
    dot->setObjectName(QStringLiteral("taskPriority"));
    dot->setFixedWidth(12);
    dot->setAlignment(Qt::AlignCenter);
    if (!shape.prio.isEmpty()) {
        dot->setText(QStringLiteral("\u25cf"));
        dot->setProperty("prio", shape.prio);
    }
    dot->setToolTip(TaskRowCard::priority_tip(row));
    line->addWidget(dot);
    card->dot = dot;

    // 4. The title block.
    auto* block = new QVBoxLayout;
    block->setContentsMargins(0, 0, 0, 0);
    block->setSpacing(1);
    if (in_hand) {
        auto* current = new QLabel(QString::fromLatin1(CURRENT_TASK_LABEL), card);
        current->setObjectName(QStringLiteral("currentTaskLabel"));
        current->setToolTip(QString::fromLatin1(CURRENT_TASK_TIP));
        block->addWidget(current);
    }
    auto* title = new controls::ElidedLabel(row.title, card);
    title->setObjectName(QStringLiteral("taskRowTitle"));
    title->setProperty("rowState", state);
    title->setToolTip(QString());
    if (done) {
        QFont f = title->font();
        f.setStrikeOut(true);
        title->setFont(f);
    }
    block->addWidget(title);
    line->addLayout(block, 1);
    card->title = title;

    // 5. The note mark.
    if (shape.note) {
        auto* note = new QLabel(card);
        note->setObjectName(QStringLiteral("taskNoteMark"));
        note->setPixmap(note_pixmap());
        note->setFixedSize(12, 12);
        note->setToolTip(surfaces::plain_tip(row.note.trimmed()));
        line->addWidget(note);
        card->note = note;
    }
    // 6. The repeat mark.
    if (shape.repeat) {
        auto* mark = new QLabel(QStringLiteral("\u21bb"), card);
        mark->setObjectName(QStringLiteral("taskRepeat"));
        mark->setToolTip(surfaces::plain_tip(repeat_tip(row.recurring)));
        line->addWidget(mark);
        card->repeat = mark;
    }
    // 7. Start, on open rows.
    if (!done && !in_hand) {
        auto* start = new QPushButton(QStringLiteral("Start"), card);
        start->setObjectName(QStringLiteral("taskStartBtn"));
        start->setCursor(Qt::PointingHandCursor);
        start->setToolTip(QString::fromLatin1(START_TIP));
        start->setAccessibleName(QString::fromLatin1(START_NAME));
        connect(start, &QPushButton::clicked, this,
                on_row([](TaskOps& ops, int index, const std::string& id) { ops.start_task_by_index(index, id); }));
        line->addWidget(start);
    }
    // 8. Done, on the row in hand.
    if (in_hand) {
        auto* done_btn = new QPushButton(QStringLiteral("\u2713 Done"), card);
        done_btn->setObjectName(QStringLiteral("taskRowDoneBtn"));
        done_btn->setCursor(Qt::PointingHandCursor);
        done_btn->setToolTip(QString::fromLatin1(ROW_DONE_TIP));
        connect(done_btn, &QPushButton::clicked, this,
                on_row([](TaskOps& ops, int index, const std::string& id) { ops.complete_task_by_index(index, id); }));
        line->addWidget(done_btn);
    }
    // 9. The options button.
    auto* options = new QToolButton(card);
    options->setObjectName(QStringLiteral("taskOptions"));
    options->setText(QStringLiteral("\u22ee"));
    options->setCursor(Qt::PointingHandCursor);
    options->setToolTip(QString::fromLatin1(TASK_OPTIONS));
    options->setAccessibleName(QString::fromLatin1(TASK_OPTIONS));
    connect(options, &QToolButton::pressed, this, [this, card, button = QPointer<QToolButton>(options)] {
        const TaskRowSpec shown = card->row();
        open_task_menu(shown, button->mapToGlobal(QPoint(0, button->height())));
        // The release went to the menu: the button must not stay down.
        if (button) button->setDown(false);
    });
    line->addWidget(options);

    list_->setItemWidget(item, card);
    const int vw = list_->viewport()->width();
    const int width = vw > 0 ? vw - 2 * list_->spacing() - 14 : card->sizeHint().width();
    const int height = controls::item_hint_height(list_, card, kRowMinHeight);
    item->setSizeHint(QSize(std::max(120, width), height));
    // A row still to be built stands in at the height an open row takes.
    if (!shape.in_hand) waiting_row_height_ = height;
}

QMenu* TodayPage::build_task_menu(QWidget* parent, int index, int total, bool done, bool in_hand,
                                  const std::string& id) {
    auto* menu = new QMenu(parent);
    menu->setObjectName(QStringLiteral("taskMenu"));
    const QPointer<TodayPage> page(this);
    const auto on = [&](QAction* a, std::function<void(TodayPage&)> fn) {
        connect(a, &QAction::triggered, menu, [page, fn = std::move(fn)] {
            if (page) fn(*page);
        });
    };
    if (!done && !in_hand)
        on(menu->addAction(QString::fromLatin1(MENU_START)),
           [index, id](TodayPage& p) { p.ops().start_task_by_index(index, id); });
    if (!done) {
        on(menu->addAction(QString::fromUtf8(MENU_COMPLETE)),
           [index, id](TodayPage& p) { p.ops().complete_task_by_index(index, id); });
        if (window_.actions.break_task_into_subtasks)
            on(menu->addAction(QString::fromLatin1(MENU_SPLIT)), [index, id](TodayPage& p) {
                if (p.actions().break_task_into_subtasks) p.actions().break_task_into_subtasks(p, index, id);
            });
    }
    on(menu->addAction(QString::fromLatin1(MENU_EDIT)), [index, id](TodayPage& p) { p.ops().edit_task_by_index(index, id); });
    if (total > 1) {
        QAction* up = menu->addAction(QString::fromLatin1(MENU_UP));
        up->setEnabled(index > 0);
        on(up, [index, id](TodayPage& p) { p.ops().move_task(index, -1, id); });
        QAction* down = menu->addAction(QString::fromLatin1(MENU_DOWN));
        down->setEnabled(index < total - 1);
        on(down, [index, id](TodayPage& p) { p.ops().move_task(index, 1, id); });
    }
    menu->addSeparator();
    on(menu->addAction(QString::fromLatin1(MENU_DELETE)),
       [index, id](TodayPage& p) { p.ops().remove_task_by_index(index, id); });
    return menu;
}

void TodayPage::open_task_menu(const TaskRowSpec& row, const QPoint& global) {
    const bool done = is_done(row);
    const bool in_hand = !done && row.role == QLatin1String("now");
    // Parented to the list, which outlives every rebuild of its rows.
    QPointer<QMenu> menu = build_task_menu(list_, row.index, row.total, done, in_hand, row.id);
    {
        const RowHold hold(*this);
        menu->exec(global);
    }
    if (menu) menu->deleteLater();
}

// ---------------------------------------------------------------- holding

TodayPage::RowHold::RowHold(TodayPage& page) : page_(&page) { ++page.row_holds_; }

TodayPage::RowHold::~RowHold() {
    if (!page_) return;
    --page_->row_holds_;
    page_->release_rows();
}

bool TodayPage::rows_held() const { return row_holds_ > 0 || (list_ && list_->drag_active()); }

void TodayPage::release_rows() {
    if (rows_held()) return;
    if (rows_pending_) refresh_today();
    if (rows_to_build() > 0) build_waiting_rows();
}

}  // namespace orvane::gui::today
