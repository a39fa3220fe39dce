#include "gui/controls/modals.h"

#include <QApplication>
#include <QCheckBox>
#include <QFrame>
#include <QGraphicsEffect>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>
#include <memory>

#include "gui/controls/bubble_popup.h"
#include "gui/surfaces/open_link.h"
#include "gui/theme/motion.h"
#include "gui/theme/palettes.h"

namespace orvane::gui::controls {

namespace {

ModalPresenter& presenter() {
    static ModalPresenter p;
    return p;
}

constexpr int kFadeMs = 180;

}  // namespace

bool modal_besides(const QWidget* main_window) {
    for (QWidget* top : QApplication::topLevelWidgets())
        if (top != main_window && top->isVisible() && top->isModal()) return true;
    return false;
}

QString ZuveveModal::card_qss(bool danger) {
    // The normal colours are the default teal family, so the recolouring
    // setter turns them into the person's accent; the danger red stays red.
    const QString accent = danger ? QString::fromLatin1(MODAL_DANGER) : QStringLiteral("#18C8C8");
    const QString hover = danger ? QString::fromLatin1(MODAL_DANGER_HOVER) : QStringLiteral("#2ed8d8");
    const QString text = danger ? QString::fromLatin1(MODAL_DANGER_TEXT) : QStringLiteral("#0a0c10");
    QString qss = QStringLiteral(
        "QFrame#modalCard { background: qlineargradient(x1:0, y1:0, x2:0, y2:1, stop:0 #2c3243, stop:0.08 #232838, "
        "stop:0.5 #181c25, stop:1 #10131a); border: 1px solid rgba(120, 220, 220, 36); "
        "border-top: 1px solid rgba(255, 255, 255, 80); border-radius: 16px; }\n"
        "QLabel#modalTitle { color: #F5F7FA; font-size: 16px; font-weight: 700; background: transparent; "
        "border: none; letter-spacing: -0.1px; }\n"
        "QLabel#modalBody { color: #c7cdd9; font-size: 13px; background: transparent; border: none; }\n"
        "QLineEdit#modalInput { background: #14181f; border: 1px solid #2a3045; border-radius: 8px; color: #F5F7FA; "
        "padding: 8px 12px; font-size: 13px; }\n"
        "QLineEdit#modalInput:focus { border: 1px solid ACCENT; }\n"
        "QPushButton#primary { background: ACCENT; color: TEXT; border: none; border-radius: 8px; padding: 10px 22px; "
        "font-weight: 700; font-size: 13px; min-width: 100px; min-height: 38px; }\n"
        "QPushButton#primary:hover { background: HOVER; }\n"
        "QPushButton#primary:pressed { background: ACCENT; padding-top: 11px; padding-bottom: 9px; }\n"
        "QPushButton#secondary { background: transparent; color: #e3e6ee; border: 1px solid #3a4254; "
        "border-radius: 8px; padding: 10px 22px; font-size: 13px; font-weight: 600; min-width: 100px; "
        "min-height: 38px; }\n"
        "QPushButton#secondary:hover { background: #2a3045; color: #ffffff; border: 1px solid #4a5468; }\n"
        "QPushButton#secondary:pressed { background: #1f2430; padding-top: 11px; padding-bottom: 9px; }\n"
        "QCheckBox { color: #e3e6ee; font-size: 13px; font-weight: 600; background: transparent; spacing: 9px; }\n"
        "QCheckBox::indicator { width: 17px; height: 17px; border-radius: 5px; border: 1px solid #3a4254; "
        "background: #14181f; }\n"
        "QCheckBox::indicator:hover { border: 1px solid ACCENT; }\n"
        "QCheckBox::indicator:checked { background: ACCENT; border: 1px solid ACCENT; }\n");
    qss.replace(QStringLiteral("ACCENT"), accent);
    qss.replace(QStringLiteral("HOVER"), hover);
    qss.replace(QStringLiteral("TEXT;"), text + QLatin1Char(';'));
    return qss;
}

ZuveveModal::ZuveveModal(QWidget* parent, const QString& title, const QString& body, const ModalOptions& options)
    : QDialog(parent) {
    setModal(true);
    setWindowFlags(Qt::Dialog | Qt::FramelessWindowHint | Qt::NoDropShadowWindowHint);
    setAttribute(Qt::WA_TranslucentBackground);
    setWindowTitle(title);
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(14, 14, 14, 14);
    outer->setSpacing(0);

    card_ = new QFrame(this);
    card_->setObjectName(QStringLiteral("modalCard"));
    theme::palettes::set_stylesheet(card_, card_qss(options.danger));
    card_->setGraphicsEffect(theme::motion::glow_effect({0, 0, 0, 180, 40, 0, 16}));
    outer->addWidget(card_);

    auto* column = new QVBoxLayout(card_);
    column->setContentsMargins(24, 22, 24, 20);
    column->setSpacing(12);

    title_ = new QLabel(title, card_);
    title_->setObjectName(QStringLiteral("modalTitle"));
    title_->setTextFormat(Qt::PlainText);
    title_->setWordWrap(true);
    column->addWidget(title_);

    body_ = new QLabel(card_);
    body_->setObjectName(QStringLiteral("modalBody"));
    body_->setTextFormat(Qt::RichText);
    body_->setWordWrap(true);
    body_->setOpenExternalLinks(false);
    body_->setTextInteractionFlags(Qt::LinksAccessibleByMouse | Qt::LinksAccessibleByKeyboard);
    body_->setText(QStringLiteral("<div style=\"line-height: 150%;\">") + body + QStringLiteral("</div>"));
    connect(body_, &QLabel::linkActivated, this, [](const QString& link) { surfaces::open_link(link.toStdString()); });
    column->addWidget(body_);

    if (options.input_default) {
        input_ = new QLineEdit(*options.input_default, card_);
        input_->setObjectName(QStringLiteral("modalInput"));
        input_->setPlaceholderText(options.input_placeholder);
        connect(input_, &QLineEdit::returnPressed, this, &QDialog::accept);
        column->addWidget(input_);
    }
    if (options.extra_widget) {
        options.extra_widget->setParent(card_);
        column->addWidget(options.extra_widget);
    }

    auto* buttons = new QHBoxLayout;
    buttons->setSpacing(8);
    buttons->addStretch(1);
    if (!options.cancel_text.isEmpty()) {
        cancel_ = new QPushButton(options.cancel_text, card_);
        cancel_->setObjectName(QStringLiteral("secondary"));
        cancel_->setCursor(Qt::PointingHandCursor);
        cancel_->setAutoDefault(false);
        connect(cancel_, &QPushButton::clicked, this, &QDialog::reject);
        buttons->addWidget(cancel_);
    }
    ok_ = new QPushButton(options.ok_text, card_);
    ok_->setObjectName(QStringLiteral("primary"));
    ok_->setCursor(Qt::PointingHandCursor);
    ok_->setDefault(true);
    connect(ok_, &QPushButton::clicked, this, &QDialog::accept);
    buttons->addWidget(ok_);
    if (options.cancel_default && cancel_) {
        cancel_default_ = true;
        ok_->setDefault(false);
        ok_->setAutoDefault(false);
        cancel_->setAutoDefault(true);
        cancel_->setDefault(true);
    }
    column->addLayout(buttons);

    close_ = add_corner_close(this, {.target = card_, .on_close = [this] { reject(); }});
}

QString ZuveveModal::input_value() const { return input_ ? input_->text() : QString(); }

void ZuveveModal::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    adjustSize();
    if (QWidget* p = parentWidget()) {
        const QRect g = p->window()->geometry();
        move(g.x() + (g.width() - width()) / 2, g.y() + (g.height() - height()) / 2);
    }
    if (!theme::motion::reduce_motion_enabled()) {
        // An opacity effect left on the dialog breaks the buttons' hover
        // redraws where the system composes the window: it never stays.
        auto mine = std::make_shared<QPointer<QGraphicsEffect>>();
        theme::motion::fade_in(this, kFadeMs, QString::fromLatin1(theme::EASE_DECELERATE), [this, mine] {
            if (*mine && graphicsEffect() == *mine) setGraphicsEffect(nullptr);
        });
        *mine = graphicsEffect();
    }
    if (input_) {
        input_->setFocus(Qt::OtherFocusReason);
        input_->selectAll();
    } else if (cancel_default_ && cancel_) {
        cancel_->setFocus(Qt::OtherFocusReason);
    }
}

