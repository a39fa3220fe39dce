#include "gui/anywhere/text_tools/text_tools.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QVBoxLayout>
#include <stdexcept>

#include "ai/capture_engine.h"
#include "core/quick_compute.h"
#include "gui/toolkit/controls/flow_layout.h"
#include "gui/anywhere/dictation/dictation_button.h"
#include "gui/toolkit/surfaces/plain_text.h"
#include "gui/anywhere/text_tools/looks.h"
#include "gui/theme/badges.h"

namespace orvane::gui::text_tools {

const std::vector<Chip>& PRESETS() {
    static const std::vector<Chip> v{
        {"Professional", "Rewrite this to sound polished and professional."},
        {"Shorter", "Make this significantly shorter while keeping the meaning."},
        {"Bullet points", "Rewrite this as a tight bulleted list."},
        {"Fix grammar", "Fix grammar, spelling and punctuation; keep my voice."},
        {"Friendlier", "Rewrite this to sound warm and friendly."},
        {"Summarize", "Summarize this in a few clear sentences."},
        {"Translate \u2192 English", "Translate this into natural English."},
    };
    return v;
}

const std::vector<Chip>& TONES() {
    static const std::vector<Chip> v{
        {"Professional", "Rewrite this in a polished, professional tone."},
        {"Friendly", "Rewrite this in a warm, friendly tone."},
        {"Casual", "Rewrite this in a casual, conversational tone."},
        {"Formal", "Rewrite this in a formal tone."},
        {"Confident", "Rewrite this to sound confident and direct."},
        {"Concise", "Make this more concise; keep the meaning."},
        {"Expand", "Expand this with a bit more detail."},
        {"Fix grammar", "Fix grammar, spelling and punctuation; keep my voice."},
    };
    return v;
}

const std::vector<Action>& SELECTION_ACTIONS() {
    static const std::vector<Action> v{
        {"Understand", "Summarize", "Summarize this clearly and concisely."},
        {"Understand", "Key points", "List the key points as short bullets."},
        {"Understand", "Explain", "Explain this in plain, simple language."},
        {"Respond", "Draft a reply",
         "Draft a natural, friendly-professional reply to this message. Return only the reply text."},
        {"Convert", "To bullets", "Rewrite this as a tight bulleted list."},
        {"Convert", "To table", "Convert this into a clean Markdown table."},
        {"Convert", "Fix grammar", "Fix grammar, spelling and punctuation; keep the voice."},
        {"Extract", "Emails", "Extract every email address, one per line. If none, say 'none found'."},
        {"Extract", "Action items", "Extract the action items as a checklist, one '- [ ] ' per line."},
        {"Extract", "Numbers/data", "Extract the key numbers and data points as a short list."},
        {"Translate", "\u2192 English", "Translate this into natural English."},
        {"Translate", "\u2192 Spanish", "Translate this into natural Spanish."},
        {"Translate", "\u2192 French", "Translate this into natural French."},
    };
    return v;
}

namespace {

std::string transform(const std::shared_ptr<ai::CaptureEngine>& engine, const std::string& text,
                      const std::string& instruction) {
    if (!engine) return {};
    try {
        return engine->transform_text(text, instruction);
    } catch (...) {
        return {};
    }
}

const QString kWorking = QStringLiteral("Working\u2026");
const QString kCopied = QStringLiteral("Copied \u2713");

void copy_text(const QString& text) {
    try {
        if (QClipboard* c = QGuiApplication::clipboard()) c->setText(text);
    } catch (...) {
        // Not copied: nothing to tell.
    }
}

// A wrapping row of chips (6 px both ways) inside its own widget.
QWidget* chip_flow(QWidget* parent, controls::FlowLayout** out) {
    auto* w = new QWidget(parent);
    auto* flow = new controls::FlowLayout(w, 0, 6, 6);
    *out = flow;
    return w;
}

// A labelled row: the fixed-width group label, then a flow of chips.
controls::FlowLayout* group_row(QVBoxLayout* body, const QString& group, QWidget* parent) {
    auto* row = new QHBoxLayout;
    row->setSpacing(8);
    row->addWidget(looks::group_label(group, parent), 0, Qt::AlignTop | Qt::AlignLeft);
    controls::FlowLayout* flow = nullptr;
    row->addWidget(chip_flow(parent, &flow), 1);
    body->addLayout(row);
    return flow;
}

QPushButton* find_chip(const QWidget* root, const QString& label) {
    for (QPushButton* b : root->findChildren<QPushButton*>(QStringLiteral("tt_chip")))
        if (b->text() == label) return b;
    return nullptr;
}

}  // namespace

TransformWorker::TransformWorker(std::shared_ptr<ai::CaptureEngine> engine, QString text, QString instruction,
                                 QObject* parent)
    : ai::OneShotWorker(
          [engine = std::move(engine), t = text.toStdString(), i = instruction.toStdString()] {
              return transform(engine, t, i);
          },
          parent) {}

QString snippet_text(const QString& selection, int limit) {
    static const QRegularExpression runs(QStringLiteral("\\s+"));
    QString s = selection;
    s.replace(runs, QStringLiteral(" "));
    s = s.trimmed();
    if (s.isEmpty()) return QString::fromLatin1(NO_SELECTION);
    if (s.size() > limit) s = s.left(limit) + QStringLiteral("\u2026");
    return s;
}

QHBoxLayout* title_with_beta(QLabel* title) {
    auto* row = new QHBoxLayout;
    row->setSpacing(8);
    row->addWidget(title);
    try {
        if (theme::badges::is_beta(QString::fromLatin1(BETA_FEATURE))) {
            if (QLabel* pill = theme::badges::beta_pill()) {
                pill->setToolTip(QString::fromLatin1(theme::badges::kBetaTooltip));
                row->addWidget(pill, 0, Qt::AlignVCenter);
            }
        }
    } catch (...) {
        // The title stands alone.
    }
    row->addStretch(1);
    return row;
}

// ---------------------------------------------------------------------------

MakeMic popup_mic(controls::UiPorts& ui, ConfigManager* config, dictation::MicServices mic) {
    if (!mic.make_worker) throw std::invalid_argument("a popup's microphone needs its worker factory");
    if (!config) return {};
    return [&ui, config, mic = std::move(mic)](QWidget* field, QWidget* popup) -> QWidget* {
        try {
            return new dictation::DictationButton(ui, field, config, mic, popup);
        } catch (...) {
            return nullptr;  // the field stands alone
        }
    };
}

TextTransformPopup::TextTransformPopup(const QString& initial, QWidget* parent)
    : TextTransformPopup(initial, parent, MakeMic{}) {}

TextTransformPopup::TextTransformPopup(controls::UiPorts& ui, const QString& initial, ConfigManager* config,
                                       dictation::MicServices mic, QWidget* parent)
    : TextTransformPopup(initial, parent, popup_mic(ui, config, std::move(mic))) {}

TextTransformPopup::TextTransformPopup(const QString& initial, QWidget* parent, const MakeMic& make_mic)
    : BubblePopup(WIDTH, parent) {
    setWindowTitle(QStringLiteral("Transform text"));
    body()->setSpacing(9);
    body()->addLayout(title_with_beta(looks::title(QStringLiteral("Transform text"), this)));

    auto* input_row = new QHBoxLayout;
    input_row->setSpacing(6);
    input_ = looks::text_box(QStringLiteral("Paste or type text to transform\u2026"), 110, this);
    input_->setPlainText(initial);
    input_row->addWidget(input_, 1);
    if (make_mic) {
        if (QWidget* mic = make_mic(input_, this)) {
            auto* col = new QVBoxLayout;
            col->addWidget(mic);
            col->addStretch(1);
            input_row->addLayout(col);
            mic_ = mic;
        }
    }
    body()->addLayout(input_row);

    controls::FlowLayout* flow = nullptr;
    body()->addWidget(chip_flow(this, &flow));
    for (const Chip& c : PRESETS()) {
        QPushButton* b = looks::chip(QString::fromUtf8(c.label), this);
        const QString instruction = QString::fromUtf8(c.instruction);
        connect(b, &QPushButton::clicked, this, [this, instruction] { request(instruction); });
        flow->addWidget(b);
    }

    auto* line_row = new QHBoxLayout;
    line_row->setSpacing(6);
    line_ = looks::instruction_line(this);
    line_row->addWidget(line_, 1);
    apply_ = looks::primary(QStringLiteral("Apply"), QStringLiteral("7px 16px"), this);
    line_row->addWidget(apply_);
    body()->addLayout(line_row);
    connect(line_, &QLineEdit::returnPressed, this, [this] { request(line_->text().trimmed()); });
    connect(apply_, &QPushButton::clicked, this, [this] { request(line_->text().trimmed()); });

    result_ = looks::text_box(QStringLiteral("Result appears here\u2026"), 110, this);
    result_->setReadOnly(true);
    body()->addWidget(result_);

    auto* footer = new QHBoxLayout;
    footer->setSpacing(8);
    status_ = looks::muted_line(QString(), this);
    status_->setWordWrap(false);
    footer->addWidget(status_);
    footer->addStretch(1);
    copy_ = looks::quiet(QStringLiteral("Copy result"), QStringLiteral("#cfd6e0"), QStringLiteral("6px 16px"), this);
    copy_->setEnabled(false);
    footer->addWidget(copy_);
    auto* close = looks::quiet(QStringLiteral("Close"), QStringLiteral("#9aa3b2"), QStringLiteral("6px 16px"), this, false);
    footer->addWidget(close);
    body()->addLayout(footer);
    connect(copy_, &QPushButton::clicked, this, [this] {
        copy_text(result_->toPlainText());
        status_->setText(kCopied);
    });
    connect(close, &QPushButton::clicked, this, &QWidget::close);
}

QPushButton* TextTransformPopup::chip(const QString& label) const { return find_chip(this, label); }

void TextTransformPopup::request(const QString& instruction) {
    if (busy_) return;
    const QString text = input_->toPlainText().trimmed();
    if (text.isEmpty()) {
        status_->setText(QStringLiteral("Add some text first."));
        return;
    }
    busy_ = true;
    status_->setText(kWorking);
    emit transform_requested(text, instruction.isEmpty() ? QString::fromLatin1(EMPTY_INSTRUCTION) : instruction);
}

void TextTransformPopup::set_result(const QString& text, const QString& note) {
    busy_ = false;
    if (!text.isEmpty()) result_->setPlainText(text);
    else if (!note.isEmpty()) result_->setPlainText(note);
    else
        result_->setPlainText(
            QStringLiteral("Couldn't transform that.  Check you're online and signed in (the Account tab)."));
    copy_->setEnabled(!text.isEmpty());
    status_->setText(text.isEmpty() ? QString() : QStringLiteral("Done."));
}

void TextTransformPopup::show_centered() {
    BubblePopup::show_centered();
    if (!input_->toPlainText().trimmed().isEmpty()) line_->setFocus(Qt::OtherFocusReason);
    else input_->setFocus(Qt::OtherFocusReason);
}

// ---------------------------------------------------------------------------

SelectionActionsPopup::SelectionActionsPopup(const QString& selection, const QString& last_instruction,
                                             QWidget* parent)
    : BubblePopup(WIDTH, parent), selection_(selection) {
    setWindowTitle(QStringLiteral("Selection actions"));
    body()->setSpacing(8);
    body()->addLayout(title_with_beta(looks::title(QStringLiteral("Selection actions"), this)));
    snippet_ = looks::snippet_label(snippet_text(selection, SNIPPET_LIMIT), this);
    body()->addWidget(snippet_);

    const QString last = last_instruction.trimmed();
    if (!last.isEmpty()) {
        controls::FlowLayout* flow = group_row(body(), QStringLiteral("Recent"), this);
        QPushButton* repeat = looks::chip(QStringLiteral("\u21bb  Repeat last"), this);
        repeat->setToolTip(surfaces::plain_tip(last_instruction));
        connect(repeat, &QPushButton::clicked, this, [this, last_instruction] { request(last_instruction); });
        flow->addWidget(repeat);
    }

    QStringList groups;
    for (const Action& a : SELECTION_ACTIONS())
        if (!groups.contains(QString::fromUtf8(a.group))) groups << QString::fromUtf8(a.group);
    for (const QString& g : groups) {
        controls::FlowLayout* flow = group_row(body(), g, this);
        for (const Action& a : SELECTION_ACTIONS()) {
            if (QString::fromUtf8(a.group) != g) continue;
            QPushButton* b = looks::chip(QString::fromUtf8(a.label), this);
            const QString instruction = QString::fromUtf8(a.instruction);
            connect(b, &QPushButton::clicked, this, [this, instruction] { request(instruction); });
            flow->addWidget(b);
        }
    }

    controls::FlowLayout* capture = group_row(body(), QStringLiteral("Capture"), this);
    for (const auto& [label, kind] : {std::pair{"\u2192 Reminders", "reminders"}, std::pair{"\u2192 Tasks", "tasks"}}) {
        QPushButton* b = looks::chip(QString::fromUtf8(label), this);
        const QString k = QString::fromLatin1(kind);
        connect(b, &QPushButton::clicked, this, [this, k] { emit capture_requested(k); });
        capture->addWidget(b);
    }

    auto* calc_row = new QHBoxLayout;
    calc_row->setSpacing(6);
    QPushButton* calc = looks::chip(QStringLiteral("Calculate"), this);
    connect(calc, &QPushButton::clicked, this, &SelectionActionsPopup::calculate);
    calc_row->addWidget(calc);
    line_ = looks::instruction_line(this);
    calc_row->addWidget(line_, 1);
    connect(line_, &QLineEdit::returnPressed, this, [this] { request(line_->text().trimmed()); });
    body()->addLayout(calc_row);

    result_ = looks::text_box(QStringLiteral("Result appears here, editable\u2026"), 120, this);
    body()->addWidget(result_);

    auto* footer = new QHBoxLayout;
    footer->setSpacing(8);
    status_ = looks::muted_line(QString(), this);
    status_->setWordWrap(false);
    footer->addWidget(status_);
    footer->addStretch(1);
    copy_ = looks::quiet(QStringLiteral("Copy"), QStringLiteral("#9aa3b2"), QStringLiteral("6px 14px"), this);
    footer->addWidget(copy_);
    close_btn_ = looks::quiet(QStringLiteral("Close"), QStringLiteral("#9aa3b2"), QStringLiteral("6px 14px"), this);
    footer->addWidget(close_btn_);
    replace_ = looks::primary(QStringLiteral("Replace selection"), QStringLiteral("6px 16px"), this, 12);
    replace_->setEnabled(false);
    footer->addWidget(replace_);
    body()->addLayout(footer);

    connect(copy_, &QPushButton::clicked, this, [this] {
        copy_text(result_->toPlainText());
        status_->setText(kCopied);
    });
    connect(close_btn_, &QPushButton::clicked, this, &SelectionActionsPopup::cancel);
    connect(replace_, &QPushButton::clicked, this, [this] {
        const QString text = result_->toPlainText().trimmed();
        if (!text.isEmpty()) emit replace_requested(text);
    });
}

QPushButton* SelectionActionsPopup::chip(const QString& label) const { return find_chip(this, label); }

void SelectionActionsPopup::request(const QString& instruction) {
    if (busy_) return;
    if (selection_.trimmed().isEmpty()) {
        status_->setText(QStringLiteral("No text was selected."));
        return;
    }
    busy_ = true;
    status_->setText(kWorking);
    replace_->setEnabled(false);
    emit run_requested(instruction.isEmpty() ? QString::fromLatin1(EMPTY_INSTRUCTION) : instruction);
}

void SelectionActionsPopup::calculate() {
    if (busy_) return;
    if (const auto answer = try_compute(selection_.toStdString())) {
        set_result(QString::fromStdString(*answer));
        return;
    }
    request(QString::fromLatin1(CALCULATE_INSTRUCTION));
}

void SelectionActionsPopup::set_result(const QString& text, const QString& note) {
    busy_ = false;
    if (!text.isEmpty()) result_->setPlainText(text);
    else if (!note.isEmpty()) result_->setPlainText(note);
    else result_->setPlainText(QStringLiteral("Couldn't do that.  Check you're online and signed in."));
    replace_->setEnabled(!text.isEmpty());
    status_->setText(text.isEmpty() ? QString() : QStringLiteral("Ready."));
}

void SelectionActionsPopup::set_status(const QString& message) { status_->setText(message); }

void SelectionActionsPopup::show_centered() { BubblePopup::show_centered(); }

void SelectionActionsPopup::cancel() {
    emit cancelled();
    close();
}

void SelectionActionsPopup::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_Escape) {
        event->accept();
        cancel();
        return;
    }
    BubblePopup::keyPressEvent(event);
}

