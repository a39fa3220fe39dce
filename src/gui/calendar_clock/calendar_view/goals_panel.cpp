// The goals panel beside the day panel: every goal followed by its steps,
// a field to add a goal, and per goal putting a step on a day, marking it
// done or reopening it, and editing it (delete is inside the edit form).
// It writes only to the goal store, or through put_step_on_day for a step
// (a child goal dated that day plus a task linked to it), and after every
// write tells the window, which mirrors goal status onto today's tasks.
// Unlike the day panel its fields keep no drafts: a redraw empties the add
// field and rebuilds an open form from the stored goal.
#include <QCoreApplication>
#include <QHash>
#include <QSet>
#include <QHBoxLayout>
#include <QScrollArea>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>
#include <algorithm>
#include <functional>
#include <set>
#include <tuple>

#include "ai/goal_draft.h"
#include "core/prose.h"
#include "core/text.h"
#include "data/day_plans.h"
#include "data/goal_store.h"
#include "gui/calendar_clock/calendar_view/calendar_look.h"
#include "gui/calendar_clock/calendar_view/calendar_view.h"
#include "gui/calendar_clock/calendar_view/text_helpers.h"
#include "gui/toolkit/controls/flow_layout.h"

namespace orvane::gui::calendar_view {

namespace {

constexpr char kGoalsLine[] =
    "A goal with a date shows on its day. Put a step on a day and it becomes a task there; finishing the task "
    "finishes the step.";
constexpr char kNoGoals[] = "No goals yet. Add one above, or ask the companion to.";
constexpr char kDateTip[] = "When it is due. Leave it at No date if it has none.";
constexpr char kStepThere[] = "That step is already on that day";
constexpr char kNotesHint[] = "Notes: why it matters, what done looks like, anything to remember";
constexpr char kDeleteTip[] = "Delete it and its steps. You can undo it. Tasks already on a day stay there.";
constexpr char kDeletedLabel[] = "deleted a goal";
constexpr char kDeletedToast[] = "Goal deleted \u00b7 Ctrl+Z to undo";
constexpr char kStepKind[] = "step";
constexpr char kEditKind[] = "edit";

QLineEdit* goal_field(const QString& placeholder, const QString& name) {
    auto* f = new QLineEdit;
    f->setObjectName(QString::fromLatin1(FIELD));
    f->setPlaceholderText(placeholder);
    f->setAccessibleName(name);
    f->setMinimumWidth(200);
    return f;
}

QPushButton* goal_word(const QString& text, const char* look = GOAL_QUIET, const QString& tip = {}) {
    return make_button(text, look, tip);
}

// Every goal under one, to every depth, goal first, each level in the
// store's order of children.  The visited set ends a loop of parents.
void goal_subtree(const GoalStore& store, const Goal& top, std::vector<Goal>& out, std::set<std::string>& seen) {
    if (!seen.insert(top.id).second) return;
    out.push_back(top);
    for (const Goal& child : store.children_of(top.id)) goal_subtree(store, child, out, seen);
}

}  // namespace

// ------------------------------------------------------------------ order

std::vector<CalendarPage::GoalRow> CalendarPage::goal_rows() const {
    std::vector<GoalRow> out;
    const GoalStore* store = o_.goal_store;
    if (!store) return out;
    std::vector<Goal> roots = store->children_of(std::nullopt);
    struct Keyed {
        bool done;
        std::string date;
        Goal goal;
    };
    std::vector<Keyed> keyed;
    keyed.reserve(roots.size());
    for (Goal& g : roots) {
        const bool done = store->is_complete(g.id);
        std::string date = g.target_date.empty() ? std::string("9999") : g.target_date;
        keyed.push_back({done, std::move(date), std::move(g)});
    }
    std::stable_sort(keyed.begin(), keyed.end(), [](const Keyed& a, const Keyed& b) {
        return std::tie(a.done, a.date, a.goal.order, a.goal.created_at) <
               std::tie(b.done, b.date, b.goal.order, b.goal.created_at);
    });
    std::set<std::string> seen;
    std::function<void(const Goal&, int, bool)> walk = [&](const Goal& g, int depth, bool done) {
        if (!seen.insert(g.id).second) return;
        const std::vector<Goal> children = store->children_of(g.id);
        std::vector<bool> child_done;
        child_done.reserve(children.size());
        GoalRow row;
        row.id = g.id;
        row.title = g.title;
        row.target_date = g.target_date;
        row.notes = g.notes;
        row.horizon = g.horizon;
        row.has_parent = g.parent_id.has_value() && !g.parent_id->empty();
        row.depth = depth;
        row.done = done;
        row.steps = static_cast<int>(children.size());
        for (const Goal& c : children) {
            child_done.push_back(store->is_complete(c.id));
            if (child_done.back()) ++row.steps_done;
        }
        out.push_back(std::move(row));
        for (std::size_t i = 0; i < children.size(); ++i) walk(children[i], depth + 1, child_done[i]);
    };
    for (const Keyed& k : keyed) walk(k.goal, 0, k.done);
    return out;
}

// ------------------------------------------------------------------ drawing

void CalendarPage::fill_goals_panel() {
    // The panel's parts stay across redraws: the head (built again on a new
    // day, its date field starts there), the words for no goals, the rows'
    // host and the stretch.  Each is built hidden and shown once in place:
    // a widget shown inside the visible panel one at a time would lay out
    // the whole page, every goal row included, once per widget.
    QVBoxLayout* col = goals_col_;
    const std::string day = today_iso();
    if (!goal_head_ || goal_head_day_ != day) {
        QWidget* head = hidden_container(goals_card_);
        auto* hv = new QVBoxLayout(head);
        hv->setContentsMargins(0, 0, 0, 0);
        hv->setSpacing(col->spacing());
        hv->addWidget(kicker(QStringLiteral("GOALS")));
        hv->addWidget(new Wrap(QString::fromLatin1(kGoalsLine), 12, MUTED));
        auto* add_row = new QWidget;
        auto* flow = new controls::FlowLayout(add_row, 0, 8, 8);
        auto* field = goal_field(QStringLiteral("A new goal, in a few words"), QStringLiteral("A new goal"));
        auto* date = new DateField(today(), true);
        date->setToolTip(QString::fromLatin1(kDateTip));
        date->setAccessibleName(QStringLiteral("When the new goal is due"));
        auto* add = make_button(QStringLiteral("Add goal"), BTN);
        connect(field, &QLineEdit::returnPressed, this, [this] { add_goal(); });
        connect(add, &QPushButton::clicked, this, [this] { add_goal(); });
        flow->addWidget(field);
        flow->addWidget(date);
        flow->addWidget(add);
        hv->addWidget(add_row);
        if (goal_head_) {
            put_in_place(col, goal_head_, head);
        } else {
            col->insertWidget(0, head);
            head->show();
        }
        goal_head_ = head;
        goal_head_day_ = day;
        goal_add_ = field;
        goal_add_date_ = date;
        goal_rows_head_ = add_row;
    } else {
        // A redraw empties the add field, as a new one would be.
        if (goal_add_) goal_add_->clear();
        if (goal_add_date_) goal_add_date_->set_iso(QString());
    }
    goal_text_ = nullptr;
    goal_date_ = nullptr;
    goal_notes_ = nullptr;

    const std::vector<GoalRow> rows = goal_rows();
    // No goals: a line, and the offer to draft some when there is one.
    QString none_state;
    if (rows.empty()) {
        none_state = QStringLiteral("none");
        if (o_.goal_draft_state && o_.on_draft_goals) {
            try {
                none_state += QLatin1Char(' ') + o_.goal_draft_state();
            } catch (...) {
            }
        }
    }
    if (!goal_none_ || none_state != goal_none_state_) {
        QWidget* none = hidden_container(goals_card_);
        auto* nv = new QVBoxLayout(none);
        nv->setContentsMargins(0, 0, 0, 0);
        nv->setSpacing(col->spacing());
        if (rows.empty()) {
            nv->addWidget(new Wrap(QString::fromLatin1(kNoGoals), 12, FAINT));
            goal_draft_offer(nv);
        }
        if (goal_none_) {
            put_in_place(col, goal_none_, none);
        } else {
            col->insertWidget(col->indexOf(goal_head_) + 1, none);
        }
        none->setVisible(rows.empty());
        goal_none_ = none;
        goal_none_state_ = none_state;
    }
    // A form whose goal is gone closes.
    if (goal_form_ && std::none_of(rows.begin(), rows.end(), [&](const GoalRow& r) { return r.id == goal_form_->first; }))
        goal_form_.reset();
    QWidget* old_host = goal_rows_host_;
    place_goal_rows(rows);
    if (goal_rows_host_ != old_host || col->indexOf(goal_rows_host_) < 0) {
        if (old_host) col->removeWidget(old_host);
        col->insertWidget(col->indexOf(goal_none_) + 1, goal_rows_host_);
    }
    goal_rows_host_->setVisible(!rows.empty());
    if (!goal_rows_stretch_) {
        col->addStretch(1);
        goal_rows_stretch_ = true;
    }
}

namespace {

// Everything a goal's row shows, so an unchanged row can be kept.
QString goal_row_key(const CalendarPage::GoalRow& row, const std::string& today) {
    const QChar sep(0x1f);
    return QStringList{q(row.title), q(row.target_date), q(row.notes), q(row.horizon),
                       QString::number(row.has_parent), QString::number(row.depth), QString::number(row.done),
                       QString::number(row.steps), QString::number(row.steps_done), q(today)}
        .join(sep);
}

// True when `w` is the next widget Tab reaches from `before`.
bool tab_goes(QWidget* before, QWidget* w) {
    for (QWidget* n = before->nextInFocusChain(); n && n != before; n = n->nextInFocusChain()) {
        if (n == w) return true;
        if (n->focusPolicy() != Qt::NoFocus) return false;
    }
    return false;
}

// Puts the widgets in this Tab order.  Each move in the focus chain costs a
// walk, and moving widgets one after another in order would move every one
// of them after a single new widget at the front; so the longest run that
// is already in order stays, and only the others move next to it: a redraw
// that kept its rows moves the few widgets built again.
void put_in_tab_order(const std::vector<QWidget*>& order) {
    if (order.size() < 2) return;
    QHash<QWidget*, int> wanted;
    wanted.reserve(static_cast<int>(order.size()));
    for (int i = 0; i < static_cast<int>(order.size()); ++i) wanted.insert(order[i], i);
    // Where each one stands in the chain now.
    std::vector<int> at(order.size(), -1);
    QWidget* start = order.front()->window();
    int pos = 0;
    for (QWidget* n = start;; n = n->nextInFocusChain()) {
        const auto it = wanted.constFind(n);
        if (it != wanted.constEnd()) at[static_cast<std::size_t>(*it)] = pos;
        ++pos;
        if (!n->nextInFocusChain() || n->nextInFocusChain() == start) break;
    }
    // The longest run of the wanted order already in chain order stays put.
    std::vector<int> tails, before(order.size(), -1);
    for (int i = 0; i < static_cast<int>(order.size()); ++i) {
        if (at[static_cast<std::size_t>(i)] < 0) continue;
        const auto it = std::lower_bound(tails.begin(), tails.end(), at[static_cast<std::size_t>(i)],
                                         [&](int k, int v) { return at[static_cast<std::size_t>(k)] < v; });
        const auto len = static_cast<std::size_t>(it - tails.begin());
        if (len > 0) before[static_cast<std::size_t>(i)] = tails[len - 1];
        if (it == tails.end()) tails.push_back(i);
        else *it = i;
    }
    std::vector<char> stays(order.size(), 0);
    for (int k = tails.empty() ? -1 : tails.back(); k >= 0; k = before[static_cast<std::size_t>(k)])
        stays[static_cast<std::size_t>(k)] = 1;
    // The others go after the one before them in the order; those in front
    // of the first that stays go in front of it.
    std::size_t first_kept = 0;
    while (first_kept < order.size() && !stays[first_kept]) ++first_kept;
    if (first_kept > 0 && first_kept < order.size()) {
        QWidget* anchor = order[first_kept]->previousInFocusChain();
        while (anchor != order[first_kept] && anchor->focusPolicy() == Qt::NoFocus) anchor = anchor->previousInFocusChain();
        for (std::size_t i = 0; i < first_kept; ++i) {
            if (anchor == order[first_kept]) break;
            if (!tab_goes(anchor, order[i])) QWidget::setTabOrder(anchor, order[i]);
            anchor = order[i];
        }
    }
    for (std::size_t i = 1; i < order.size(); ++i)
        if (!stays[i] && i > first_kept && !tab_goes(order[i - 1], order[i])) QWidget::setTabOrder(order[i - 1], order[i]);
    // Whatever still stands apart (a widget of another part of the page
    // between two that stay) is moved the plain way.
    for (std::size_t i = 1; i < order.size(); ++i)
        if (!tab_goes(order[i - 1], order[i])) QWidget::setTabOrder(order[i - 1], order[i]);
}

}  // namespace

void CalendarPage::place_goal_rows(const std::vector<GoalRow>& rows) {
    const std::string day = today_iso();
    const std::string form_id = goal_form_ ? goal_form_->first : std::string();
    goal_rows_all_ = rows;
    // The first rows are built now and the others as the page scrolls down
    // to them (a redraw builds as many as were built before); the row of an
    // open form is always among them.
    std::size_t upto = std::min(rows.size(), static_cast<std::size_t>(std::max(goal_rows_wanted_, GOAL_ROWS_AT_ONCE)));
    if (!form_id.empty())
        for (std::size_t i = upto; i < rows.size(); ++i)
            if (rows[i].id == form_id) {
                upto = i + 1;
                break;
            }
    QStringList keys;
    keys.reserve(static_cast<int>(upto));
    for (std::size_t i = 0; i < upto; ++i) keys << q(rows[i].id) + QChar(0x1e) + goal_row_key(rows[i], day);

    // The rows that can stay: same goal, same words, and no form in them now
    // or at the last redraw (an open form is always built again from the
    // stored goal).
    std::vector<QWidget*> kept(upto, nullptr);
    std::size_t fresh = upto;
    if (goal_rows_host_ && goal_rows_built_.size() == static_cast<std::size_t>(goal_rows_keys_.size())) {
        QHash<QString, int> old_at;
        old_at.reserve(goal_rows_keys_.size());
        for (int i = 0; i < goal_rows_keys_.size(); ++i) old_at.insert(goal_rows_keys_[i], i);
        for (std::size_t i = 0; i < upto; ++i) {
            if (rows[i].id == form_id || rows[i].id == goal_rows_form_id_) continue;
            const auto at = old_at.constFind(keys[static_cast<int>(i)]);
            if (at == old_at.constEnd()) continue;
            QWidget* w = goal_rows_built_[static_cast<std::size_t>(*at)].data();
            if (!w) continue;
            kept[i] = w;
            old_at.erase(at);  // a key seen twice keeps its widget once
            --fresh;
        }
    }

    // Many new rows (a new day changes every row's words): build them all
    // in a new host that is not on screen yet.  A widget shown inside a
    // visible parent lays out every parent above it at once, so rows shown
    // one by one would lay the whole list out once per row; the host is
    // shown once, with all its rows, when the panel takes it.
    const std::size_t few = std::max<std::size_t>(8, upto / 4);
    if (!goal_rows_host_ || fresh > few) {
        if (goal_rows_host_) {
            goal_rows_host_->hide();
            goal_rows_host_->setParent(nullptr);
            goal_rows_host_->deleteLater();
        }
        goal_rows_host_ = hidden_container(goals_card_);
        goal_rows_host_->setObjectName(QStringLiteral("calGoalRows"));
        auto* col = new QVBoxLayout(goal_rows_host_);
        col->setContentsMargins(0, 0, 0, 0);
        col->setSpacing(goals_col_->spacing());
        std::fill(kept.begin(), kept.end(), nullptr);
    }

    // Rows that are not kept go.  When the kept rows stay in their order
    // the new ones are slotted in between, and the layout keeps its items
    // (with the sizes they already know); otherwise it is laid again.
    auto* col = static_cast<QVBoxLayout*>(goal_rows_host_->layout());
    QSet<QWidget*> staying;
    for (QWidget* w : kept)
        if (w) staying.insert(w);
    for (const QPointer<QWidget>& w : goal_rows_built_) {
        if (!w || staying.contains(w.data()) || w->parentWidget() != goal_rows_host_) continue;
        col->removeWidget(w);
        w->hide();
        w->setParent(nullptr);
        w->deleteLater();
    }
    bool in_order = true;
    int last = -1;
    for (QWidget* w : kept) {
        if (!w) continue;
        const int at = col->indexOf(w);
        in_order = in_order && at > last;
        last = at;
    }
    if (!in_order)
        while (QLayoutItem* item = col->takeAt(0)) delete item;
    goal_rows_built_.clear();
    goal_rows_built_.reserve(upto);
    // A row put into the shown host would be shown by a queued call after
    // the layout pass of this redraw, which then lays out the page a second
    // time for it; built hidden and shown here, the one pass covers it.
    const bool host_shown = goal_rows_host_->isVisible();
    std::vector<QWidget*> to_show;
    for (std::size_t i = 0; i < upto; ++i) {
        QWidget* widget = kept[i];
        if (!widget) {
            widget = goal_row(rows[i]);
            if (host_shown) {
                widget->hide();
                to_show.push_back(widget);
            }
            col->insertWidget(in_order ? static_cast<int>(i) : -1, widget);
        } else if (!in_order) {
            col->addWidget(widget);
        }
        goal_rows_built_.emplace_back(widget);
    }
    for (QWidget* w : to_show) w->show();
    goal_rows_keys_ = keys;
    goal_rows_form_id_ = form_id;
    // The host's children in the order shown too, for whatever reads them
    // (raising a sibling moves it to the end of its parent's list).
    if (fresh != upto)
        for (const QPointer<QWidget>& row : goal_rows_built_) row->raise();
    goal_rows_tab_order();
    if (upto < rows.size()) check_goal_rows_soon();
}

void CalendarPage::goal_rows_tab_order() {
    // Tab runs from the panel's head (built again on every redraw) through
    // the rows in the order shown, whenever each row was built.
    std::vector<QWidget*> order;
    const auto tabbable = [&order](QWidget* root) {
        for (QWidget* w : root->findChildren<QWidget*>())
            if (w->focusPolicy() != Qt::NoFocus) order.push_back(w);
    };
    if (goal_rows_head_) tabbable(goal_rows_head_);
    for (const QPointer<QWidget>& row : goal_rows_built_)
        if (row) tabbable(row);
    put_in_tab_order(order);
}

void CalendarPage::check_goal_rows_soon() {
    if (goal_rows_check_pending_) return;
    if (goal_rows_built_.size() >= goal_rows_all_.size() && day_tasks_built_ >= day_tasks_.size()) return;
    goal_rows_check_pending_ = true;
    QTimer::singleShot(0, this, &CalendarPage::more_goal_rows);
}

void CalendarPage::more_goal_rows() {
    goal_rows_check_pending_ = false;
    if (!isVisible()) return;
    // Where the last rows stand once the rows shown so far are laid out.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
    more_day_tasks();
    const std::size_t built = goal_rows_built_.size();
    if (built >= goal_rows_all_.size() || !goal_rows_host_ || !isVisible() || !goal_rows_host_->isVisible()) return;
    QWidget* last = goal_rows_built_.back().data();
    if (!last || !last->isVisible()) return;
    QWidget* view = scroll_->viewport();
    const int bottom = last->mapTo(view, QPoint(0, last->height())).y();
    if (bottom > 3 * view->height()) return;
    // Built in the host as it is: a batch is small enough to lay out at
    // once, and the rows already built keep their sizes.
    const std::string day = today_iso();
    const std::size_t upto = std::min(goal_rows_all_.size(), built + static_cast<std::size_t>(GOAL_ROWS_AT_ONCE));
    auto* col = static_cast<QVBoxLayout*>(goal_rows_host_->layout());
    for (std::size_t i = built; i < upto; ++i) {
        const GoalRow& row = goal_rows_all_[i];
        QWidget* widget = goal_row(row);
        col->addWidget(widget);
        goal_rows_built_.emplace_back(widget);
        goal_rows_keys_ << q(row.id) + QChar(0x1e) + goal_row_key(row, day);
    }
    goal_rows_wanted_ = static_cast<int>(upto);
    goal_rows_tab_order();
    // The page grows: the next look comes with the scroll bar's new range.
}

QWidget* CalendarPage::goal_row(const GoalRow& row) {
    auto* box = new QWidget;
    box->setObjectName(QStringLiteral("calGoalRow"));
    auto* v = new QVBoxLayout(box);
    v->setContentsMargins(16 * row.depth, 6, 0, 2);
    v->setSpacing(2);
    const QString title = row.title.empty() ? QStringLiteral("Untitled") : q(row.title);
    if (row.depth == 0)
        v->addWidget(new Wrap(title, 13, row.done ? MUTED : TEXT, 600));
    else
        v->addWidget(new Wrap(title, 12, row.done ? MUTED : SOFT, 500));

    QStringList parts;
    if (!row.target_date.empty()) {
        const QString day = q(planning::day_heading(row.target_date, today_iso()));
        parts << (row.done ? day : QStringLiteral("Due ") + day);
    } else if (row.depth == 0) {
        parts << QStringLiteral("No date");
    }
    if (row.steps > 0)
        parts << QStringLiteral("%1 of %2 %3 done")
                     .arg(row.steps_done)
                     .arg(row.steps)
                     .arg(row.steps == 1 ? QStringLiteral("step") : QStringLiteral("steps"));
    if (row.done) parts << QStringLiteral("Done");
    if (!parts.isEmpty()) v->addWidget(new Wrap(parts.join(QStringLiteral("   \u00b7   ")), 11, FAINT));
    const QString notes = q(row.notes).trimmed();
    if (!notes.isEmpty()) v->addWidget(new Wrap(notes, 12, MUTED));

    const std::string id = row.id;
    const bool is_step = row.horizon == "day" && !row.target_date.empty() && row.has_parent;
    auto* actions = new QWidget;
    auto* flow = new controls::FlowLayout(actions, 0, 2, 0);
    if (!row.done && !is_step) {
        auto* step = goal_word(QStringLiteral("Put a step on a day"));
        connect(step, &QPushButton::clicked, this, [this, id] { open_goal_form(id, QString::fromLatin1(kStepKind)); });
        flow->addWidget(step);
    }
    auto* done = goal_word(row.done ? QStringLiteral("Reopen") : QStringLiteral("Mark done"));
    const bool to_done = !row.done;
    connect(done, &QPushButton::clicked, this, [this, id, to_done] { set_goal_done(id, to_done); });
    flow->addWidget(done);
    auto* edit = goal_word(QStringLiteral("Edit"));
    connect(edit, &QPushButton::clicked, this, [this, id] { open_goal_form(id, QString::fromLatin1(kEditKind)); });
    flow->addWidget(edit);
    v->addWidget(actions);
    if (goal_form_ && goal_form_->first == id) v->addWidget(goal_form_widget(row, goal_form_->second));
    return box;
}

QWidget* CalendarPage::goal_form_widget(const GoalRow& row, const QString& kind) {
    const std::string id = row.id;
    auto* box = new QFrame;
    box->setObjectName(QStringLiteral("calForm"));
    auto* v = new QVBoxLayout(box);
    v->setContentsMargins(12, 10, 12, 12);
    v->setSpacing(8);
    if (kind == QLatin1String(kStepKind)) {
        v->addWidget(small_caps(QStringLiteral("PUT A STEP ON A DAY")));
        auto* row_w = new QWidget;
        auto* flow = new controls::FlowLayout(row_w, 0, 8, 8);
        auto* text = goal_field(QStringLiteral("The step, in a few words"), QStringLiteral("The step"));
        auto* date = new DateField(today(), false);
        date->setAccessibleName(QStringLiteral("The day of the step"));
        const QDate on = selected_ > today() ? selected_ : today().addDays(1);
        date->set_iso(on.toString(Qt::ISODate));
        auto* put = make_button(QStringLiteral("Put it on the day"), BTN);
        auto* cancel = make_button(QStringLiteral("Cancel"), QUIET);
        connect(text, &QLineEdit::returnPressed, this, [this, id] { put_step(id); });
        connect(put, &QPushButton::clicked, this, [this, id] { put_step(id); });
        connect(cancel, &QPushButton::clicked, this, [this, id] { open_goal_form(id, QString::fromLatin1(kStepKind)); });
        flow->addWidget(text);
        flow->addWidget(date);
        flow->addWidget(put);
        flow->addWidget(cancel);
        v->addWidget(row_w);
        goal_text_ = text;
        goal_date_ = date;
        return box;
    }
    v->addWidget(small_caps(QStringLiteral("EDIT GOAL")));
    auto* row_w = new QWidget;
    auto* flow = new controls::FlowLayout(row_w, 0, 8, 8);
    auto* text = goal_field(QString(), QStringLiteral("The goal"));
    text->setText(q(row.title));
    auto* date = new DateField(today(), true);
    date->setAccessibleName(QStringLiteral("When the goal is due"));
    date->setToolTip(QString::fromLatin1(kDateTip));
    date->set_iso(q(row.target_date));
    connect(text, &QLineEdit::returnPressed, this, [this, id] { save_goal(id); });
    flow->addWidget(text);
    flow->addWidget(date);
    v->addWidget(row_w);
    auto* notes = new GrowingNotes;
    notes->setPlaceholderText(QString::fromLatin1(kNotesHint));
    notes->setAccessibleName(QStringLiteral("Notes on this goal"));
    notes->setPlainText(q(row.notes));
    v->addWidget(notes);
    auto* buttons = new QWidget;
    auto* bflow = new controls::FlowLayout(buttons, 0, 8, 8);
    auto* save = make_button(QStringLiteral("Save"), BTN);
    auto* cancel = make_button(QStringLiteral("Cancel"), QUIET);
    connect(save, &QPushButton::clicked, this, [this, id] { save_goal(id); });
    connect(cancel, &QPushButton::clicked, this, [this, id] { open_goal_form(id, QString::fromLatin1(kEditKind)); });
    bflow->addWidget(save);
    bflow->addWidget(cancel);
    v->addWidget(buttons);
    auto* del = goal_word(QStringLiteral("Delete this goal"), GOAL_DELETE, QString::fromLatin1(kDeleteTip));
    connect(del, &QPushButton::clicked, this, [this, id] { delete_goal(id); });
    v->addWidget(del, 0, Qt::AlignLeft);
    goal_text_ = text;
    goal_date_ = date;
    goal_notes_ = notes;
    return box;
}

void CalendarPage::goal_draft_offer(QVBoxLayout* col) {
    if (!o_.goal_draft_state || !o_.on_draft_goals) return;
    QString state;
    try {
        state = o_.goal_draft_state();
    } catch (...) {
        return;
    }
    if (state == QLatin1String("busy")) {
        col->addWidget(new Wrap(QString::fromLatin1(ai::goal_draft::BUSY_LINE), 12, MUTED));
    } else if (state == QLatin1String("offer")) {
        auto* offer = goal_word(QString::fromLatin1(ai::goal_draft::OFFER_BUTTON), GOAL_QUIET,
                                QString::fromLatin1(ai::goal_draft::OFFER_TIP));
        connect(offer, &QPushButton::clicked, this, [this] { draft_goals(); });
        col->addWidget(offer, 0, Qt::AlignLeft);
    }
}

// ------------------------------------------------------------------ writes

void CalendarPage::notify_goal() {
    if (!o_.on_goal_changed) return;
    try {
        o_.on_goal_changed();
    } catch (...) {
    }
}

void CalendarPage::draft_goals() {
    if (!o_.on_draft_goals) return;
    try {
        o_.on_draft_goals();
    } catch (...) {
    }
    mark_dirty();
}

void CalendarPage::add_goal() {
    if (!goal_add_ || !o_.goal_store) return;
    const std::string title = trim(goal_add_->text().toStdString());
    if (title.empty()) return;
    NewGoal more;
    more.target_date = goal_add_date_ ? goal_add_date_->iso().toStdString() : std::string();
    more.horizon = horizon_for(more.target_date, today_iso());
    o_.goal_store->add(title, more);
    notify_goal();
    refresh();
    if (goal_add_) goal_add_->setFocus(Qt::OtherFocusReason);
}

void CalendarPage::put_step(const std::string& goal_id) {
    if (!goal_text_ || !goal_date_ || !o_.mission_store) return;
    const std::string step = trim(goal_text_->text().toStdString());
    const QString day = goal_date_->iso();
    if (step.empty() || day.isEmpty()) return;
    commit_mission_edit();
    const auto [goal, task] = put_step_on_day(o_.goal_store, *o_.mission_store, goal_id, step, day.toStdString(), today_iso());
    if (!goal || !task) {
        goal_text_->clear();
        goal_text_->setPlaceholderText(QString::fromLatin1(kStepThere));
        return;
    }
    goal_form_.reset();
    notify_goal();
    select(QDate::fromString(day, Qt::ISODate));
}

void CalendarPage::save_goal(const std::string& goal_id) {
    if (!goal_text_ || !o_.goal_store) return;
    const std::string title = trim(goal_text_->text().toStdString());
    if (title.empty()) return;
    json fields = json::object();
    fields["title"] = cut_chars(title, GOAL_TITLE_CHARS);
    fields["target_date"] = goal_date_ ? goal_date_->iso().toStdString() : std::string();
    fields["notes"] = cut_chars(trim(goal_notes_ ? goal_notes_->toPlainText().toStdString() : std::string()),
                                GOAL_NOTES_CHARS);
    o_.goal_store->update(goal_id, fields);
    goal_form_.reset();
    notify_goal();
    refresh();
}

void CalendarPage::set_goal_done(const std::string& goal_id, bool done) {
    GoalStore* store = o_.goal_store;
    if (!store) return;
    if (done) {
        store->set_status(goal_id, GOAL_COMPLETED, true);
    } else if (const auto goal = store->get(goal_id)) {
        // The steps that are done open again with it, so the row reads open
        // at once (a goal with steps is done while all its steps are).
        std::vector<Goal> below;
        std::set<std::string> seen;
        goal_subtree(*store, *goal, below, seen);
        store->set_status(goal_id, GOAL_ACTIVE);
        for (std::size_t i = 1; i < below.size(); ++i)
            if (below[i].status == GOAL_COMPLETED) store->set_status(below[i].id, GOAL_ACTIVE);
    }
    notify_goal();
    refresh();
}

void CalendarPage::delete_goal(const std::string& goal_id) {
    GoalStore* store = o_.goal_store;
    if (!store) return;
    std::vector<Goal> copies;
    if (const auto goal = store->get(goal_id)) {
        std::set<std::string> seen;
        goal_subtree(*store, *goal, copies, seen);
    }
    store->remove(goal_id);
    goal_form_.reset();
    if (!copies.empty() && o_.push_undo) {
        QPointer<CalendarPage> self(this);
        auto undo = [self, store, copies] {
            for (const Goal& g : copies) store->sync_upsert(g.to_json());
            if (self) {
                self->notify_goal();
                self->redraw_soon();
            }
        };
        auto redo = [self, store, goal_id] {
            store->remove(goal_id);
            if (self) {
                self->notify_goal();
                self->redraw_soon();
            }
        };
        try {
            o_.push_undo(QString::fromLatin1(kDeletedLabel), undo, redo, QString::fromUtf8(kDeletedToast));
        } catch (...) {
        }
    }
    notify_goal();
    refresh();
}

void CalendarPage::open_goal_form(const std::string& goal_id, const QString& kind) {
    commit_mission_edit();
    if (goal_form_ && goal_form_->first == goal_id && goal_form_->second == kind)
        goal_form_.reset();
    else
        goal_form_ = std::make_pair(goal_id, kind);
    focus_after_.clear();
    refresh();
    if (!goal_form_ || !goal_text_) return;
    goal_text_->setFocus(Qt::OtherFocusReason);
    // The form opens under its goal, which may be near the bottom of the
    // page: bring the field into view once the page is laid out.
    QPointer<QLineEdit> field(goal_text_);
    QTimer::singleShot(0, this, [this, field] {
        if (!field) return;
        QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
        scroll_->ensureWidgetVisible(field, 40, 120);
    });
}

}  // namespace orvane::gui::calendar_view
