#include "gui/toolkit/controls/modals.h"

#include <QApplication>
#include <QGuiApplication>
#include <QWindow>
#include <QCheckBox>
#include <QFrame>
#include <QGraphicsEffect>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>
#include <memory>

#include "core/log.h"
#include "gui/toolkit/controls/bubble_popup.h"
#include "gui/toolkit/surfaces/open_link.h"
#include "gui/theme/motion.h"
#include "gui/theme/palettes.h"

namespace orvane::gui::controls {

namespace {

constexpr int kFadeMs = 180;

// The body's rich text, at one and a half lines.
void set_rich(QLabel* label, const QString& html) {
    label->setText(QStringLiteral("<div style=\"line-height: 150%;\">") + html + QStringLiteral("</div>"));
}

}  // namespace

bool modal_besides(const QWidget* main_window) {
    // The toolkit keeps the modal windows on screen in a stack: its top says
    // it at once, where a walk over the top-level widgets (every menu and
    // drop-down list is one) cost about a millisecond, and start-up asks
    // that wait look every half second.
    QWindow* modal = QGuiApplication::modalWindow();
    if (!modal) return false;
    return !main_window || modal != main_window->windowHandle();
}

QString ZuveveModal::card_qss(bool danger) {
    // The normal colours are the default teal family, so the recolouring
    // setter turns them into the person's accent; the danger red stays red.
    // Qt measures a button's min-width and min-height inside its padding
    // and border: the buttons come out at least 100 px wide and 38 px tall.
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
        "font-weight: 700; font-size: 13px; min-width: 56px; min-height: 18px; }\n"
        "QPushButton#primary:hover { background: HOVER; }\n"
        "QPushButton#primary:pressed { background: ACCENT; padding-top: 11px; padding-bottom: 9px; }\n"
        "QPushButton#secondary { background: transparent; color: #e3e6ee; border: 1px solid #3a4254; "
        "border-radius: 8px; padding: 10px 22px; font-size: 13px; font-weight: 600; min-width: 54px; "
        "min-height: 16px; }\n"
        "QPushButton#secondary:hover { background: #2a3045; color: #ffffff; border: 1px solid #4a5468; }\n"
        "QPushButton#secondary:pressed { background: #1f2430; padding-top: 11px; padding-bottom: 9px; }\n"
        "QPushButton#danger { background: DANGER; color: DANGERTEXT; border: none; border-radius: 8px; "
        "padding: 10px 22px; font-weight: 700; font-size: 13px; min-width: 56px; min-height: 18px; }\n"
        "QPushButton#danger:hover { background: DANGERHOVER; }\n"
        "QPushButton#danger:pressed { background: DANGER; padding-top: 11px; padding-bottom: 9px; }\n"
        "QPlainTextEdit#modalDetails { background: #14181f; border: 1px solid #2a3045; border-radius: 8px; "
        "color: #c7cdd9; padding: 6px 8px; font-size: 12px; }\n"
        "QCheckBox { color: #e3e6ee; font-size: 13px; font-weight: 600; background: transparent; spacing: 9px; }\n"
        "QCheckBox::indicator { width: 17px; height: 17px; border-radius: 5px; border: 1px solid #3a4254; "
        "background: #14181f; }\n"
        "QCheckBox::indicator:hover { border: 1px solid ACCENT; }\n"
        "QCheckBox::indicator:checked { background: ACCENT; border: 1px solid ACCENT; }\n");
    qss.replace(QStringLiteral("DANGERTEXT"), QString::fromLatin1(MODAL_DANGER_TEXT));
    qss.replace(QStringLiteral("DANGERHOVER"), QString::fromLatin1(MODAL_DANGER_HOVER));
    qss.replace(QStringLiteral("DANGER"), QString::fromLatin1(MODAL_DANGER));
    qss.replace(QStringLiteral("ACCENT"), accent);
    qss.replace(QStringLiteral("HOVER"), hover);
    qss.replace(QStringLiteral("TEXT;"), text + QLatin1Char(';'));
    return qss;
}

