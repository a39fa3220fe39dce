#include "gui/flashcards/learning/learning_tab.h"

#include <QCheckBox>
#include <QAbstractAnimation>
#include <QCoreApplication>
#include <QParallelAnimationGroup>
#include <QDialog>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>
#include <algorithm>
#include <exception>
#include <stdexcept>
#include <typeinfo>

#include "gui/toolkit/controls/ui_ports.h"
#include "ai/capture_engine.h"
#include "core/caught.h"
#include "core/clock.h"
#include "core/config_manager.h"
#include "core/log.h"
#include "core/settings.h"
#include "core/text.h"
#include "gui/toolkit/controls/empty_state.h"
#include "gui/toolkit/controls/flow_layout.h"
#include "gui/toolkit/controls/modals.h"
#include "gui/flashcards/learning/ambient_settings_card.h"
#include "gui/flashcards/learning/ambient_state.h"
#include "gui/flashcards/learning/card_rows.h"
#include "gui/flashcards/learning/deck_cards_dialog.h"
#include "gui/flashcards/learning/deck_generator.h"
#include "gui/flashcards/learning/find_deck_dialog.h"
#include "gui/flashcards/learning/learning_view.h"
#include "gui/toolkit/surfaces/collapsible.h"
#include "gui/toolkit/surfaces/plain_text.h"
#include "gui/toolkit/surfaces/toast.h"
#include "gui/theme/icons.h"
#include "gui/theme/palettes.h"
#include "gui/theme/tokens.h"

