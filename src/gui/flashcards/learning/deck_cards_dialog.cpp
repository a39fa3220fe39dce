#include "gui/flashcards/learning/deck_cards_dialog.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStackedWidget>
#include <QVBoxLayout>
#include <exception>
#include <functional>
#include <optional>

#include "core/caught.h"
#include "core/clock.h"
#include "core/log.h"
#include "core/text.h"
#include "data/learning_store.h"
#include "gui/toolkit/controls/empty_state.h"
#include "gui/flashcards/learning/card_rows.h"
#include "gui/flashcards/learning/learning_view.h"
#include "gui/theme/palettes.h"

namespace orvane::gui::learning {

namespace {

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
    view_ = new CardRowList(false, stack_);
    view_->setObjectName(QStringLiteral("deckCardsList"));
    view_->on_link = [this](const std::string& id, CardRowList::Link link) {
        if (link == CardRowList::Link::Pause) toggle_paused(id);
        else delete_card(id);
    };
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
    std::vector<CardRow> rows;
    rows.reserve(cards.size());
    for (const LearningItem& c : cards) {
        QString front = QString::fromStdString(c.front);
        QString back = QString::fromStdString(c.back);
        if (!key.isEmpty() && !front.toLower().contains(key) && !back.toLower().contains(key)) continue;
        const bool blank = front.trimmed().isEmpty();
        rows.push_back({c.id, blank ? QStringLiteral("(blank)") : std::move(front), std::move(back),
                        browser_card_state(c, now), blank});
    }
    const std::size_t shown = rows.size();
    count_->setText(browser_count_line(cards.size(), key.isEmpty() ? std::nullopt : std::optional(shown)));
    view_->set_rows(std::move(rows));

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
    return view_->link_rect(row, link == Link::Pause ? CardRowList::Link::Pause : CardRowList::Link::Delete);
}

std::vector<std::string> DeckCardsDialog::shown_ids() const {
    std::vector<std::string> out;
    if (stack_->currentWidget() != view_) return out;
    for (const auto& r : view_->rows()) out.push_back(r.id);
    return out;
}

QString DeckCardsDialog::state_at(int row) const {
    if (row < 0 || row >= static_cast<int>(view_->rows().size())) return {};
    return state_name(view_->rows()[static_cast<std::size_t>(row)].state);
}

QString DeckCardsDialog::pause_text_at(int row) const {
    if (row < 0 || row >= static_cast<int>(view_->rows().size())) return {};
    return view_->rows()[static_cast<std::size_t>(row)].state == CardState::Paused ? QStringLiteral("Resume")
                                                                                     : QStringLiteral("Pause");
}

QWidget* DeckCardsDialog::empty_state() const { return stack_->currentWidget() == empty_ ? empty_ : nullptr; }

}  // namespace orvane::gui::learning
