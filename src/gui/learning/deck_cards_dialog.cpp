#include "gui/learning/deck_cards_dialog.h"

#include <QAbstractListModel>
#include <QHBoxLayout>
#include <QHash>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QStackedWidget>
#include <QStyledItemDelegate>
#include <QVBoxLayout>
#include <exception>
#include <functional>
#include <optional>

#include "core/caught.h"
#include "core/clock.h"
#include "core/log.h"
#include "core/text.h"
#include "data/learning_store.h"
#include "gui/controls/empty_state.h"
#include "gui/learning/learning_view.h"
#include "gui/theme/palettes.h"

namespace orvane::gui::learning {

namespace {

constexpr int kOuter = 3;      // gap above and below a row's card
constexpr int kPad = 12;       // inside a row's card
constexpr int kTopLine = 22;   // the chip and the links
constexpr int kGap = 8;        // below the top line
constexpr int kBackGap = 4;    // between front and back
constexpr int kLinkGap = 14;   // between the two links
constexpr int kScrollRoom = 4; // the right edge kept clear of the scroll bar

QFont px_font(const QFont& base, int px, int weight) {
    QFont f(base);
    f.setPixelSize(px);
    f.setWeight(static_cast<QFont::Weight>(weight));
    return f;
}

}  // namespace

// The deck's cards as the list shows them, with the one "now" of the last
// repaint.
class DeckCardsModel : public QAbstractListModel {
public:
    struct Row {
        std::string id;
        QString front;
        QString back;
        CardState state = CardState::Scheduled;
    };
    enum Roles { FrontRole = Qt::UserRole + 1, BackRole, StateRole, PausedRole, IdRole };

    using QAbstractListModel::QAbstractListModel;

    void set_rows(std::vector<Row> rows) {
        beginResetModel();
        rows_ = std::move(rows);
        endResetModel();
    }
    const std::vector<Row>& rows() const { return rows_; }

    int rowCount(const QModelIndex& parent = {}) const override {
        return parent.isValid() ? 0 : static_cast<int>(rows_.size());
    }
    QVariant data(const QModelIndex& index, int role) const override {
        if (!index.isValid() || index.row() < 0 || index.row() >= rowCount()) return {};
        const Row& r = rows_[static_cast<std::size_t>(index.row())];
        switch (role) {
            case Qt::DisplayRole:
            case Qt::AccessibleTextRole:
            case FrontRole: return r.front;
            case BackRole: return r.back;
            case StateRole: return static_cast<int>(r.state);
            case PausedRole: return r.state == CardState::Paused;
            case IdRole: return QString::fromStdString(r.id);
            default: return {};
        }
    }

private:
    std::vector<Row> rows_;
};

namespace {

// Paints one card row and answers clicks on its two drawn links.  Row
// heights are measured once per card and width.
class DeckCardDelegate : public QStyledItemDelegate {
public:
    DeckCardDelegate(QListView* view, std::function<void(const std::string& id, DeckCardsDialog::Link)> on_link)
        : QStyledItemDelegate(view), view_(view), on_link_(std::move(on_link)) {
        const QFont base = view->font();
        chip_font_ = px_font(base, 11, QFont::DemiBold);
        link_font_ = px_font(base, 12, QFont::Medium);
        front_font_ = px_font(base, 13, QFont::Normal);
        back_font_ = px_font(base, 12, QFont::Normal);
    }

    static QString front_shown(const QString& front) {
        return front.trimmed().isEmpty() ? QStringLiteral("(blank)") : front;
    }

    int text_width(int row_width) const { return std::max(40, row_width - 2 * kPad - kScrollRoom); }

    QSize sizeHint(const QStyleOptionViewItem&, const QModelIndex& index) const override {
        const int width = view_->viewport()->width();
        const QString id = index.data(DeckCardsModel::IdRole).toString();
        const auto it = heights_.constFind(id);
        if (it != heights_.constEnd() && it->first == width) return {width, it->second};
        const int tw = text_width(width);
        const QFontMetrics fm(front_font_), bm(back_font_);
        int h = kOuter + kPad + kTopLine + kGap;
        h += fm.boundingRect(QRect(0, 0, tw, 100000), Qt::TextWordWrap,
                             front_shown(index.data(DeckCardsModel::FrontRole).toString()))
                 .height();
        const QString back = index.data(DeckCardsModel::BackRole).toString();
        if (!back.isEmpty())
            h += kBackGap + bm.boundingRect(QRect(0, 0, tw, 100000), Qt::TextWordWrap, back).height();
        h += kPad + kOuter;
        heights_.insert(id, {width, h});
        return {width, h};
    }