namespace orvane::gui::learning {

using surfaces::CollapsibleSection;

namespace {

constexpr char kRowsName[] = "learningDeckRows";

QString page_style() {
    const QString teal = theme::BRAND_TEAL();
    return QStringLiteral(
               "QLabel#learningHeading { color: #F5F7FA; font-size: 20px; font-weight: 700; }"
               "QLabel#learningIntro { color: #9aa3b2; font-size: 13px; }"
               "QLabel#learningCounts { color: #18C8C8; font-size: 13px; font-weight: 600; }"
               "QPushButton#learningReview { background: %1; color: #0b1418; border: none; border-radius: 8px;"
               "  padding: 6px 14px; font-weight: 600; }"
               "QPushButton#learningReview:hover { background: #3fd6d6; }"
               "QFrame#learningAddBox { background: rgba(255, 255, 255, 0.02);"
               "  border: 1px solid rgba(255, 255, 255, 0.08); border-radius: 10px; }"
               "QLabel#learningCaption { color: #9aa3b2; font-size: 11px; font-weight: 700; letter-spacing: 1px; }"
               "QLabel#learningCardsHeader { color: #9aa3b2; font-size: 11px; font-weight: 700;"
               "  letter-spacing: 1.5px; }"
               "QPlainTextEdit#learningInput { background: rgba(255, 255, 255, 0.03); color: #E6EAF0;"
               "  border: 1px solid rgba(255, 255, 255, 0.10); border-radius: 6px; padding: 4px 6px; font-size: 13px; }"
               "QPlainTextEdit#learningInput:focus { border-color: %1; }"
               "QLabel#learningMore { color: #9aa3b2; font-size: 12px; }"
               "QPushButton#learningLink { background: transparent; border: none; color: %1;"
               "  padding: 0px 4px; font-size: 12px; }"
               "QPushButton#learningLink:hover { text-decoration: underline; }"
               "QPushButton#learningDeleteLink { background: transparent; border: none; color: #e98a8a;"
               "  padding: 0px 4px; font-size: 12px; }"
               "QScrollArea#learningScroll { background: transparent; border: none; }"
               "QWidget#learningBody { background: transparent; }")
        .arg(teal);
}

QLabel* plain_label(const QString& text, const char* name, QWidget* parent, bool wrap = false) {
    auto* l = new QLabel(text, parent);
    l->setObjectName(QString::fromLatin1(name));
    l->setTextFormat(Qt::PlainText);
    l->setWordWrap(wrap);
    return l;
}

QPushButton* flat_button(const QString& text, const char* name, QWidget* parent) {
    auto* b = new QPushButton(text, parent);
    b->setObjectName(QString::fromLatin1(name));
    b->setFlat(true);
    b->setAutoDefault(false);
    b->setCursor(Qt::PointingHandCursor);
    return b;
}

QPlainTextEdit* input_box(const QString& placeholder, QWidget* parent) {
    auto* box = new QPlainTextEdit(parent);
    box->setObjectName(QStringLiteral("learningInput"));
    box->setPlaceholderText(placeholder);
    box->setAccessibleName(placeholder);
    box->setFixedHeight(48);
    box->setTabChangesFocus(true);
    return box;
}

using surfaces::plain_tip;

// Takes a widget off the page now and frees it once the event that may be
// running inside it has returned.
void retire(QWidget* w) {
    if (!w) return;
    w->hide();
    w->setParent(nullptr);
    w->deleteLater();
}

}  // namespace

struct LearningTab::Section {
    std::string name;
    std::vector<LearningItem> cards;
    double now = 0.0;
    bool built = false;
    CollapsibleSection* widget = nullptr;
};

LearningTab::LearningTab(controls::UiPorts& ui, LearningTabServices services, QWidget* parent)
    : QWidget(parent), ui_(ui), s_(std::move(services)) {
    if (!s_.autosave) throw std::invalid_argument("the Learning tab needs its autosave");
    setObjectName(QStringLiteral("learningTab"));
    theme::palettes::set_stylesheet(this, page_style());
    debounce_ = new QTimer(this);
    debounce_->setSingleShot(true);
    debounce_->setInterval(LEARNING_REPAINT_MS);
    connect(debounce_, &QTimer::timeout, this, &LearningTab::refresh_learning_now);
    build();
    if (s_.store) {
        connect(s_.store, &LearningStore::item_added, this, [this] { refresh_learning(); });
        connect(s_.store, &LearningStore::item_updated, this, [this] { refresh_learning(); });
        connect(s_.store, &LearningStore::item_removed, this, [this] { refresh_learning(); });
        connect(s_.store, &LearningStore::items_changed, this, [this] { refresh_learning(); });
    }
    refresh_learning_now();
}

LearningTab::~LearningTab() = default;

void LearningTab::build() {
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    auto* scroll = new QScrollArea(this);
    scroll->setObjectName(QStringLiteral("learningScroll"));
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    auto* body = new QWidget(scroll);
    body->setObjectName(QStringLiteral("learningBody"));
    auto* col = new QVBoxLayout(body);
    col->setContentsMargins(24, 24, 24, 24);
    col->setSpacing(14);
    scroll->setWidget(body);
    outer->addWidget(scroll);

    col->addWidget(plain_label(QStringLiteral("Learning"), "learningHeading", body));
    col->addWidget(plain_label(QString::fromLatin1(LEARNING_INTRO), "learningIntro", body, true));

    if (s_.make_settings_card) {
        try {
            settings_card_ = s_.make_settings_card(body);
        } catch (const std::exception&) {
            log_caught("learning tab: ambient settings card");
        }
        if (settings_card_) col->addWidget(settings_card_);
    }

    // The counts and the ways in.
    auto* actions = new QWidget(body);
    auto* flow = new controls::FlowLayout(actions, 0, 8, 8);
    counts_ = plain_label({}, "learningCounts", actions);
    counts_->setMinimumHeight(30);
    flow->addWidget(counts_);
    review_button_ = new QPushButton(QStringLiteral("Review now"), actions);
    review_button_->setObjectName(QStringLiteral("learningReview"));
    review_button_->setAutoDefault(false);
    connect(review_button_, &QPushButton::clicked, this, &LearningTab::open_review);
    flow->addWidget(review_button_);
    generate_button_ = new QPushButton(QStringLiteral("Generate a deck\u2026"), actions);
    generate_button_->setToolTip(QStringLiteral("Describe a topic and Orvane writes the cards"));
    find_button_ = new QPushButton(QStringLiteral("Find a deck online\u2026"), actions);
    find_button_->setToolTip(QStringLiteral("Search AnkiWeb's shared decks, download one, and import it"));
    import_button_ = new QPushButton(QStringLiteral("Import Anki deck\u2026"), actions);
    for (QPushButton* b : {generate_button_, find_button_, import_button_}) {
        b->setProperty("secondary", true);
        b->setAutoDefault(false);
        flow->addWidget(b);
    }
    connect(generate_button_, &QPushButton::clicked, this, &LearningTab::open_deck_generator);
    connect(find_button_, &QPushButton::clicked, this, &LearningTab::open_find_deck);
    connect(import_button_, &QPushButton::clicked, this, &LearningTab::import_deck);
    col->addWidget(actions);

    // Adding a card by hand.
    auto* box = new QFrame(body);
    box->setObjectName(QStringLiteral("learningAddBox"));
    auto* form = new QVBoxLayout(box);
    form->setContentsMargins(14, 12, 14, 12);
    form->setSpacing(6);
    form->addWidget(plain_label(QStringLiteral("FRONT"), "learningCaption", box));
    front_ = input_box(QStringLiteral("Question / prompt"), box);
    form->addWidget(front_);
    form->addWidget(plain_label(QStringLiteral("BACK"), "learningCaption", box));
    back_ = input_box(QStringLiteral("Answer"), box);
    form->addWidget(back_);
    add_button_ = new QPushButton(QStringLiteral("Add card"), box);
    add_button_->setAutoDefault(false);
    connect(add_button_, &QPushButton::clicked, this, &LearningTab::add_card);
    form->addWidget(add_button_, 0, Qt::AlignLeft);
    col->addWidget(box);

    col->addWidget(plain_label(QStringLiteral("Your cards"), "learningCardsHeader", body));
    list_host_ = new QWidget(body);
    list_ = new QVBoxLayout(list_host_);
    list_->setContentsMargins(0, 0, 0, 0);
    list_->setSpacing(10);
    col->addWidget(list_host_);
    col->addStretch(1);
}

void LearningTab::refresh_learning() { debounce_->start(); }

void LearningTab::refresh_learning_now() {
    debounce_->stop();
    if (!list_) return;
    ++repaints_;
    const double now = orvane::now();
    std::vector<LearningItem> cards;
    try {
        if (s_.store) {
            counts_->setText(counts_line(s_.store->counts(now)));
            cards = s_.store->all();
        } else {
            counts_->clear();
        }
    } catch (const std::exception&) {
        log_caught("learning tab: counts");
        counts_->clear();
    }

    // Off with the old list (a section is never the sender of a repaint
    // that comes at once, so it may go now).
    for (auto& s : sections_) delete s->widget;
    sections_.clear();
    retire(empty_);
    empty_ = nullptr;

    if (cards.empty()) {
        controls::EmptyStateOptions o;
        o.icon = theme::icons::icon_goals(QStringLiteral("#18C8C8"));
        o.title = QString::fromLatin1(LEARNING_EMPTY_TITLE);
        o.body = QString::fromLatin1(LEARNING_EMPTY_BODY);
        empty_ = new controls::EmptyState(std::move(o), list_host_);
        list_->addWidget(empty_);
    } else {
        std::vector<DeckGroup> groups = group_by_deck(std::move(cards));
        const std::size_t total = groups.size();
        for (DeckGroup& g : groups) {
            auto section = std::make_unique<Section>();
            section->name = std::move(g.name);
            section->cards = std::move(g.cards);
            section->now = now;
            sections_.push_back(std::move(section));
        }
        for (auto& s : sections_) list_->addWidget(deck_section(*s, total));
    }
    refresh_ambient_decks();
}

CollapsibleSection* LearningTab::deck_section(Section& s, std::size_t total_sections) {
    const QString title = deck_title(s.name);
    const QString shown = shown_deck_title(title);
    json remembered = json::object();
    try {
        if (s_.config) remembered = settings::learning_decks_open.get(*s_.config);
    } catch (const std::exception&) {
        log_caught("learning tab: open decks");
    }
    const bool open = section_starts_open(remembered, s.name, total_sections);
    auto* section = new CollapsibleSection(shown, list_host_, surfaces::CollapsibleOptions{.expanded = open});
    section->setObjectName(QStringLiteral("learningDeck"));
    section->setProperty("deck", QString::fromStdString(s.name));
    if (shown != title) section->header()->setToolTip(plain_tip(title));
    std::size_t due = 0;
    for (const LearningItem& c : s.cards) due += card_is_due(c, s.now) ? 1 : 0;
    section->set_detail(deck_detail(s.cards.size(), due));
    s.widget = section;
    const std::string name = s.name;
    connect(section, &CollapsibleSection::toggled, this, [this, name](bool now_open) { on_deck_toggled(name, now_open); });
    if (open) fill_deck(s);
    return section;
}

void LearningTab::fill_deck(Section& s) {
    if (s.built || !s.widget) return;
    s.built = true;
    auto* rows = new QWidget(s.widget);
    rows->setObjectName(QString::fromLatin1(kRowsName));
    auto* col = new QVBoxLayout(rows);
    col->setContentsMargins(0, 0, 0, 0);
    col->setSpacing(6);
    auto* list = new CardRowList(true, rows);
    list->setObjectName(QStringLiteral("learningCards"));
    list->on_link = [this](const std::string& id, CardRowList::Link link) {
        card_action(id, link == CardRowList::Link::Delete ? QStringLiteral("delete") : QStringLiteral("suspend"));
    };
    const std::size_t shown = std::min(s.cards.size(), LEARNING_DECK_CAP);
    std::vector<CardRow> cards;
    cards.reserve(shown);
    for (std::size_t i = 0; i < shown; ++i) {
        const LearningItem& c = s.cards[i];
        cards.push_back({c.id, card_row_text(c.front), card_row_text(c.back), tab_card_state(c, s.now), false});
    }
    list->set_rows(std::move(cards));
    col->addWidget(list);
    if (s.cards.size() > LEARNING_DECK_CAP) {
        auto* more = new QHBoxLayout();
        more->addWidget(plain_label(newest_of_line(LEARNING_DECK_CAP, s.cards.size()), "learningMore", rows));
        if (!s.name.empty()) {
            auto* link = flat_button(QString::fromLatin1(SEE_EVERY_CARD), "learningLink", rows);
            const std::string name = s.name;
            connect(link, &QPushButton::clicked, this, [this, name] { open_deck_cards(name); });
            more->addWidget(link);
        }
        more->addStretch(1);
        col->addLayout(more);
    }
    s.widget->addWidget(rows);
    s.widget->refit();
    // Once an opening has settled, the body fits the rows as laid out at
    // their real width (the opening measured them before they had one).
    CollapsibleSection* section = s.widget;
    connect(section->animation(), &QAbstractAnimation::finished, section, [section] { section->refit(); });
}

CardRowList* LearningTab::card_list(const CollapsibleSection* section) {
    return section ? section->findChild<CardRowList*>(QStringLiteral("learningCards")) : nullptr;
}

int LearningTab::card_rows(const CollapsibleSection* section) {
    const CardRowList* list = card_list(section);
    return list ? static_cast<int>(list->rows().size()) : 0;
}

void LearningTab::card_action(const std::string& id, const QString& action) {
    if (!s_.store) return;
    try {
        if (action == QStringLiteral("delete")) {
            s_.store->remove(id);
        } else if (action == QStringLiteral("suspend")) {
            if (const auto card = s_.store->get(id)) s_.store->set_suspended(id, !card->suspended);
        }
    } catch (const std::exception&) {
        log_caught("learning tab: card action");
    }
    // The store's signal repaints the tab.
}

void LearningTab::on_deck_toggled(const std::string& name, bool open) {
    std::vector<std::string> on_screen;
    for (auto& s : sections_) {
        on_screen.push_back(s->name);
        if (open && s->name == name) fill_deck(*s);
    }
    if (!s_.config) return;
    try {
        const json remembered = settings::learning_decks_open.get(*s_.config);
        settings::learning_decks_open.set(*s_.config, decks_open_after_toggle(remembered, name, open, on_screen));
    } catch (const std::exception&) {
        log_caught("learning tab: remember open decks");
    }
}

void LearningTab::add_card() {
    const QString front = front_->toPlainText().trimmed();
    const QString back = back_->toPlainText().trimmed();
    if (front.isEmpty()) {
        front_->setFocus();
        return;
    }
    if (s_.store) {
        try {
            s_.store->add(front.toStdString(), back.toStdString(), MANUAL_DECK);
        } catch (const std::exception&) {
            log_caught("learning tab: add a card");
        }
    }
    front_->clear();
    back_->clear();
    front_->setFocus();
}

void LearningTab::refresh_ambient_decks() {
    if (!settings_card_) return;
    for (QWidget* w : deck_rows_) retire(w);
    deck_rows_.clear();
    std::vector<std::string> decks;
    try {
        if (s_.store) decks = s_.store->decks();
    } catch (const std::exception&) {
        log_caught("learning tab: deck list");
    }
    QLabel* caption = settings_card_->decks_caption();
    QVBoxLayout* host = settings_card_->decks_host();
    if (caption) caption->setVisible(!decks.empty());
    if (decks.empty() || !host) return;

    json listed = json::array();
    try {
        if (s_.config) listed = settings::learning_ambient_decks.get(*s_.config);
    } catch (const std::exception&) {
        log_caught("learning tab: ambient decks");
    }
    std::vector<std::size_t> sizes(decks.size(), 0);
    try {
        for (const LearningItem& c : s_.store->all()) {
            const std::string d = trim(c.deck);
            const auto it = std::find(decks.begin(), decks.end(), d);
            if (it != decks.end()) ++sizes[static_cast<std::size_t>(it - decks.begin())];
        }
    } catch (const std::exception&) {
        log_caught("learning tab: deck sizes");
    }
    QWidget* parent = host->parentWidget();
    for (std::size_t i = 0; i < decks.size(); ++i) {
        const std::string name = decks[i];
        const QString label = QString::fromStdString(deck_label(name));
        auto* row = new QWidget(parent);
        row->setObjectName(QStringLiteral("ambientDeckRow"));
        row->setProperty("deck", QString::fromStdString(name));
        auto* line = new QHBoxLayout(row);
        line->setContentsMargins(0, 0, 0, 0);
        line->setSpacing(8);
        auto* box = new QCheckBox(surfaces::plain_button(label), row);
        box->setObjectName(QStringLiteral("ambientDeckBox"));
        box->setProperty("deck", QString::fromStdString(name));
        bool ticked = false;
        if (listed.is_array())
            for (const json& n : listed)
                if (n.is_string() && n.get<std::string>() == name) ticked = true;
        box->setChecked(ticked);
        connect(box, &QCheckBox::toggled, this, [this] { on_ambient_deck_toggled(); });
        line->addWidget(box);
        line->addStretch(1);
        const std::size_t count = sizes[i];
        auto* view = flat_button(QStringLiteral("View cards (%1)").arg(count), "learningLink", row);
        connect(view, &QPushButton::clicked, this, [this, name] { open_deck_cards(name); });
        auto* del = flat_button(QStringLiteral("Delete"), "learningDeleteLink", row);
        del->setToolTip(plain_tip(QStringLiteral("Delete the entire \"%1\" deck").arg(label)));
        connect(del, &QPushButton::clicked, this, [this, name, count] { delete_deck(name, count); });
        line->addWidget(view);
        line->addWidget(del);
        host->addWidget(row);
        deck_rows_.push_back(row);
    }
}

std::vector<QCheckBox*> LearningTab::ambient_deck_boxes() const {
    std::vector<QCheckBox*> out;
    for (QWidget* row : deck_rows_)
        if (auto* box = row->findChild<QCheckBox*>(QStringLiteral("ambientDeckBox"))) out.push_back(box);
    return out;
}

void LearningTab::on_ambient_deck_toggled() {
    json ticked = json::array();
    for (QCheckBox* box : ambient_deck_boxes())
        if (box->isChecked()) ticked.push_back(box->property("deck").toString().toStdString());
    try {
        s_.autosave(settings::learning_ambient_decks, ticked);
    } catch (const std::exception&) {
        log_caught("learning tab: save ambient decks");
    }
}

void LearningTab::delete_deck(const std::string& name_in, std::size_t count) {
    if (!s_.store) return;
    const std::string name = trim(name_in);
    if (count == 0) {
        try {
            for (const LearningItem& c : s_.store->all()) count += trim(c.deck) == name ? 1 : 0;
        } catch (const std::exception&) {
            log_caught("learning tab: deck size");
        }
    }
    const QString label = QString::fromStdString(deck_label(name));
    const QString title = QStringLiteral("Delete deck");
    const QString text = QStringLiteral("Delete the entire \"%1\" deck?").arg(label);
    const QString detail = QStringLiteral("This removes all %1 card(s) in it. It can't be undone.").arg(count);
    const bool yes =
        ui_.confirm(window(), title, controls::plain_html(text) + QStringLiteral("<br><br>") + controls::plain_html(detail),
                    QStringLiteral("Yes"), QStringLiteral("Cancel"), true, true);
    if (!yes) return;
    std::size_t removed = 0;
    try {
        removed = s_.store->delete_deck(name);
    } catch (const std::exception&) {
        log_caught("learning tab: delete a deck");
    }
    // A gone deck leaves the ambient list too, so a list naming only gone
    // decks never silences ambient review.
    if (s_.config) {
        try {
            if (auto pruned = ambient_decks_without(settings::learning_ambient_decks.get(*s_.config), name))
                settings::learning_ambient_decks.set(*s_.config, *pruned);
        } catch (const std::exception&) {
            log_caught("learning tab: prune ambient decks");
        }
    }
    refresh_learning_now();
    toast(QStringLiteral("Deleted \"%1\" (%2).").arg(label, cards_count(removed)), QStringLiteral("success"));
}

int LearningTab::run(QDialog& dialog) { return ui_.run_dialog(dialog); }

void LearningTab::toast(const QString& message, const QString& kind) { ui_.toast(window(), kind, message); }

void LearningTab::open_review() {
    if (s_.open_review) s_.open_review();
    else refresh_learning();
}

void LearningTab::import_deck() {
    if (s_.import_deck) s_.import_deck();
}

void LearningTab::open_deck_generator() {
    try {
        DeckGeneratorDialog dialog(ui_, s_.store, s_.engine ? s_.engine() : nullptr, window());
        run(dialog);
    } catch (const std::exception& e) {
        log::warningf("deck generator failed: %s", std::string(typeid(e).name()));
        toast(QString::fromLatin1(GENERATOR_OPEN_FAILED), QStringLiteral("error"));
    }
    refresh_learning();
}

void LearningTab::open_find_deck() {
    try {
        FindDeckDialog dialog(ui_, s_.store, [self = QPointer<LearningTab>(this)] {
            if (self) self->refresh_learning();
        }, window());
        run(dialog);
    } catch (const std::exception& e) {
        log::warningf("deck finder failed: %s", std::string(typeid(e).name()));
        toast(QString::fromLatin1(FINDER_OPEN_FAILED), QStringLiteral("error"));
    }
}

void LearningTab::open_deck_cards(const std::string& name) {
    try {
        DeckCardsDialog dialog(s_.store, name, window());
        run(dialog);
    } catch (const std::exception& e) {
        log::warningf("deck browser failed: %s", std::string(typeid(e).name()));
        toast(QString::fromLatin1(DECK_OPEN_FAILED), QStringLiteral("error"));
    }
    refresh_learning();
}

std::vector<CollapsibleSection*> LearningTab::sections() const {
    std::vector<CollapsibleSection*> out;
    for (const auto& s : sections_) out.push_back(s->widget);
    return out;
}

}  // namespace orvane::gui::learning