// ---------------------------------------------------------------------------

RewriteSelectionPopup::RewriteSelectionPopup(const QString& selection, QWidget* parent)
    : BubblePopup(WIDTH, parent), selection_(selection) {
    setWindowTitle(QStringLiteral("Rewrite the selection"));
    body()->setSpacing(9);
    body()->addLayout(title_with_beta(looks::title(QStringLiteral("Rewrite the selection"), this)));
    snippet_ = looks::snippet_label(snippet_text(selection, SNIPPET_LIMIT), this);
    body()->addWidget(snippet_);

    controls::FlowLayout* flow = nullptr;
    body()->addWidget(chip_flow(this, &flow));
    for (const Chip& c : TONES()) {
        QPushButton* b = looks::chip(QString::fromUtf8(c.label), this);
        const QString instruction = QString::fromUtf8(c.instruction);
        connect(b, &QPushButton::clicked, this, [this, instruction] { request(instruction); });
        flow->addWidget(b);
    }

    auto* line_row = new QHBoxLayout;
    line_row->setSpacing(6);
    line_ = looks::instruction_line(this);
    line_row->addWidget(line_, 1);
    rewrite_ = looks::primary(QStringLiteral("Rewrite"), QStringLiteral("7px 16px"), this, 13, false);
    line_row->addWidget(rewrite_);
    body()->addLayout(line_row);
    connect(line_, &QLineEdit::returnPressed, this, [this] { request(line_->text().trimmed()); });
    connect(rewrite_, &QPushButton::clicked, this, [this] { request(line_->text().trimmed()); });

    result_ = looks::text_box(QStringLiteral("Rewrite appears here, editable\u2026"), 110, this);
    body()->addWidget(result_);

    auto* footer = new QHBoxLayout;
    footer->setSpacing(8);
    status_ = looks::muted_line(QString(), this);
    status_->setWordWrap(false);
    footer->addWidget(status_);
    footer->addStretch(1);
    close_btn_ = looks::quiet(QStringLiteral("Close"), QStringLiteral("#9aa3b2"), QStringLiteral("6px 14px"), this, false);
    footer->addWidget(close_btn_);
    replace_ = looks::primary(QStringLiteral("Replace selection"), QStringLiteral("6px 16px"), this, 12);
    replace_->setEnabled(false);
    footer->addWidget(replace_);
    body()->addLayout(footer);

    connect(close_btn_, &QPushButton::clicked, this, &RewriteSelectionPopup::cancel);
    connect(replace_, &QPushButton::clicked, this, [this] {
        const QString text = result_->toPlainText().trimmed();
        if (!text.isEmpty()) emit replace_requested(text);
    });
}

