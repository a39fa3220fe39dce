#include "gui/anywhere/dictation/dictionary_window.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLayout>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSignalBlocker>
#include <QVBoxLayout>
#include <exception>

#include "core/log.h"
#include "data/dictation_dictionary.h"
#include "gui/theme/tokens.h"
#include "gui/toolkit/controls/ui_ports.h"

namespace orvane::gui::dictation {

namespace tk = orvane::gui::theme;

namespace {

constexpr char BLURB[] =
    "Say a word, get the words you actually want. Put your email address in here once and \"my email\" types it "
    "out, every time, instantly. Leave the second box empty and Orvane just makes sure the word is spelled right, "
    "which is what you want for names and jargon that keep getting mangled.";
constexpr char REPLACEMENT_PLACEHOLDER[] = "sam@example.com   (leave empty to just spell it right)";
constexpr int IdRole = Qt::UserRole + 1;

QString cut(QString text) {
    if (text.size() > DICTIONARY_LINE_CHARS) text = text.left(DICTIONARY_LINE_CHARS - 3) + QStringLiteral("...");
    return text;
}

QString L(const char* s) { return QString::fromLatin1(s); }

QString dictionary_qss() {
    return QStringLiteral(
               "QListWidget#dictList { background: %1; border: 1px solid %2; border-radius: %3px; color: %4;"
               " font-size: 13px; padding: 4px; }\n"
               "QListWidget#dictList::item { padding: 7px 8px; border-radius: %5px; }\n"
               "QListWidget#dictList::item:selected { background: rgba(24, 200, 200, 0.18); color: %6; }\n"
               "QLabel#dictWarning { color: %7; font-size: 12px; }\n"
               "QPushButton#dictDelete { background: transparent; color: %8; border: 1px solid %2;"
               " border-radius: %3px; padding: 9px 18px; font-size: 13px; }\n"
               "QPushButton#dictDelete:hover { color: %7; border-color: %7; }\n")
               .arg(L(tk::PANEL_INPUT_BG), L(tk::PANEL_ROW_BORDER))
               .arg(tk::PANEL_ROW_RADIUS)
               .arg(L(tk::TEXT_SECONDARY))
               .arg(tk::RADIUS_XS)
               .arg(L(tk::TEXT_PRIMARY), L(tk::SEMANTIC_ERROR), L(tk::TEXT_MUTED)) +
           surfaces::panel_button_qss();
}

QLabel* field_label(const char* text, QWidget* parent) {
    auto* label = new QLabel(QString::fromUtf8(text), parent);
    label->setObjectName(QStringLiteral("panelLabel"));
    return label;
}

}  // namespace

QString dictionary_line(const std::string& trigger, const std::string& replacement) {
    const QString shown_trigger = cut(QString::fromStdString(trigger));
    const QString value = QString::fromStdString(replacement).trimmed();
    const QString shown_value = value.isEmpty() ? L(SPELLING_ONLY) : cut(value.section(QLatin1Char('\n'), 0, 0));
    return QStringLiteral("%1   ->   %2").arg(shown_trigger, shown_value);
}

DictationDictionaryDialog::DictationDictionaryDialog(DictationDictionary& store, QWidget* parent)
    : PanelDialog(L(DICTIONARY_TITLE), [&] {
          surfaces::PanelOptions options;
          options.parent = parent;
          options.card_width = 560;
          return options;
      }()),
      store_(store) {
    setObjectName(QStringLiteral("dictationDictionary"));
    QVBoxLayout* body = this->body();

    auto* blurb = new QLabel(QString::fromUtf8(BLURB), this);
    blurb->setObjectName(QStringLiteral("panelSub"));
    blurb->setWordWrap(true);
    blurb->setTextFormat(Qt::PlainText);
    body->addWidget(blurb);

    list_ = new QListWidget(this);
    list_->setObjectName(QStringLiteral("dictList"));
    list_->setSelectionMode(QAbstractItemView::SingleSelection);
    list_->setMinimumHeight(170);
    body->addWidget(list_, 1);

    body->addWidget(field_label("WHEN I SAY", this));
    trigger_ = new QLineEdit(this);
    trigger_->setPlaceholderText(QStringLiteral("my email"));
    body->addWidget(trigger_);

    body->addWidget(field_label("WRITE THIS", this));
    replacement_ = new QPlainTextEdit(this);
    replacement_->setPlaceholderText(QString::fromUtf8(REPLACEMENT_PLACEHOLDER));
    replacement_->setFixedHeight(66);
    body->addWidget(replacement_);

    warning_ = new QLabel(this);
    warning_->setObjectName(QStringLiteral("dictWarning"));
    warning_->setWordWrap(true);
    warning_->setTextFormat(Qt::PlainText);
    warning_->hide();
    body->addWidget(warning_);

    auto* buttons = new QHBoxLayout;
    buttons->setSpacing(tk::SPACE_2);
    new_ = new QPushButton(QStringLiteral("New"), this);
    new_->setObjectName(QStringLiteral("panelGhost"));
    delete_ = new QPushButton(QStringLiteral("Delete"), this);
    delete_->setObjectName(QStringLiteral("dictDelete"));
    save_ = new QPushButton(QStringLiteral("Add"), this);
    save_->setObjectName(QStringLiteral("panelPrimary"));
    for (QPushButton* b : {new_, delete_, save_}) b->setAutoDefault(false);
    buttons->addWidget(new_);
    buttons->addWidget(delete_);
    buttons->addStretch(1);
    buttons->addWidget(save_);
    body->addLayout(buttons);

    QHBoxLayout* foot = footer();
    foot->addStretch(1);
    auto* done = new QPushButton(QStringLiteral("Done"), this);
    done->setObjectName(QStringLiteral("panelGhost"));
    done->setAutoDefault(false);
    foot->addWidget(done);

    add_card_qss(dictionary_qss());

    connect(list_, &QListWidget::currentItemChanged, this,
            [this](QListWidgetItem* item, QListWidgetItem*) { on_selected(item); });
    connect(trigger_, &QLineEdit::textChanged, this, [this] { validate(); });
    connect(replacement_, &QPlainTextEdit::textChanged, this, [this] { validate(); });
    connect(new_, &QPushButton::clicked, this, [this] { start_new(); });
    connect(delete_, &QPushButton::clicked, this, [this] { delete_current(); });
    connect(save_, &QPushButton::clicked, this, [this] { save(); });
    connect(done, &QPushButton::clicked, this, &QDialog::accept);

    refill();
    start_new();
    fit_height();
}

void DictationDictionaryDialog::fit_height() {
    // The wrapped blurb and warning only know their height at the card's
    // width, which a top-level window's own minimum does not ask for.
    QLayout* outer = layout();
    if (!outer) return;
    outer->activate();
    const int h = outer->hasHeightForWidth() ? outer->totalHeightForWidth(width()) : outer->totalMinimumSize().height();
    setMinimumHeight(h);
    if (height() < h) resize(width(), h);
}

DictationDictionaryDialog::~DictationDictionaryDialog() { wait_for_warm_up(); }

void DictationDictionaryDialog::wait_for_warm_up() {
    if (warm_.valid()) warm_.wait();
}

void DictationDictionaryDialog::refill(const std::string& select_id) {
    const QSignalBlocker block(list_);
    list_->clear();
    std::vector<DictEntry> rows;
    try {
        rows = store_.all();
    } catch (const std::exception&) {
    }
    for (const DictEntry& row : rows) {
        auto* item = new QListWidgetItem(dictionary_line(row.trigger, row.replacement), list_);
        item->setData(IdRole, QString::fromStdString(row.id));
        if (!select_id.empty() && row.id == select_id) list_->setCurrentItem(item);
    }
    if (rows.empty()) new QListWidgetItem(QString::fromUtf8(DICTIONARY_EMPTY_LINE), list_);
}

void DictationDictionaryDialog::on_selected(QListWidgetItem* item) {
    if (!item) return;
    const std::string id = item->data(IdRole).toString().toStdString();
    if (id.empty()) return;
    const auto row = store_.get(id);
    if (!row) return;
    current_id_ = row->id;
    {
        const QSignalBlocker a(trigger_), b(replacement_);
        trigger_->setText(QString::fromStdString(row->trigger));
        replacement_->setPlainText(QString::fromStdString(row->replacement));
    }
    save_->setText(QStringLiteral("Save"));
    validate();
}

void DictationDictionaryDialog::start_new() {
    current_id_.clear();
    {
        const QSignalBlocker block(list_);
        list_->clearSelection();
        list_->setCurrentItem(nullptr);
    }
    {
        const QSignalBlocker a(trigger_), b(replacement_);
        trigger_->clear();
        replacement_->clear();
    }
    save_->setText(QStringLiteral("Add"));
    trigger_->setFocus();
    validate();
}

void DictationDictionaryDialog::validate() {
    const bool expands = !replacement_->toPlainText().trimmed().isEmpty();
    const QString trigger = trigger_->text();
    std::optional<std::string> problem;
    if (!trigger.trimmed().isEmpty()) problem = store_.validate(trigger.toStdString(), expands, current_id_);
    if (problem) {
        warning_->setText(QString::fromStdString(*problem));
        if (warning_->isHidden()) {
            warning_->show();
            fit_height();
        }
    } else {
        warning_->clear();
        warning_->hide();
        fit_height();
    }
    save_->setEnabled(!trigger.trimmed().isEmpty() && !problem);
    delete_->setVisible(!current_id_.empty());
}

void DictationDictionaryDialog::save() {
    const std::string trigger = trigger_->text().trimmed().toStdString();
    const std::string replacement = replacement_->toPlainText().trimmed().toStdString();
    if (trigger.empty()) return;
    validate();
    if (!warning_->isHidden()) return;
    std::string id = current_id_;
    if (!id.empty()) {
        if (!store_.update(id, json{{"trigger", trigger}, {"replacement", replacement}})) return;
    } else {
        id = store_.add(trigger, replacement).id;
    }
    log::infof("dictation dictionary: row saved (rows=%d)", static_cast<int>(store_.size()));
    refill(id);
    current_id_ = id;
    save_->setText(QStringLiteral("Save"));
    validate();
    warm_matcher();
}

void DictationDictionaryDialog::delete_current() {
    if (current_id_.empty()) return;
    store_.remove(current_id_);
    log::infof("dictation dictionary: row deleted (rows=%d)", static_cast<int>(store_.size()));
    refill();
    start_new();
    warm_matcher();
}

void DictationDictionaryDialog::warm_matcher() {
    // The matcher is compiled lazily on the next apply(); doing it now, off
    // the GUI thread, spares the next dictation the wait.
    wait_for_warm_up();
    DictationDictionary* store = &store_;
    warm_ = std::async(std::launch::async, [store] {
        try {
            (void)store->apply("warm");
        } catch (...) {
        }
    });
}

DictationDictionaryDialog* open_dictation_dictionary(controls::UiPorts& ui, QWidget* parent,
                                                     DictationDictionary* store) {
    if (!store) return nullptr;
    auto* dialog = new DictationDictionaryDialog(*store, parent);
    ui.run_dialog(*dialog);
    return dialog;
}

}  // namespace orvane::gui::dictation