    // The two links of a row drawn in rect: Delete at the right end, Pause
    // or Resume before it.
    QRect link_rect(const QRect& rect, bool paused, DeckCardsDialog::Link which) const {
        const QRect card = rect.adjusted(0, kOuter, -kScrollRoom, -kOuter);
        const QFontMetrics lm(link_font_);
        const int del_w = lm.horizontalAdvance(QStringLiteral("Delete")) + 8;
        const int pause_w = lm.horizontalAdvance(paused ? QStringLiteral("Resume") : QStringLiteral("Pause")) + 8;
        const QRect del(card.right() - kPad - del_w + 1, card.top() + kPad, del_w, kTopLine);
        if (which == DeckCardsDialog::Link::Delete) return del;
        return {del.left() - kLinkGap - pause_w, card.top() + kPad, pause_w, kTopLine};
    }

    void paint(QPainter* p, const QStyleOptionViewItem& option, const QModelIndex& index) const override {
        p->save();
        p->setRenderHint(QPainter::Antialiasing, true);
        const QRect card = option.rect.adjusted(0, kOuter, -kScrollRoom, -kOuter);
        QPainterPath path;
        path.addRoundedRect(QRectF(card).adjusted(0.5, 0.5, -0.5, -0.5), 8, 8);
        p->fillPath(path, QColor(255, 255, 255, 8));
        p->setPen(QPen(QColor(255, 255, 255, 20), 1));
        p->drawPath(path);
        p->setClipRect(card);

        const auto state = static_cast<CardState>(index.data(DeckCardsModel::StateRole).toInt());
        const QColor colour(state_colour(state));
        const QString name = state_name(state);
        const QFontMetrics cm(chip_font_);
        const QRect chip(card.left() + kPad, card.top() + kPad + 1, cm.horizontalAdvance(name) + 16, kTopLine - 2);
        QColor fill = colour;
        fill.setAlpha(40);
        QPainterPath pill;
        pill.addRoundedRect(QRectF(chip), chip.height() / 2.0, chip.height() / 2.0);
        p->fillPath(pill, fill);
        p->setFont(chip_font_);
        p->setPen(colour);
        p->drawText(chip, Qt::AlignCenter, name);

        const bool paused = state == CardState::Paused;
        p->setFont(link_font_);
        p->setPen(QColor(QStringLiteral("#c9d1dc")));
        p->drawText(link_rect(option.rect, paused, DeckCardsDialog::Link::Pause), Qt::AlignCenter,
                    paused ? QStringLiteral("Resume") : QStringLiteral("Pause"));
        p->setPen(QColor(QStringLiteral("#e98a8a")));
        p->drawText(link_rect(option.rect, paused, DeckCardsDialog::Link::Delete), Qt::AlignCenter,
                    QStringLiteral("Delete"));

        const int tw = text_width(option.rect.width());
        int y = card.top() + kPad + kTopLine + kGap;
        const QString front = index.data(DeckCardsModel::FrontRole).toString();
        const QFontMetrics fm(front_font_);
        const QRect front_rect = fm.boundingRect(QRect(0, 0, tw, 100000), Qt::TextWordWrap, front_shown(front));
        p->setFont(front_font_);
        p->setPen(front.trimmed().isEmpty() ? QColor(QStringLiteral("#6a727f")) : QColor(QStringLiteral("#E6EAF0")));
        p->drawText(QRect(card.left() + kPad, y, tw, front_rect.height()), Qt::TextWordWrap, front_shown(front));
        y += front_rect.height();
        const QString back = index.data(DeckCardsModel::BackRole).toString();
        if (!back.isEmpty()) {
            y += kBackGap;
            const QFontMetrics bm(back_font_);
            const QRect back_rect = bm.boundingRect(QRect(0, 0, tw, 100000), Qt::TextWordWrap, back);
            p->setFont(back_font_);
            p->setPen(QColor(QStringLiteral("#9aa3b2")));
            p->drawText(QRect(card.left() + kPad, y, tw, back_rect.height()), Qt::TextWordWrap, back);
        }
        p->restore();
    }