QPushButton* RewriteSelectionPopup::chip(const QString& label) const { return find_chip(this, label); }

void RewriteSelectionPopup::request(const QString& instruction) {
    if (busy_) return;
    if (selection_.trimmed().isEmpty()) {
        status_->setText(QStringLiteral("No text was selected."));
        return;
    }
    busy_ = true;
    status_->setText(QStringLiteral("Rewriting\u2026"));
    replace_->setEnabled(false);
    emit rewrite_requested(selection_, instruction.isEmpty() ? QString::fromLatin1(EMPTY_INSTRUCTION) : instruction);
}

void RewriteSelectionPopup::set_result(const QString& text, const QString& note) {
    busy_ = false;
    if (!text.isEmpty()) result_->setPlainText(text);
    else if (!note.isEmpty()) result_->setPlainText(note);
    else result_->setPlainText(QStringLiteral("Couldn't rewrite that.  Check you're online and signed in."));
    replace_->setEnabled(!text.isEmpty());
    status_->setText(text.isEmpty() ? QString() : QStringLiteral("Ready."));
}

void RewriteSelectionPopup::show_centered() { BubblePopup::show_centered(); }

void RewriteSelectionPopup::cancel() {
    emit cancelled();
    close();
}

void RewriteSelectionPopup::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_Escape) {
        event->accept();
        cancel();
        return;
    }
    BubblePopup::keyPressEvent(event);
}

}  // namespace orvane::gui::text_tools
