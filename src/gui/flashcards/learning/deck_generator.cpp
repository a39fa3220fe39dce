#include "gui/flashcards/learning/deck_generator.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>
#include <exception>
#include <typeinfo>

#include "ai/capture_engine.h"
#include "ai/one_shot_worker.h"
#include "core/caught.h"
#include "core/json.h"
#include "core/log.h"
#include "core/text.h"
#include "data/learning_store.h"
#include "gui/toolkit/controls/modals.h"
#include "gui/toolkit/controls/ui_ports.h"
#include "gui/flashcards/learning/learning_view.h"
#include "gui/theme/motion.h"
#include "gui/theme/palettes.h"
#include "monitor/privacy.h"

namespace orvane::gui::learning {

namespace {

constexpr char kIntro[] =
    "Describe what you want to learn and Orvane writes the cards.  Review, trim, then add them to Learning.";
constexpr char kPlaceholder[] = "e.g. \u201cSpanish travel phrases\u201d or \u201cthe Krebs cycle\u201d";

QString generator_style() {
    return QStringLiteral(
        "QLabel#deckGenTitle { color: #F5F7FA; font-size: 18px; font-weight: 700; }"
        "QLabel#deckGenIntro { color: #9aa3b2; font-size: 13px; }"
        "QLabel#deckGenStatus { color: #c9d1dc; font-size: 12px; }"
        "QListWidget#deckGenCards { background: rgba(255, 255, 255, 0.02);"
        "  border: 1px solid rgba(255, 255, 255, 0.08); border-radius: 8px; padding: 4px; }"
        "QListWidget#deckGenCards::item { padding: 6px 4px; border-bottom: 1px solid rgba(255, 255, 255, 0.05); }"
        "QListWidget#deckGenCards::item:selected { background: rgba(24, 200, 200, 0.16); color: #F5F7FA; }");
}

QPushButton* button(const QString& text, QWidget* parent, bool secondary) {
    auto* b = new QPushButton(text, parent);
    // Enter in a field never presses a button behind the person's back.
    b->setAutoDefault(false);
    if (secondary) b->setProperty("secondary", true);
    return b;
}

json deck_text(const ai::Deck& deck) {
    json cards = json::array();
    for (const auto& [front, back] : deck.cards) cards.push_back({{"front", front}, {"back", back}});
    return json{{"deck_name", deck.deck_name}, {"cards", std::move(cards)}};
}

}  // namespace

const std::vector<int>& generator_counts() {
    static const std::vector<int> counts = {5, 10, 15, 20, 30, 40};
    return counts;
}

QThread* make_deck_worker(std::shared_ptr<ai::CaptureEngine> engine, const std::string& request, int count,
                          std::function<void(const QString& text)> on_done, QObject* context) {
    auto* worker = new ai::OneShotWorker([engine = std::move(engine), request, count]() -> std::string {
        if (!engine) return {};
        const ai::Deck deck = engine->generate_deck(request, count);
        return deck_text(deck).dump();
    });
    // Queued to the context's thread; gone with the context, so a result
    // for a dialog that no longer exists goes nowhere.
    QObject::connect(worker, &ai::OneShotWorker::done, context, [on_done = std::move(on_done)](const QString& text) {
        if (on_done) on_done(text);
    });
    return worker;
}

ai::Deck deck_from_text(const QString& text) {
    ai::Deck deck;
    const json j = json::parse(text.toStdString(), nullptr, false);
    if (!j.is_object()) return deck;
    if (const auto it = j.find("deck_name"); it != j.end() && it->is_string()) deck.deck_name = it->get<std::string>();
    if (const auto it = j.find("cards"); it != j.end() && it->is_array())
        for (const json& c : *it) {
            if (!c.is_object()) continue;
            deck.cards.emplace_back(get_str(c, "front"), get_str(c, "back"));
        }
    return deck;
}

DeckGeneratorDialog::DeckGeneratorDialog(controls::UiPorts& ui, LearningStore* store,
                                         std::shared_ptr<ai::CaptureEngine> ai, QWidget* parent)
    : QDialog(parent), ui_(ui), store_(store), ai_(std::move(ai)) {
    setObjectName(QStringLiteral("deckGenerator"));
    setWindowTitle(QString::fromUtf8(GENERATOR_TITLE));
    setModal(true);
    setMinimumSize(560, 520);
    theme::palettes::set_stylesheet(this, generator_style());

    auto* col = new QVBoxLayout(this);
    col->setContentsMargins(24, 20, 24, 20);
    col->setSpacing(12);
    auto* title = new QLabel(QString::fromUtf8(GENERATOR_TITLE), this);
    title->setObjectName(QStringLiteral("deckGenTitle"));
    title->setTextFormat(Qt::PlainText);
    col->addWidget(title);
    auto* intro = new QLabel(QString::fromUtf8(kIntro), this);
    intro->setObjectName(QStringLiteral("deckGenIntro"));
    intro->setTextFormat(Qt::PlainText);
    intro->setWordWrap(true);
    col->addWidget(intro);

    auto* row = new QHBoxLayout();
    row->setSpacing(8);
    request_ = new QLineEdit(this);
    request_->setPlaceholderText(QString::fromUtf8(kPlaceholder));
    request_->setAccessibleName(QStringLiteral("What do you want to learn"));
    connect(request_, &QLineEdit::returnPressed, this, &DeckGeneratorDialog::generate);
    count_ = new QComboBox(this);
    count_->setToolTip(QStringLiteral("How many cards"));
    count_->setAccessibleName(QStringLiteral("How many cards"));
    for (int n : generator_counts()) count_->addItem(QStringLiteral("%1 cards").arg(n), n);
    count_->setCurrentIndex(count_->findData(GENERATOR_DEFAULT_COUNT));
    generate_button_ = button(QStringLiteral("Generate"), this, false);
    connect(generate_button_, &QPushButton::clicked, this, &DeckGeneratorDialog::generate);
    row->addWidget(request_, 1);
    row->addWidget(count_);
    row->addWidget(generate_button_);
    col->addLayout(row);

    name_ = new QLineEdit(this);
    name_->setPlaceholderText(QStringLiteral("Deck name"));
    name_->setAccessibleName(QStringLiteral("Deck name"));
    col->addWidget(name_);

    list_ = new QListWidget(this);
    list_->setObjectName(QStringLiteral("deckGenCards"));
    list_->setSelectionMode(QAbstractItemView::SingleSelection);
    list_->setWordWrap(true);
    list_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    col->addWidget(list_, 1);

    // The status line has a row of its own: beside the three buttons a
    // sentence wrapped into a narrow column six lines tall.
    footer_ = new QHBoxLayout();
    footer_->setSpacing(8);
    status_ = new QLabel(this);
    status_->setObjectName(QStringLiteral("deckGenStatus"));
    status_->setTextFormat(Qt::PlainText);
    status_->setWordWrap(true);
    footer_->addWidget(status_, 1);
    col->addLayout(footer_);
    auto* buttons = new QHBoxLayout();
    buttons->setSpacing(8);
    buttons->addStretch(1);
    remove_button_ = button(QStringLiteral("Remove selected"), this, true);
    connect(remove_button_, &QPushButton::clicked, this, &DeckGeneratorDialog::remove_selected);
    close_button_ = button(QStringLiteral("Close"), this, true);
    connect(close_button_, &QPushButton::clicked, this, &QDialog::reject);
    add_button_ = button(QStringLiteral("Add to Learning"), this, false);
    add_button_->setEnabled(false);
    connect(add_button_, &QPushButton::clicked, this, &DeckGeneratorDialog::add_to_learning);
    buttons->addWidget(remove_button_);
    buttons->addWidget(close_button_);
    buttons->addWidget(add_button_);
    col->addLayout(buttons);
    request_->setFocus();
}

DeckGeneratorDialog::~DeckGeneratorDialog() { closed_ = true; }

void DeckGeneratorDialog::done(int result) {
    // A generation still running reports to nobody.
    closed_ = true;
    QDialog::done(result);
}

void DeckGeneratorDialog::generate() {
    const QString request = request_->text().trimmed();
    if (request.isEmpty() || generating_ || closed_) return;
    if (!ai_) {
        status_->setText(QString::fromUtf8(GENERATOR_NO_AI));
        return;
    }
    QString notice;
    try {
        notice = QString::fromStdString(privacy::fully_local_notice(ai_->config()));
    } catch (const std::exception&) {
        log_caught("deck generator: fully local notice");
    }
    if (!notice.isEmpty()) {
        status_->clear();
        ui_.alert(this, QString::fromUtf8(GENERATOR_TITLE), controls::plain_html(notice));
        return;
    }
    // Neither signed in nor an own key: no model could write the cards.
    bool model = true;
    try {
        model = ai_->has_model();
    } catch (const std::exception&) {
        log_caught("deck generator: model check");
    }
    if (!model) {
        status_->setText(QString::fromUtf8(GENERATOR_NO_AI));
        return;
    }
    status_->setText(QString::fromUtf8(GENERATOR_WORKING));
    generate_button_->setEnabled(false);
    add_button_->setEnabled(false);
    drop_shimmer();
    shimmer_ = new theme::motion::LoadingShimmer(140, 10, this);
    footer_->insertWidget(footer_->indexOf(status_) + 1, shimmer_);
    generating_ = true;
    const int count = count_->currentData().isValid() ? count_->currentData().toInt() : GENERATOR_DEFAULT_COUNT;
    log::infof("deck generator: asked for %d cards", count);
    QThread* worker = make_deck_worker(
        ai_, request.toStdString(), count,
        [this](const QString& text) {
            if (closed_) return;
            on_result(deck_from_text(text));
        },
        this);
    ai::live_workers().start(worker);
}

void DeckGeneratorDialog::drop_shimmer() {
    if (!shimmer_) return;
    shimmer_->stop();
    footer_->removeWidget(shimmer_);
    shimmer_->deleteLater();
    shimmer_ = nullptr;
}

void DeckGeneratorDialog::on_result(const ai::Deck& deck) {
    generating_ = false;
    drop_shimmer();
    generate_button_->setEnabled(true);
    cards_ = deck.cards;
    if (name_->text().trimmed().isEmpty()) {
        const QString engine_name = QString::fromStdString(deck.deck_name).trimmed();
        name_->setText(!engine_name.isEmpty() ? engine_name
                                              : QString::fromStdString(generated_deck_name({}, request_->text())));
    }
    show_cards();
    log::infof("deck generator: %d cards came back", static_cast<int>(cards_.size()));
    if (!cards_.empty()) {
        status_->setText(cards_count(cards_.size()) + QStringLiteral(": review, then add."));
        add_button_->setEnabled(true);
    } else {
        status_->setText(QString::fromUtf8(GENERATOR_FAILED));
        add_button_->setEnabled(false);
    }
}

void DeckGeneratorDialog::show_cards() {
    list_->clear();
    for (const auto& [front, back] : cards_) {
        // Plain text: a list item never reads markup.
        auto* item = new QListWidgetItem(QStringLiteral("Q:  ") + QString::fromStdString(trim(front)) +
                                         QStringLiteral("\nA:  ") + QString::fromStdString(trim(back)));
        list_->addItem(item);
    }
}

void DeckGeneratorDialog::remove_selected() {
    const auto selected = list_->selectedItems();
    const int row = selected.isEmpty() ? -1 : list_->row(selected.first());
    if (row >= 0 && row < static_cast<int>(cards_.size())) {
        cards_.erase(cards_.begin() + row);
        show_cards();
        add_button_->setEnabled(!cards_.empty() && !generating_);
    }
    status_->setText(cards_count(cards_.size()) + QLatin1Char('.'));
}

void DeckGeneratorDialog::add_to_learning() {
    if (!store_ || cards_.empty() || generating_) return;
    const std::string deck = generated_deck_name(name_->text(), request_->text());
    std::vector<json> records;
    records.reserve(cards_.size());
    for (const auto& [front, back] : cards_) records.push_back({{"front", front}, {"back", back}});
    std::size_t added = 0;
    try {
        added = store_->add_many(records, deck);
    } catch (const std::exception& e) {
        log::warningf("deck generator: adding failed: %s", std::string(typeid(e).name()));
        added = 0;
    }
    if (added == 0) {
        // The cards stay on screen for another try.
        status_->setText(QString::fromUtf8(GENERATOR_ADD_FAILED));
        return;
    }
    status_->setText(QStringLiteral("Added %1 to \u201c%2\u201d.").arg(cards_count(added), QString::fromStdString(deck)));
    accept();
}

}  // namespace orvane::gui::learning