void ZuveveModal::build(const QString& title, const QString& body, bool danger) {
    setModal(true);
    setWindowFlags(Qt::Dialog | Qt::FramelessWindowHint | Qt::NoDropShadowWindowHint);
    setAttribute(Qt::WA_TranslucentBackground);
    setWindowTitle(title);
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(14, 14, 14, 14);
    outer->setSpacing(0);

    card_ = new QFrame(this);
    card_->setObjectName(QStringLiteral("modalCard"));
    theme::palettes::set_stylesheet(card_, card_qss(danger));
    card_->setGraphicsEffect(theme::motion::glow_effect({0, 0, 0, 180, 40, 0, 16}));
    outer->addWidget(card_);

    column_ = new QVBoxLayout(card_);
    column_->setContentsMargins(24, 22, 24, 20);
    column_->setSpacing(12);

    title_ = new QLabel(title, card_);
    title_->setObjectName(QStringLiteral("modalTitle"));
    title_->setTextFormat(Qt::PlainText);
    title_->setWordWrap(true);
    column_->addWidget(title_);

    body_ = new QLabel(card_);
    body_->setObjectName(QStringLiteral("modalBody"));
    body_->setTextFormat(Qt::RichText);
    body_->setWordWrap(true);
    body_->setOpenExternalLinks(false);
    body_->setTextInteractionFlags(Qt::LinksAccessibleByMouse | Qt::LinksAccessibleByKeyboard);
    set_rich(body_, body);
    body_->setVisible(!body.isEmpty());
    connect(body_, &QLabel::linkActivated, this, [](const QString& link) { surfaces::open_link(link.toStdString()); });
    column_->addWidget(body_);

    buttons_ = new QHBoxLayout;
    buttons_->setSpacing(8);
    buttons_->addStretch(1);
    column_->addLayout(buttons_);

    close_ = add_corner_close(this, {.target = card_, .on_close = [this] { reject(); }});
}

ZuveveModal::ZuveveModal(QWidget* parent, const QString& title, const QString& body, bool danger, NoButtons)
    : QDialog(parent) {
    build(title, body, danger);
}

ZuveveModal::ZuveveModal(QWidget* parent, const QString& title, const QString& body, const ModalOptions& options)
    : QDialog(parent) {
    build(title, body, options.danger);
    // Above the button row: the input, then the caller's widget.
    int at = column_->indexOf(buttons_);
    if (options.input_default) {
        input_ = new QLineEdit(*options.input_default, card_);
        input_->setObjectName(QStringLiteral("modalInput"));
        input_->setPlaceholderText(options.input_placeholder);
        connect(input_, &QLineEdit::returnPressed, this, &QDialog::accept);
        column_->insertWidget(at++, input_);
    }
    if (options.extra_widget) {
        options.extra_widget->setParent(card_);
        column_->insertWidget(at++, options.extra_widget);
    }

    if (!options.cancel_text.isEmpty()) {
        cancel_ = new QPushButton(options.cancel_text, card_);
        cancel_->setObjectName(QStringLiteral("secondary"));
        cancel_->setCursor(Qt::PointingHandCursor);
        cancel_->setAutoDefault(false);
        connect(cancel_, &QPushButton::clicked, this, &QDialog::reject);
        buttons_->addWidget(cancel_);
    }
    ok_ = new QPushButton(options.ok_text, card_);
    ok_->setObjectName(QStringLiteral("primary"));
    ok_->setCursor(Qt::PointingHandCursor);
    ok_->setDefault(true);
    connect(ok_, &QPushButton::clicked, this, &QDialog::accept);
    buttons_->addWidget(ok_);
    if (options.cancel_default && cancel_) {
        cancel_default_ = true;
        ok_->setDefault(false);
        ok_->setAutoDefault(false);
        cancel_->setAutoDefault(true);
        cancel_->setDefault(true);
    }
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
    ModalOptions o;
    o.ok_text = ok;
    o.cancel_text.clear();
    QPointer<ZuveveModal> modal = new ZuveveModal(parent, title, body, o);
    modal->exec();
    delete modal.data();
}