bool confirm(QWidget* parent, const QString& title, const QString& body, const QString& ok_text,
             const QString& cancel_text, bool danger, bool cancel_default) {
    if (presenter().confirm) return presenter().confirm(parent, title, body, ok_text, cancel_text, danger);
    ModalOptions o;
    o.ok_text = ok_text;
    o.cancel_text = cancel_text;
    o.danger = danger;
    o.cancel_default = cancel_default;
    QPointer<ZuveveModal> modal = new ZuveveModal(parent, title, body, o);
    const bool accepted = modal->exec() == QDialog::Accepted;
    delete modal.data();
    return accepted;
}

void alert(QWidget* parent, const QString& title, const QString& body, const QString& ok) {
    if (presenter().alert) {
        presenter().alert(parent, title, body, ok);
        return;
    }
    ModalOptions o;
    o.ok_text = ok;
    o.cancel_text.clear();
    QPointer<ZuveveModal> modal = new ZuveveModal(parent, title, body, o);
    modal->exec();
    delete modal.data();
}

std::optional<QString> prompt(QWidget* parent, const QString& title, const QString& body, const QString& default_text,
                              const QString& placeholder, const QString& ok_text, const QString& cancel_text) {
    if (presenter().prompt) return presenter().prompt(parent, title, body, default_text, placeholder);
    ModalOptions o;
    o.ok_text = ok_text;
    o.cancel_text = cancel_text;
    o.input_default = default_text;
    o.input_placeholder = placeholder;
    QPointer<ZuveveModal> modal = new ZuveveModal(parent, title, body, o);
    const bool accepted = modal->exec() == QDialog::Accepted;
    std::optional<QString> answer;
    if (modal && accepted) answer = modal->input_value().trimmed();
    delete modal.data();
    return answer;
}

ScopedModalPresenter::ScopedModalPresenter(ModalPresenter p) : previous_(std::move(presenter())) {
    presenter() = std::move(p);
}

ScopedModalPresenter::~ScopedModalPresenter() { presenter() = std::move(previous_); }

}  // namespace orvane::gui::controls
