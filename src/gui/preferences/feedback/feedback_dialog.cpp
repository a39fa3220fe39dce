#include "gui/preferences/feedback/feedback_dialog.h"

#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QTextCursor>
#include <QVBoxLayout>
#include <algorithm>
#include <set>

#include "core/caught.h"
#include "core/feedback_client.h"
#include "core/log.h"
#include "core/review_ask.h"
#include "core/slot_census.h"
#include "core/text.h"
#include "gui/toolkit/surfaces/error_messages.h"
#include "gui/toolkit/controls/ui_ports.h"
#include "gui/theme/motion.h"
#include "gui/theme/tokens.h"

namespace orvane::gui::feedback {

namespace tk = theme;

namespace {

QString L(const char* s) { return QString::fromLatin1(s); }
QString U(const char* s) { return QString::fromUtf8(s); }

QLabel* label(const QString& text, const char* name, QWidget* parent, bool wrap = false) {
    auto* l = new QLabel(parent);
    l->setTextFormat(Qt::PlainText);
    l->setText(text);
    l->setObjectName(L(name));
    l->setWordWrap(wrap);
    return l;
}

QPushButton* button(const QString& text, const char* name, QWidget* parent) {
    auto* b = new QPushButton(text, parent);
    b->setObjectName(L(name));
    b->setCursor(Qt::PointingHandCursor);
    b->setAutoDefault(false);
    b->setDefault(false);
    return b;
}

// The radio mark is a 14 px circle: Qt sizes an indicator's content box, and
// the border goes around it, so the box is the circle less its border.
QString form_qss() {
    const QString r = QString::number(tk::PANEL_ROW_RADIUS);
    QString q;
    q += QStringLiteral("QLabel#fbBody { color: %1; font-size: 12px; }\n").arg(L(tk::TEXT_SECONDARY));
    q += QStringLiteral("QLabel#fbThanksTitle { color: %1; font-size: 15px; font-weight: 700; }\n")
             .arg(L(tk::TEXT_PRIMARY));
    q += QStringLiteral("QLabel#fbLabel { color: %1; font-size: 11px; font-weight: 700; letter-spacing: 0.4px; }\n")
             .arg(L(tk::TEXT_MUTED));
    q += QStringLiteral("QLabel#fbStatus { color: %1; font-size: 11px; }\n").arg(L(tk::TEXT_MUTED));
    q += QStringLiteral("QPlainTextEdit#fbMessage { padding: 10px 12px; }\n");
    q += QStringLiteral(
             "QRadioButton { color: %1; background: transparent; spacing: 6px; padding: 4px 8px; "
             "border-radius: %2px; }\n"
             "QRadioButton:hover { background: %3; }\n"
             "QRadioButton::indicator { width: 12px; height: 12px; border-radius: 7px; "
             "border: 1.5px solid rgba(255, 255, 255, 0.24); background: %4; }\n"
             "QRadioButton::indicator:checked { background: %5; border: 1.5px solid %5; border-radius: 7px; }\n")
             .arg(L(tk::TEXT_SECONDARY), r, L(tk::PANEL_ROW_BG_HOVER), L(tk::PANEL_INPUT_BG), tk::BRAND_TEAL());
    q += surfaces::panel_button_qss(QStringLiteral("#fbPrimary"), QStringLiteral("#fbSecondary"));
    return q;
}

std::set<FeedbackWorker*>& live_workers() {
    static std::set<FeedbackWorker*> set;
    return set;
}

}  // namespace

// ------------------------------------------------------------ review places

std::vector<Place> places_for(const std::string& review_address) {
    std::string address = trim(review_address);
    for (const char* legacy : review_ask::LEGACY_LISTING_URLS)
        if (address == legacy) address.clear();
    if (address.empty()) address = review_ask::default_listing_url();
    std::vector<Place> places = review_ask::default_review_places();
    for (const Place& p : places)
        if (p.second == address) return places;
    places.insert(places.begin(), Place{review_ask::host_label(address), address});
    return places;
}

// ------------------------------------------------------------ the worker

FeedbackWorker::FeedbackWorker(std::string base_url, json body)
    : base_url_(std::move(base_url)), body_(std::move(body)) {
    setObjectName(QStringLiteral("feedback-send"));
}

FeedbackWorker* FeedbackWorker::launch(std::string base_url, json body, QObject* context,
                                       std::function<void(const SendOutcome&)> on_done) {
    static const int registered = qRegisterMetaType<orvane::gui::feedback::SendOutcome>();
    (void)registered;
    auto* worker = new FeedbackWorker(std::move(base_url), std::move(body));
    if (context && on_done) connect(worker, &FeedbackWorker::done, context, std::move(on_done));
    live_workers().insert(worker);
    // `finished` reaches the GUI thread after `done`.
    connect(worker, &QThread::finished, worker, [worker] {
        live_workers().erase(worker);
        worker->deleteLater();
    });
    worker->start();
    return worker;
}

int FeedbackWorker::live() { return static_cast<int>(live_workers().size()); }

void FeedbackWorker::run() {
    SendOutcome outcome;
    try {
        const orvane::feedback::PostResult r = orvane::feedback::post_feedback(base_url_, body_);
        outcome.ok = r.ok;
        outcome.error = QString::fromStdString(r.error);
    } catch (const std::exception& e) {
        outcome.ok = false;
        outcome.error = QString::fromStdString(e.what());
    } catch (...) {
        outcome.ok = false;
        outcome.error = QStringLiteral("Unexpected error.");
    }
    emit done(outcome);
}

// ------------------------------------------------------------ the form

FeedbackDialog::FeedbackDialog(controls::UiPorts& ui, FeedbackSetup setup, QWidget* parent)
    : PanelDialog(L(TITLE), {.parent = parent, .card_width = CARD_WIDTH, .modal = true, .anchor_attr = L(ANCHOR)}),
      ui_(ui),
      setup_(std::move(setup)) {
    wiring::note("FeedbackSetup", setup_);
    setObjectName(QStringLiteral("feedbackDialog"));
    places_ = places_for(setup_.review_address);
    build();
    prefill(setup_.subject, setup_.kind);
}

FeedbackDialog::~FeedbackDialog() = default;

void FeedbackDialog::build() {
    add_card_qss(form_qss());
    QVBoxLayout* b = body();

    // 1-2. The stars: a rating sent at once through the popup under them.
    b->addWidget(label(U(rating::FORM_HEADING).toUpper(), "fbLabel", this));
    auto* star_row = new QHBoxLayout;
    star_row->setContentsMargins(0, 0, 0, 0);
    pill_ = new rating::StarPill(false, 18, this);
    star_row->addWidget(pill_);
    star_row->addStretch(1);
    b->addLayout(star_row);
    connect(pill_, &rating::StarPill::starClicked, this, &FeedbackDialog::on_star);

    // 3-4.
    b->addWidget(surfaces::divider(this));
    invite_ = label(U(INVITE), "fbBody", this, true);
    b->addWidget(invite_);

    // 5. The kind.
    kind_label_ = label(L(KIND_LABEL), "fbLabel", this);
    b->addWidget(kind_label_);
    kind_row_ = new QWidget(this);
    auto* kinds = new QHBoxLayout(kind_row_);
    kinds->setContentsMargins(0, 0, 0, 0);
    kinds->setSpacing(4);
    for (const auto& [key, text] : KINDS) {
        auto* radio = new QRadioButton(L(text), kind_row_);
        radio->setCursor(Qt::PointingHandCursor);
        radio->setProperty("kind", L(key));
        kinds->addWidget(radio);
        kinds_.emplace_back(L(key), radio);
    }
    kinds->addStretch(1);
    kinds_.back().second->setChecked(true);
    b->addWidget(kind_row_);

    // 6. The message.
    message_label_ = label(L(MESSAGE_LABEL), "fbLabel", this);
    b->addWidget(message_label_);
    message_ = new QPlainTextEdit(this);
    message_->setObjectName(QStringLiteral("fbMessage"));
    message_->setPlaceholderText(U(PLACEHOLDER));
    message_->setTabChangesFocus(true);
    message_->setMinimumHeight(104);
    message_->setMaximumHeight(150);
    b->addWidget(message_);

    // 7. The e-mail.
    email_label_ = label(L(EMAIL_LABEL), "fbLabel", this);
    b->addWidget(email_label_);
    email_ = new QLineEdit(this);
    email_->setObjectName(QStringLiteral("fbEmail"));
    email_->setPlaceholderText(L(EMAIL_PLACEHOLDER));
    b->addWidget(email_);

    // 8. The status line; the shimmer goes right under it while sending.
    status_ = label(QString(), "fbStatus", this, true);
    b->addWidget(status_);
    status_index_ = b->indexOf(status_);

    // 9. The thank-you, hidden until a send went through.
    thanks_title_ = label(L(THANKS_TITLE), "fbThanksTitle", this, true);
    thanks_title_->hide();
    b->addWidget(thanks_title_);
    thanks_body_ = label(L(THANKS_BODY), "fbBody", this, true);
    thanks_body_->hide();
    b->addWidget(thanks_body_);

    // 10. The review line.
    b->addWidget(label(L(REVIEW_LINE), "fbBody", this, true));

    // 11. The footer.
    review_ = button(L(REVIEW_BUTTON), "fbSecondary", this);
    review_->setToolTip(L(REVIEW_TIP));
    cancel_ = button(L(CANCEL), "fbSecondary", this);
    send_ = button(L(SEND), "fbPrimary", this);
    send_->setDefault(true);
    footer()->addWidget(review_);
    footer()->addStretch(1);
    footer()->addWidget(cancel_);
    footer()->addWidget(send_);
    connect(review_, &QPushButton::clicked, this, &FeedbackDialog::leave_a_review);
    connect(cancel_, &QPushButton::clicked, this, &QDialog::reject);
    connect(send_, &QPushButton::clicked, this, &FeedbackDialog::send);
}

void FeedbackDialog::prefill(const QString& subject, const QString& kind) {
    const QString key = kind.trimmed().toLower();
    for (const auto& [k, radio] : kinds_)
        if (k == key) radio->setChecked(true);
    const QString line = subject.trimmed();
    if (line.isEmpty()) return;
    message_->setPlainText(line + QStringLiteral("\n\n"));
    QTextCursor cursor = message_->textCursor();
    cursor.movePosition(QTextCursor::End);
    message_->setTextCursor(cursor);
}

QString FeedbackDialog::category() const {
    for (const auto& [k, radio] : kinds_)
        if (radio->isChecked()) return k;
    return L(orvane::feedback::DEFAULT_CATEGORY);
}

QRadioButton* FeedbackDialog::kind_button(const QString& key) const {
    for (const auto& [k, radio] : kinds_)
        if (k == key) return radio;
    return nullptr;
}

QString FeedbackDialog::status_text() const { return status_->text(); }

json FeedbackDialog::request_body() const {
    return orvane::feedback::build_body(category().toStdString(), message_->toPlainText().toStdString(),
                                        email_->text().toStdString(), setup_.account_id, setup_.app_version,
                                        orvane::feedback::os_name());
}

void FeedbackDialog::send() {
    if (sending_ || thanked_) return;
    if (message_->toPlainText().trimmed().isEmpty()) {
        status_->setText(L(NOTHING_IN_THE_BOX));
        message_->setFocus();
        return;
    }
    if (trim(setup_.base_url).empty()) {
        status_->setText(L(NO_BACKEND));
        return;
    }
    sending_ = true;
    send_->setEnabled(false);
    status_->setText(U(SENDING));
    if (!shimmer_) {
        shimmer_ = new theme::motion::LoadingShimmer(SHIMMER_W, SHIMMER_H, this);
        body()->insertWidget(body()->indexOf(status_) + 1, shimmer_, 0, Qt::AlignLeft);
    }
    FeedbackWorker::launch(setup_.base_url, request_body(), this,
                           [this](const SendOutcome& outcome) { on_outcome(outcome); });
}

void FeedbackDialog::on_outcome(const SendOutcome& outcome) {
    sending_ = false;
    if (shimmer_) {
        shimmer_->stop();
        body()->removeWidget(shimmer_);
        shimmer_->hide();
        shimmer_->deleteLater();
        shimmer_ = nullptr;
    }
    send_->setEnabled(true);
    if (outcome.ok) {
        status_->clear();
        show_thanks();
        return;
    }
    // What was typed stays where it is.
    status_->setText(friendly_error(outcome.error, QStringLiteral("send")) + QStringLiteral("  ") + L(STILL_HERE));
}

void FeedbackDialog::show_thanks() {
    thanked_ = true;
    for (QWidget* w : {static_cast<QWidget*>(invite_), static_cast<QWidget*>(kind_label_), kind_row_,
                       static_cast<QWidget*>(message_label_), static_cast<QWidget*>(message_),
                       static_cast<QWidget*>(email_label_), static_cast<QWidget*>(email_),
                       static_cast<QWidget*>(status_)})
        w->hide();
    thanks_title_->show();
    thanks_body_->show();
    set_panel_title(L(SENT_TITLE));
    send_->hide();
    send_->setDefault(false);
    cancel_->setText(L(CLOSE));
    cancel_->setDefault(true);
    cancel_->setFocus();
    fit();
    open_under(anchor());
}

void FeedbackDialog::on_star(int n) {
    pill_->set_rating(n);
    if (popup_ && popup_->form->submitted_ok()) {
        popup_->hide();
        popup_->deleteLater();
        popup_ = nullptr;
    }
    if (!popup_) {
        auto* popup = new rating::RatingPopup(ui_, setup_.rating_sender, false, this);
        popup->setAttribute(Qt::WA_DeleteOnClose, false);
        popup_ = popup;
        connect(popup->form, &rating::RatingForm::ratingChanged, pill_, &rating::StarPill::set_rating);
        connect(popup->form, &rating::RatingForm::rated, this, [this](int rating) {
            if (!setup_.on_rated) return;
            try {
                setup_.on_rated(rating);
            } catch (...) {
                log_caught("feedback form: rating taken");
            }
        });
    }
    popup_->open_for(pill_, n);
}

void FeedbackDialog::leave_a_review() {
    if (places_.empty()) {
        status_->setText(L(NO_LISTING));
        status_->show();
        return;
    }
    if (menu_) menu_->deleteLater();
    auto* menu = new QMenu(this);
    menu->setObjectName(QStringLiteral("fbReviewMenu"));
    surfaces::style_menu(menu);
    for (const Place& place : places_) {
        QAction* act = menu->addAction(QString::fromStdString(place.first).replace(QLatin1Char('&'), QStringLiteral("&&")));
        const std::string address = place.second;
        connect(act, &QAction::triggered, this, [this, address] {
            std::string why;
            if (!ui_.open_link(address, &why)) log::infof("feedback form: the listing did not open (%s)", why);
        });
    }
    menu_ = menu;
    menu->popup(review_->mapToGlobal(review_->rect().bottomLeft()));
}

void FeedbackDialog::fit() {
    QSize want = sizeHint();
    QScreen* screen = this->screen();
    if (!screen) screen = QGuiApplication::primaryScreen();
    if (screen) want.setHeight(std::min(want.height(), screen->availableGeometry().height()));
    resize(want);
}

void FeedbackDialog::setVisible(bool visible) {
    if (visible) fit();
    PanelDialog::setVisible(visible);
    if (visible && !thanked_) message_->setFocus();
}

}  // namespace orvane::gui::feedback