std::optional<QString> prompt(QWidget* parent, const QString& title, const QString& body, const QString& default_text,
                              const QString& placeholder, const QString& ok_text, const QString& cancel_text) {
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

std::optional<QString> ask_secret(QWidget* parent, const QString& title, const QString& label) {
    ModalOptions o;
    o.input_default = QString();
    QPointer<ZuveveModal> modal = new ZuveveModal(parent, title, label, o);
    modal->input()->setEchoMode(QLineEdit::Password);
    const bool accepted = modal->exec() == QDialog::Accepted;
    std::optional<QString> typed;
    if (modal && accepted) typed = modal->input_value();
    delete modal.data();
    return typed;
}

// ------------------------------------------------------------ MessageDialog

namespace {

// Only the program's own markup is read as rich text; anything else
// (AutoText included, which would guess) shows as written.
QString body_text(const QString& text, Qt::TextFormat format) {
    return format == Qt::RichText ? text : surfaces::plain_html(text);
}

}  // namespace

MessageDialog::MessageDialog(QWidget* parent, const QString& title, const QString& text, Qt::TextFormat format)
    : ZuveveModal(parent, title, body_text(text, format), false, NoButtons{}), text_(text) {}

QString MessageDialog::detailed_text() const { return details_ ? details_->toPlainText() : QString(); }

QPushButton* MessageDialog::add_button(const QString& text, Role role) {
    auto* b = new QPushButton(text, card());
    b->setObjectName(role == Role::Accept        ? QStringLiteral("primary")
                     : role == Role::Destructive ? QStringLiteral("danger")
                                                 : QStringLiteral("secondary"));
    b->setCursor(Qt::PointingHandCursor);
    b->setAutoDefault(false);
    // After the stretch: actions, then rejects, then the rest.
    int at = 1 + actions_;
    if (role == Role::Action) ++actions_;
    else if (role == Role::Reject) at += rejects_++;
    else at = button_row()->count();
    button_row()->insertWidget(at, b);
    buttons_.append(b);
    roles_.push_back(role);
    connect(b, &QPushButton::clicked, this, [this, b, role] {
        clicked_ = b;
        if (role == Role::Accept || role == Role::Destructive) accept();
        else QDialog::reject();
    });
    if (!default_ && role == Role::Accept) set_default_button(b);
    return b;
}

void MessageDialog::set_informative_text(const QString& text, Qt::TextFormat format) {
    informative_text_ = text;
    if (!informative_) {
        informative_ = new QLabel(card());
        informative_->setObjectName(QStringLiteral("modalBody"));
        informative_->setTextFormat(Qt::RichText);
        informative_->setWordWrap(true);
        informative_->setOpenExternalLinks(false);
        informative_->setTextInteractionFlags(Qt::LinksAccessibleByMouse | Qt::LinksAccessibleByKeyboard);
        connect(informative_, &QLabel::linkActivated, this,
                [](const QString& link) { surfaces::open_link(link.toStdString()); });
        column()->insertWidget(column()->indexOf(body_label()) + 1, informative_);
    }
    set_rich(informative_, body_text(text, format));
    informative_->setVisible(!text.isEmpty());
}

void MessageDialog::set_detailed_text(const QString& text) {
    if (!details_) {
        details_ = new QPlainTextEdit(card());
        details_->setObjectName(QStringLiteral("modalDetails"));
        details_->setReadOnly(true);
        details_->setMinimumSize(420, 160);
        details_->hide();
        column()->insertWidget(column()->indexOf(button_row()), details_);
        details_toggle_ = new QPushButton(QStringLiteral("Show details"), card());
        details_toggle_->setObjectName(QStringLiteral("secondary"));
        details_toggle_->setCursor(Qt::PointingHandCursor);
        details_toggle_->setAutoDefault(false);
        button_row()->insertWidget(0, details_toggle_);
        connect(details_toggle_, &QPushButton::clicked, this, [this] {
            const bool show = details_->isHidden();
            details_->setVisible(show);
            details_toggle_->setText(show ? QStringLiteral("Hide details") : QStringLiteral("Show details"));
            adjustSize();
        });
    }
    details_->setPlainText(text);
    details_toggle_->setVisible(!text.isEmpty());
}

void MessageDialog::set_check_box(QCheckBox* box) {
    if (check_box_ == box) return;
    delete check_box_;
    check_box_ = box;
    if (!box) return;
    box->setParent(card());
    column()->insertWidget(column()->indexOf(button_row()), box);
}

void MessageDialog::set_default_button(QPushButton* button) {
    default_ = button;
    for (QPushButton* b : buttons_) {
        b->setDefault(b == button);
        b->setAutoDefault(b == button);
    }
}

void MessageDialog::set_escape_button(QPushButton* button) { escape_ = button; }

QPushButton* MessageDialog::escape_button() const {
    if (escape_) return escape_;
    for (std::size_t i = 0; i < roles_.size(); ++i)
        if (roles_[i] == Role::Reject) return buttons_[static_cast<qsizetype>(i)];
    return buttons_.size() == 1 ? buttons_.front() : nullptr;
}

MessageDialog::Role MessageDialog::button_role(const QAbstractButton* button) const {
    for (qsizetype i = 0; i < buttons_.size(); ++i)
        if (buttons_[i] == button) return roles_[static_cast<std::size_t>(i)];
    return Role::Reject;
}

void MessageDialog::reject() {
    // Escape and the corner close answer as the escape button would.
    if (!clicked_) clicked_ = escape_button();
    if (clicked_ && (button_role(clicked_) == Role::Accept || button_role(clicked_) == Role::Destructive)) accept();
    else QDialog::reject();
}

void MessageDialog::showEvent(QShowEvent* event) {
    ZuveveModal::showEvent(event);
    if (default_) default_->setFocus(Qt::OtherFocusReason);
}

QWidget* ask_without_waiting(MessageDialog* made, std::function<void(bool yes)> answered) {
    if (!made) return nullptr;
    QPointer<MessageDialog> box = made;
    made->setWindowModality(Qt::NonModal);
    made->setAttribute(Qt::WA_DeleteOnClose);
    QObject::connect(made, &QDialog::finished, made, [box, answered = std::move(answered)] {
        const QPushButton* clicked = box ? box->clicked_button() : nullptr;
        const bool yes = clicked && box->button_role(clicked) == MessageDialog::Role::Accept;
        try {
            if (answered) answered(yes);
        } catch (const std::exception& e) {
            log::infof("a start question's answer was not handled: %s", e.what());
        }
    });
    made->show();
    made->raise();
    return made;
}

}  // namespace orvane::gui::controls
