#include "gui/anywhere/text_tools/write_field.h"

#include <QCheckBox>
#include <QClipboard>
#include <QEvent>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>
#include <typeinfo>

#include "ai/capture_engine.h"
#include "core/log.h"
#include "core/settings.h"
#include "gui/anywhere/text_tools/looks.h"
#include "gui/anywhere/text_tools/text_tools.h"
#include "gui/theme/icons.h"
#include "gui/theme/motion.h"
#include "gui/theme/palettes.h"

namespace orvane::gui::text_tools {

namespace pal = orvane::gui::theme::palettes;

namespace {

std::string generate(const std::shared_ptr<ai::CaptureEngine>& engine, const std::string& request,
                     const std::string& context) {
    if (!engine) return {};
    try {
        return engine->generate_text(request, context);
    } catch (...) {
        return {};
    }
}

// The gear's drawing takes the accent while the pointer is over it.
class GearHover : public QObject {
public:
    explicit GearHover(QToolButton* gear) : QObject(gear), gear_(gear) { paint(false); }
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Enter) paint(true);
        else if (event->type() == QEvent::Leave) paint(false);
        return QObject::eventFilter(watched, event);
    }

private:
    void paint(bool hot) {
        try {
            gear_->setIcon(theme::icons::icon_gear(hot ? QStringLiteral("#18C8C8") : QStringLiteral("#9aa3b2"), 16));
        } catch (...) {
            gear_->setText(QStringLiteral("\u2699"));
        }
    }
    QToolButton* gear_;
};

}  // namespace

GenerateWorker::GenerateWorker(std::shared_ptr<ai::CaptureEngine> engine, QString request, QString context,
                               QObject* parent)
    : ai::OneShotWorker(
          [engine = std::move(engine), r = request.toStdString(), c = context.toStdString()] {
              return generate(engine, r, c);
          },
          parent) {}

// ---------------------------------------------------------------------------

WriteRequestPopup::WriteRequestPopup(ConfigManager* config, QWidget* parent)
    : WriteRequestPopup(config, parent, MakeMic{}) {}

WriteRequestPopup::WriteRequestPopup(controls::UiPorts& ui, ConfigManager* config, dictation::MicServices mic,
                                     QWidget* parent)
    : WriteRequestPopup(config, parent, popup_mic(ui, config, std::move(mic))) {}

WriteRequestPopup::WriteRequestPopup(ConfigManager* config, QWidget* parent, const MakeMic& make_mic)
    : BubblePopup(WIDTH, parent), config_(config) {
    setWindowTitle(QStringLiteral("Write into the field"));
    body()->setSpacing(8);

    auto* header = new QHBoxLayout;
    header->setSpacing(8);
    gear_ = new QToolButton(this);
    gear_->setFixedSize(28, 28);
    gear_->setIconSize(QSize(16, 16));
    gear_->setCursor(Qt::PointingHandCursor);
    gear_->setToolTip(QStringLiteral("Settings for this popup"));
    gear_->setAccessibleName(QStringLiteral("Settings for this popup"));
    gear_->setAutoRaise(true);
    pal::set_stylesheet(gear_, QStringLiteral("QToolButton { background: transparent; border: none; color: #9aa3b2; }"
                                              "QToolButton:hover { color: #18C8C8; }"));
    gear_->installEventFilter(new GearHover(gear_));
    connect(gear_, &QToolButton::clicked, this, &WriteRequestPopup::open_settings);
    header->addWidget(gear_);
    // The title row with the BETA pill; its stretch closes the header.
    header->addLayout(title_with_beta(looks::title(QStringLiteral("Write into the field"), this)), 1);
    body()->addLayout(header);

    auto* input_row = new QHBoxLayout;
    input_row->setSpacing(6);
    input_ = new QLineEdit(this);
    input_->setPlaceholderText(
        QStringLiteral("What do you want written?  e.g. \u201ca 500-word essay on climate change\u201d"));
    input_->setMinimumHeight(40);
    pal::set_stylesheet(input_, QStringLiteral("QLineEdit { background: #161B23; color: #F5F7FA; border: 1px solid #252a33; "
                                               "border-radius: 8px; padding: 9px 12px; font-size: 14px; }"
                                               "QLineEdit:focus { border: 1px solid #18C8C8; }"));
    connect(input_, &QLineEdit::returnPressed, this, &WriteRequestPopup::submit);
    input_row->addWidget(input_, 1);
    if (make_mic) {
        mic_ = make_mic(input_, this);
        if (mic_) input_row->addWidget(mic_);
    }
    body()->addLayout(input_row);

    body()->addWidget(looks::muted_line(
        QStringLiteral("Keep your text field focused and the result is pasted there after you review it.  Esc to cancel."),
        this));
}