    bool editorEvent(QEvent* event, QAbstractItemModel*, const QStyleOptionViewItem& option,
                     const QModelIndex& index) override {
        if (event->type() != QEvent::MouseButtonRelease) return false;
        const auto* me = static_cast<QMouseEvent*>(event);
        if (me->button() != Qt::LeftButton) return false;
        const bool paused = index.data(DeckCardsModel::PausedRole).toBool();
        const std::string id = index.data(DeckCardsModel::IdRole).toString().toStdString();
        for (auto link : {DeckCardsDialog::Link::Pause, DeckCardsDialog::Link::Delete}) {
            if (!link_rect(option.rect, paused, link).contains(me->position().toPoint())) continue;
            // After the view has finished with this click: the action
            // rebuilds the rows the view is still holding.
            QMetaObject::invokeMethod(
                view_, [cb = on_link_, id, link] { cb(id, link); }, Qt::QueuedConnection);
            return true;
        }
        return false;
    }

private:
    QListView* view_;
    std::function<void(const std::string&, DeckCardsDialog::Link)> on_link_;
    QFont chip_font_, link_font_, front_font_, back_font_;
    mutable QHash<QString, std::pair<int, int>> heights_;
};

QString dialog_style() {
    return QStringLiteral(
        "QLabel#deckCardsHeading { color: #F5F7FA; font-size: 20px; font-weight: 700; }"
        "QLabel#deckCardsCount { color: #9aa3b2; font-size: 12px; }"
        "QListView#deckCardsList { background: transparent; border: none; }");
}

}  // namespace

DeckCardsDialog::DeckCardsDialog(LearningStore* store, const std::string& deck_name, QWidget* parent)
    : QDialog(parent), store_(store), deck_(trim(deck_name)) {
    setObjectName(QStringLiteral("deckCards"));
    const QString label = QString::fromStdString(deck_label(deck_));
    setWindowTitle(QStringLiteral("Deck: ") + label);
    setModal(true);
    setMinimumSize(580, 480);
    theme::palettes::set_stylesheet(this, dialog_style());

    auto* col = new QVBoxLayout(this);
    col->setContentsMargins(24, 20, 24, 20);
    col->setSpacing(10);
    heading_ = new QLabel(label, this);
    heading_->setObjectName(QStringLiteral("deckCardsHeading"));
    heading_->setTextFormat(Qt::PlainText);
    heading_->setWordWrap(true);
    col->addWidget(heading_);
    count_ = new QLabel(this);
    count_->setObjectName(QStringLiteral("deckCardsCount"));
    count_->setTextFormat(Qt::PlainText);
    col->addWidget(count_);
    search_ = new QLineEdit(this);
    search_->setPlaceholderText(QString::fromUtf8(BROWSER_SEARCH_PLACEHOLDER));
    search_->setAccessibleName(QStringLiteral("Search this deck"));
    search_->setClearButtonEnabled(true);
    col->addWidget(search_);

    stack_ = new QStackedWidget(this);
    view_ = new QListView(stack_);
    view_->setObjectName(QStringLiteral("deckCardsList"));
    view_->setUniformItemSizes(false);
    view_->setSelectionMode(QAbstractItemView::NoSelection);
    view_->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    view_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    view_->setResizeMode(QListView::Adjust);
    view_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    view_->setFocusPolicy(Qt::NoFocus);
    model_ = new DeckCardsModel(this);
    view_->setModel(model_);
    view_->setItemDelegate(new DeckCardDelegate(view_, [this](const std::string& id, Link link) {
        if (link == Link::Pause) toggle_paused(id);
        else delete_card(id);
    }));
    stack_->addWidget(view_);
    col->addWidget(stack_, 1);

    auto* footer = new QHBoxLayout();
    footer->addStretch(1);
    close_ = new QPushButton(QStringLiteral("Close"), this);
    close_->setAutoDefault(false);
    close_->setProperty("secondary", true);
    connect(close_, &QPushButton::clicked, this, &QDialog::reject);
    footer->addWidget(close_);
    col->addLayout(footer);

    // Enter in the search does nothing of its own (no default button).
    connect(search_, &QLineEdit::textChanged, this, [this] { refresh(); });
    refresh();
}

DeckCardsDialog::~DeckCardsDialog() = default;

void DeckCardsDialog::refresh() {
    std::vector<LearningItem> cards;
    try {
        if (store_) cards = deck_cards(store_->all(), deck_);
    } catch (const std::exception&) {
        log_caught("deck browser: read the store");
        cards.clear();
    }
    const QString key = search_key(search_->text());
    const double now = orvane::now();
    std::vector<DeckCardsModel::Row> rows;
    rows.reserve(cards.size());
    for (const LearningItem& c : cards) {
        QString front = QString::fromStdString(c.front);
        QString back = QString::fromStdString(c.back);
        if (!key.isEmpty() && !front.toLower().contains(key) && !back.toLower().contains(key)) continue;
        rows.push_back({c.id, std::move(front), std::move(back), browser_card_state(c, now)});
    }
    const std::size_t shown = rows.size();
    count_->setText(browser_count_line(cards.size(), key.isEmpty() ? std::nullopt : std::optional(shown)));
    model_->set_rows(std::move(rows));

    if (empty_) {
        stack_->removeWidget(empty_);
        empty_->deleteLater();
        empty_ = nullptr;
    }
    if (shown == 0) {
        controls::EmptyStateOptions o;
        o.compact = true;
        o.title = QString::fromUtf8(key.isEmpty() ? BROWSER_EMPTY : BROWSER_NO_MATCH);
        o.body = QString::fromUtf8(key.isEmpty() ? BROWSER_EMPTY_BODY : BROWSER_NO_MATCH_BODY);
        empty_ = new controls::EmptyState(std::move(o), stack_);
        stack_->addWidget(empty_);
        stack_->setCurrentWidget(empty_);
    } else {
        stack_->setCurrentWidget(view_);
    }
}

void DeckCardsDialog::toggle_paused(const std::string& id) {
    if (!store_) return;
    try {
        if (const auto card = store_->get(id)) store_->set_suspended(id, !card->suspended);
    } catch (const std::exception&) {
        log_caught("deck browser: pause");
    }
    refresh();
}

void DeckCardsDialog::delete_card(const std::string& id) {
    if (!store_) return;
    try {
        store_->remove(id);
    } catch (const std::exception&) {
        log_caught("deck browser: delete");
    }
    refresh();
}

QRect DeckCardsDialog::link_rect(int row, Link link) const {
    const QModelIndex index = model_->index(row, 0);
    const QRect rect = view_->visualRect(index);
    if (!index.isValid() || rect.isEmpty()) return {};
    const auto* delegate = static_cast<DeckCardDelegate*>(view_->itemDelegate());
    return delegate->link_rect(rect, index.data(DeckCardsModel::PausedRole).toBool(), link);
}

std::vector<std::string> DeckCardsDialog::shown_ids() const {
    std::vector<std::string> out;
    if (stack_->currentWidget() != view_) return out;
    for (const auto& r : model_->rows()) out.push_back(r.id);
    return out;
}

QString DeckCardsDialog::state_at(int row) const {
    if (row < 0 || row >= model_->rowCount()) return {};
    return state_name(model_->rows()[static_cast<std::size_t>(row)].state);
}

QString DeckCardsDialog::pause_text_at(int row) const {
    if (row < 0 || row >= model_->rowCount()) return {};
    return model_->rows()[static_cast<std::size_t>(row)].state == CardState::Paused ? QStringLiteral("Resume")
                                                                                      : QStringLiteral("Pause");
}

QWidget* DeckCardsDialog::empty_state() const { return stack_->currentWidget() == empty_ ? empty_ : nullptr; }

}  // namespace orvane::gui::learning
