#include "gui/day/unfinished_panel/unfinished_panel.h"

#include "core/slot_census.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>
#include <optional>

#include "gui/toolkit/controls/elided_label.h"
#include "gui/day/task_log_dialog/task_log_dialog.h"
#include "gui/theme/palettes.h"
#include "gui/theme/tokens.h"

namespace orvane::gui::unfinished_panel {

namespace ps = theme::palettes;
namespace tk = theme;

namespace {

QString qs(const std::string& s) { return QString::fromStdString(s); }

// The panel's one stylesheet: rows take their look by object name, so a
// redraw parses nothing per row.
QString panel_qss() {
    return QStringLiteral(
               "QFrame#unfinishedPanel { background: rgba(255, 255, 255, 0.03); border: 1px solid %1; "
               "border-radius: 12px; }"
               "QLabel#unfinishedTitle { color: %2; font-size: 10px; font-weight: 700; letter-spacing: 1.5px; "
               "background: transparent; border: none; }"
               "QLabel#unfinishedBadge { color: %3; background: rgba(242, 194, 48, 0.16); border: none; "
               "border-radius: 8px; padding: 0px 7px; font-size: 11px; font-weight: 700; }"
               "QLabel#unfinishedLine { color: %2; font-size: 12px; background: transparent; border: none; }"
               "QLabel#unfinishedDay { color: %4; font-size: 11px; font-weight: 700; background: transparent; "
               "border: none; padding-top: 4px; }"
               "QFrame#unfinishedRow { background: rgba(255, 255, 255, 0.03); border: 1px solid %1; "
               "border-radius: 8px; }"
               "QLabel#unfinishedRowTitle { color: %5; background: transparent; border: none; }"
               "QPushButton#unfinishedRowAdd { background: transparent; color: %6; border: 1px solid %7; "
               "border-radius: 9px; padding: 2px 10px; font-size: 12px; min-height: 20px; }"
               "QPushButton#unfinishedRowAdd:hover { background: rgba(255, 255, 255, 0.06); }"
               "QPushButton#unfinishedRowLetGo, QPushButton#unfinishedLetGoOld, QPushButton#unfinishedToggle { "
               "background: transparent; color: %2; border: none; padding: 2px 6px; font-size: 12px; }"
               "QPushButton#unfinishedRowLetGo:hover, QPushButton#unfinishedLetGoOld:hover, "
               "QPushButton#unfinishedToggle:hover { color: %5; }"
               "QPushButton#unfinishedLetGoOld { text-decoration: underline; text-align: left; padding: 0px; }"
               "QPushButton#unfinishedAddAll, QPushButton#unfinishedMore { background: transparent; color: %5; "
               "border: 1px solid %8; border-radius: 10px; padding: 4px 12px; font-size: 12px; }"
               "QPushButton#unfinishedAddAll:hover, QPushButton#unfinishedMore:hover { "
               "background: rgba(255, 255, 255, 0.06); }")
        .arg(QString::fromLatin1(tk::BORDER_SUBTLE), QString::fromLatin1(tk::TEXT_MUTED),
             QString::fromLatin1(tk::BRAND_AMBER), QString::fromLatin1(tk::TEXT_SECONDARY),
             QString::fromLatin1(tk::TEXT_PRIMARY), tk::TEXT_BRAND(), tk::BORDER_BRAND(),
             QString::fromLatin1(tk::BORDER_STRONG));
}

QPushButton* flat_button(const QString& text, const char* name, QWidget* parent) {
    auto* b = new QPushButton(text, parent);
    b->setObjectName(QString::fromLatin1(name));
    b->setCursor(Qt::PointingHandCursor);
    b->setAutoDefault(false);
    return b;
}

}  // namespace

QString let_go_old_text(int old_count) {
    return QString::fromLatin1(LET_GO_OLD_NAME) + QStringLiteral(" (%1)").arg(old_count);
}

QString let_go_old_tip(int old_count) {
    return QStringLiteral("%1 of these are from more than seven days ago. They stay in the task log as not done.")
        .arg(old_count);
}

QString closed_line(int count) {
    return QStringLiteral("%1 unfinished task%2").arg(count).arg(count == 1 ? QString() : QStringLiteral("s")) +
           QString::fromLatin1(LINE_CLOSED_TAIL);
}

UnfinishedPanel::UnfinishedPanel(PanelCallbacks callbacks, QWidget* parent)
    : QFrame(parent), callbacks_(std::move(callbacks)) {
    wiring::note("PanelCallbacks", callbacks_);
    setObjectName(QStringLiteral("unfinishedPanel"));
    ps::set_stylesheet(this, panel_qss());
    column_ = new QVBoxLayout(this);
    column_->setContentsMargins(14, 12, 14, 12);
    column_->setSpacing(8);

    auto* top = new QHBoxLayout;
    top->setSpacing(8);
    title_ = new QLabel(QString::fromLatin1(TITLE), this);
    title_->setObjectName(QStringLiteral("unfinishedTitle"));
    title_->setTextFormat(Qt::PlainText);
    top->addWidget(title_);
    badge_ = new QLabel(QStringLiteral("0"), this);
    badge_->setObjectName(QStringLiteral("unfinishedBadge"));
    badge_->setTextFormat(Qt::PlainText);
    top->addWidget(badge_);
    top->addStretch(1);
    toggle_ = flat_button(QStringLiteral("Hide"), "unfinishedToggle", this);
    connect(toggle_, &QPushButton::clicked, this, [this] {
        if (callbacks_.on_toggle) callbacks_.on_toggle(!open_);
    });
    top->addWidget(toggle_);
    column_->addLayout(top);

    line_ = new QLabel(this);
    line_->setObjectName(QStringLiteral("unfinishedLine"));
    line_->setTextFormat(Qt::PlainText);
    line_->setWordWrap(true);
    column_->addWidget(line_);

    add_all_ = flat_button(QString::fromLatin1(ADD_ALL), "unfinishedAddAll", this);
    add_all_->setToolTip(QString::fromLatin1(ADD_ALL_TIP));
    connect(add_all_, &QPushButton::clicked, this, [this] {
        if (callbacks_.on_add_all) callbacks_.on_add_all();
    });
    column_->addWidget(add_all_, 0, Qt::AlignLeft);

    let_go_old_ = flat_button(QString(), "unfinishedLetGoOld", this);
    let_go_old_->setAccessibleName(QString::fromLatin1(LET_GO_OLD_NAME));
    connect(let_go_old_, &QPushButton::clicked, this, [this] {
        if (callbacks_.on_let_go_old) callbacks_.on_let_go_old();
    });
    column_->addWidget(let_go_old_, 0, Qt::AlignLeft);

    more_ = flat_button(QString(), "unfinishedMore", this);
    connect(more_, &QPushButton::clicked, this, &UnfinishedPanel::show_all_rows);
    column_->addWidget(more_, 0, Qt::AlignLeft);
    // A panel given more height than it needs (beside a taller form)
    // keeps its heading at the top: the room left over goes under it.
    column_->addStretch(1);

    redraw();
}

UnfinishedPanel::~UnfinishedPanel() = default;

bool UnfinishedPanel::set_items(std::vector<json> entries, bool open, int old_count) {
    Signature sig;
    sig.ids.reserve(entries.size());
    for (const json& e : entries) sig.ids.push_back(get_str(e, "id"));
    sig.open = open;
    sig.show_all = show_all_;
    sig.old_count = old_count;
    if (drawn_ && *drawn_ == sig) return false;
    entries_ = std::move(entries);
    open_ = open;
    old_count_ = old_count;
    redraw();
    return true;
}

void UnfinishedPanel::show_all_rows() {
    show_all_ = true;
    redraw();
}

std::vector<QFrame*> UnfinishedPanel::rows() const {
    std::vector<QFrame*> out;
    if (!rows_holder_) return out;
    for (QObject* c : rows_holder_->children())
        if (auto* f = qobject_cast<QFrame*>(c); f && f->objectName() == QLatin1String("unfinishedRow")) out.push_back(f);
    return out;
}

QStringList UnfinishedPanel::headings() const {
    QStringList out;
    if (!rows_holder_) return out;
    for (QObject* c : rows_holder_->children())
        if (auto* l = qobject_cast<QLabel*>(c); l && l->objectName() == QLatin1String("unfinishedDay"))
            out.append(l->text());
    return out;
}

void UnfinishedPanel::redraw() {
    ++redraws_;
    Signature sig;
    for (const json& e : entries_) sig.ids.push_back(get_str(e, "id"));
    sig.open = open_;
    sig.show_all = show_all_;
    sig.old_count = old_count_;
    drawn_ = std::move(sig);

    // 1. The old rows go; a row whose button is being pressed right now
    // is freed once that press has returned.
    if (rows_holder_) {
        column_->removeWidget(rows_holder_);
        rows_holder_->hide();
        rows_holder_->deleteLater();
        rows_holder_ = nullptr;
    }
    const int n = static_cast<int>(entries_.size());
    badge_->setText(QString::number(n));
    title_->setVisible(callbacks_.summary_when_closed);
    badge_->setVisible(callbacks_.summary_when_closed && n > 0);

    // 2. Nothing waiting.
    if (n == 0) {
        toggle_->hide();
        add_all_->hide();
        let_go_old_->hide();
        more_->hide();
        line_->setText(QString::fromLatin1(LINE_NOTHING));
        line_->show();
        return;
    }
    // 3. The toggle.
    toggle_->setVisible(callbacks_.collapsible);
    toggle_->setText(open_ ? QStringLiteral("Hide") : QStringLiteral("Show"));
    toggle_->setToolTip(QString::fromLatin1(open_ ? TOGGLE_HIDE_TIP : TOGGLE_SHOW_TIP));
    // 4. Closed.
    if (!open_) {
        line_->setText(closed_line(n));
        line_->setVisible(callbacks_.summary_when_closed);
        add_all_->hide();
        let_go_old_->hide();
        more_->hide();
        return;
    }
    // 5. Open.
    line_->setText(QString::fromLatin1(LINE_OPEN));
    line_->show();
    add_all_->setVisible(n >= 2);
    const bool link = old_count_ > 0 && static_cast<bool>(callbacks_.on_let_go_old);
    let_go_old_->setVisible(link);
    if (link) {
        let_go_old_->setText(let_go_old_text(old_count_));
        let_go_old_->setToolTip(let_go_old_tip(old_count_));
    }
    // 6, 7. The rows under their day headings.
    auto* holder = new QWidget(this);
    holder->setObjectName(QStringLiteral("unfinishedRows"));
    auto* rows_col = new QVBoxLayout(holder);
    rows_col->setContentsMargins(0, 0, 0, 0);
    rows_col->setSpacing(6);
    const int shown = show_all_ ? n : std::min(n, FIRST_ROWS);
    std::optional<std::string> last_date;
    for (int i = 0; i < shown; ++i) {
        const json& e = entries_[static_cast<std::size_t>(i)];
        const std::string date = get_str(e, "date");
        if (!last_date || *last_date != date) {
            auto* heading = new QLabel(task_log_dialog::day_heading(qs(date)), holder);
            heading->setObjectName(QStringLiteral("unfinishedDay"));
            heading->setTextFormat(Qt::PlainText);
            rows_col->addWidget(heading);
            last_date = date;
        }
        rows_col->addWidget(make_row(e, holder));
    }
    column_->insertWidget(column_->indexOf(more_), holder);
    rows_holder_ = holder;
    // 8. What was left out.
    const int rest = n - shown;
    more_->setVisible(rest > 0);
    if (rest > 0) more_->setText(QStringLiteral("Show %1 more").arg(rest));
}

QFrame* UnfinishedPanel::make_row(const json& entry, QWidget* parent) {
    auto* row = new QFrame(parent);
    row->setObjectName(QStringLiteral("unfinishedRow"));
    auto* col = new QVBoxLayout(row);
    col->setContentsMargins(10, 6, 10, 6);
    col->setSpacing(4);
    const QString raw = qs(get_str(entry, "title"));
    auto* title = new controls::ElidedLabel(raw.trimmed().isEmpty() ? QString::fromLatin1(UNTITLED) : raw, row);
    title->setObjectName(QStringLiteral("unfinishedRowTitle"));
    col->addWidget(title);
    auto* buttons = new QHBoxLayout;
    buttons->setSpacing(6);
    auto* add = flat_button(QString::fromLatin1(ROW_ADD), "unfinishedRowAdd", row);
    add->setToolTip(QString::fromLatin1(ROW_ADD_TIP));
    connect(add, &QPushButton::clicked, this, [this, entry] {
        if (callbacks_.on_add) callbacks_.on_add(entry);
    });
    buttons->addWidget(add);
    auto* let_go = flat_button(QString::fromLatin1(ROW_LET_GO), "unfinishedRowLetGo", row);
    let_go->setToolTip(QString::fromLatin1(ROW_LET_GO_TIP));
    connect(let_go, &QPushButton::clicked, this, [this, entry] {
        if (callbacks_.on_let_go) callbacks_.on_let_go(entry);
    });
    buttons->addWidget(let_go);
    buttons->addStretch(1);
    col->addLayout(buttons);
    return row;
}

}  // namespace orvane::gui::unfinished_panel