void WriteRequestPopup::submit() {
    const QString text = input_->text().trimmed();
    if (text.isEmpty()) return;
    emit requested(text);
    close();
}

void WriteRequestPopup::open_settings() {
    if (!config_) return;
    if (!panel_) panel_ = new WritePopupSettings(config_, this);
    panel_->show_near(this);
}

void WriteRequestPopup::show_centered() {
    BubblePopup::show_centered();
    move(x(), y() - 40);
    input_->setFocus(Qt::OtherFocusReason);
}

void WriteRequestPopup::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_Escape) {
        event->accept();
        emit cancelled();
        close();
        return;
    }
    BubblePopup::keyPressEvent(event);
}

// ---------------------------------------------------------------------------

WritePopupSettings::WritePopupSettings(ConfigManager* config, QWidget* parent)
    : BubblePopup(WIDTH, parent), config_(config) {
    setWindowTitle(QStringLiteral("Write settings"));
    body()->setSpacing(8);
    body()->addWidget(looks::title(QStringLiteral("Write settings"), this, 13));

    box_ = new QCheckBox(QStringLiteral("Auto-insert (skip the review step)"), this);
    box_->setCursor(Qt::PointingHandCursor);
    pal::set_stylesheet(box_, QStringLiteral("QCheckBox { color: #cfd6e0; font-size: 12px; background: transparent; }"));
    box_->setChecked(config_ && settings::write_auto_insert.get(*config_));
    connect(box_, &QCheckBox::toggled, this, [this](bool on) {
        if (!config_) return;
        try {
            settings::write_auto_insert.set(*config_, on);
        } catch (const std::exception& e) {
            log::warningf("Write settings: auto-insert not saved (%s)", typeid(e).name());
        }
    });
    body()->addWidget(box_);

    body()->addWidget(looks::muted_line(
        QStringLiteral("When on, generated text pastes straight into your field with no preview.  Also in Settings, "
                       "Focus & wellbeing, Quick capture."),
        this));

    auto* row = new QHBoxLayout;
    row->addStretch(1);
    done_ = looks::primary(QStringLiteral("Done"), QStringLiteral("6px 16px"), this, 12, false);
    connect(done_, &QPushButton::clicked, this, &QWidget::close);
    row->addWidget(done_);
    body()->addLayout(row);
}

void WritePopupSettings::show_near(QWidget* anchor) {
    adjustSize();
    try {
        if (anchor) move(anchor->mapToGlobal(QPoint(0, 0)) + QPoint(18, 18));
    } catch (...) {
    }
    show();
    raise();
    activateWindow();
    try {
        controls::strip_window_chrome(static_cast<std::uint64_t>(winId()));
    } catch (...) {
    }
    try {
        controls::pop_in(this);
    } catch (...) {
    }
}

// ---------------------------------------------------------------------------

WritePreviewPopup::WritePreviewPopup(const QString& request_label, QWidget* parent) : BubblePopup(WIDTH, parent) {
    setWindowTitle(QStringLiteral("Review, then insert"));
    body()->setSpacing(9);
    body()->addWidget(looks::title(QStringLiteral("Review, then insert"), this));
    if (!request_label.isEmpty()) {
        label_ = looks::muted_line(
            QStringLiteral("\u201c%1\u201d").arg(request_label.left(REQUEST_LABEL_LIMIT)), this, "#9aa3b2", 12);
        body()->addWidget(label_);
    }
    box_ = looks::text_box(QString::fromUtf8(GENERATING_TEXT), 220, this, QStringLiteral("10px 12px"));
    body()->addWidget(box_);
    body()->addWidget(looks::muted_line(QStringLiteral("You can edit this before inserting."), this));

    status_row_ = new QHBoxLayout;
    status_row_->setSpacing(6);
    // The buttons keep their size; a long status wraps in what is left.
    status_ = looks::muted_line(QString(), this);
    status_->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    status_row_->addWidget(status_, 1);
    const QString pad = QStringLiteral("7px 14px");
    regenerate_ = looks::quiet(QStringLiteral("Regenerate"), QStringLiteral("#cfd6e0"), pad, this);
    copy_ = looks::quiet(QStringLiteral("Copy"), QStringLiteral("#cfd6e0"), pad, this);
    close_btn_ = looks::quiet(QStringLiteral("Close"), QStringLiteral("#cfd6e0"), pad, this);
    insert_ = looks::primary(QStringLiteral("Insert into field"), QStringLiteral("7px 18px"), this, 13);
    for (QPushButton* b : {regenerate_, copy_, close_btn_, insert_}) {
        b->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
        status_row_->addWidget(b);
    }
    body()->addLayout(status_row_);

    connect(insert_, &QPushButton::clicked, this, [this] {
        const QString text = current_text();
        if (!text.isEmpty()) emit insert_requested(text);
    });
    connect(copy_, &QPushButton::clicked, this, [this] {
        try {
            if (QClipboard* c = QGuiApplication::clipboard()) c->setText(current_text());
        } catch (...) {
        }
        status_->setText(QStringLiteral("Copied \u2713"));
    });
    connect(regenerate_, &QPushButton::clicked, this, [this] { emit regenerate_requested(); });
    connect(close_btn_, &QPushButton::clicked, this, &WritePreviewPopup::cancel);
    set_working();
}

void WritePreviewPopup::set_working() {
    box_->setPlaceholderText(QString::fromUtf8(GENERATING_TEXT));
    status_->setText(QString::fromUtf8(GENERATING_TEXT));
    insert_->setEnabled(false);
    regenerate_->setEnabled(false);
    if (shimmer_) return;
    try {
        auto* s = new theme::motion::LoadingShimmer(SHIMMER_W, SHIMMER_H, this);
        s->setFixedSize(SHIMMER_W, SHIMMER_H);
        status_row_->insertWidget(status_row_->indexOf(status_) + 1, s, 0, Qt::AlignVCenter);
        shimmer_ = s;
    } catch (...) {
        shimmer_ = nullptr;  // the popup works without it
    }
}

void WritePreviewPopup::set_text(const QString& text, const QString& note) {
    if (shimmer_) {
        if (auto* s = qobject_cast<theme::motion::LoadingShimmer*>(shimmer_.data())) s->stop();
        status_row_->removeWidget(shimmer_);
        shimmer_->hide();
        shimmer_->deleteLater();
        shimmer_ = nullptr;
    }
    box_->setPlainText(text);
    if (!text.isEmpty()) {
        box_->setPlaceholderText(QString());
        status_->setText(QStringLiteral("Ready."));
    } else if (!note.isEmpty()) {
        box_->setPlaceholderText(note);
        status_->clear();
    } else {
        box_->setPlaceholderText(QString::fromUtf8(FAILED_PLACEHOLDER));
        status_->setText(QString::fromUtf8(FAILED_STATUS));
    }
    insert_->setEnabled(!text.isEmpty());
    regenerate_->setEnabled(true);
}

QString WritePreviewPopup::current_text() const { return box_->toPlainText().trimmed(); }

void WritePreviewPopup::show_centered() {
    BubblePopup::show_centered();
    move(x(), y() - 40);
}

void WritePreviewPopup::cancel() {
    emit cancelled();
    close();
}

void WritePreviewPopup::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_Escape) {
        event->accept();
        cancel();
        return;
    }
    BubblePopup::keyPressEvent(event);
}

}  // namespace orvane::gui::text_tools
