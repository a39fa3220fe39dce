#include "gui/preferences/rating/rating_capsule.h"

#include <QApplication>
#include <QCheckBox>
#include <QEnterEvent>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPlainTextEdit>
#include <QScreen>
#include <QTimer>
#include <QToolTip>
#include <QVBoxLayout>
#include <algorithm>
#include <cmath>
#include <set>

#include "core/caught.h"
#include "core/handover.h"
#include "core/log.h"
#include "gui/toolkit/controls/ui_ports.h"
#include "gui/toolkit/surfaces/panel.h"
#include "gui/theme/palettes.h"
#include "gui/theme/tokens.h"

namespace orvane::gui::rating {

namespace {

constexpr double kPi = 3.14159265358979323846;

QColor amber(int alpha = 255) {
    QColor c(QString::fromLatin1(theme::BRAND_AMBER));
    c.setAlpha(alpha);
    return c;
}

QString star_tip(int n) { return n == 1 ? QStringLiteral("1 star") : QStringLiteral("%1 stars").arg(n); }

QString describe(int n) {
    return n > 0 ? QStringLiteral("%1 of 5 stars").arg(n) : QStringLiteral("No rating yet");
}

std::set<SendWorker*>& live_workers() {
    static std::set<SendWorker*> workers;
    return workers;
}

bool answer_ok(const json& a) {
    if (!a.is_object()) return false;
    auto it = a.find("ok");
    return it != a.end() && it->is_boolean() && it->get<bool>();
}

bool answer_flag(const json& a, const char* key) {
    if (!a.is_object()) return false;
    auto it = a.find(key);
    return it != a.end() && it->is_boolean() && it->get<bool>();
}

}  // namespace

json no_session_answer() { return json{{"ok", false}, {"signin", true}}; }

// ------------------------------------------------------------------ StarRow

StarRow::StarRow(int star_px, int gap, QWidget* parent)
    : QWidget(parent), star_(std::max(4, star_px)), gap_(std::max(0, gap)) {
    setFixedSize(sizeHint());
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::StrongFocus);
    setMouseTracking(true);
    setAccessibleName(QStringLiteral("Star rating"));
    setAccessibleDescription(describe(0));
}

QSize StarRow::sizeHint() const { return {COUNT * star_ + (COUNT - 1) * gap_, star_ + 2}; }

void StarRow::set_rating(int n) {
    rating_ = std::clamp(n, 0, COUNT);
    setAccessibleDescription(describe(rating_));
    update();
}

int StarRow::star_at(int x) const {
    if (x < 0) return 0;
    const int n = x / (star_ + gap_) + 1;
    return n >= 1 && n <= COUNT ? n : 0;
}

void StarRow::set_hover(int n) {
    hover_ = n;
    setToolTip(n > 0 ? star_tip(n) : QString());
    update();
    emit hovered(n);
}

void StarRow::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const int shown = hover_ > 0 ? hover_ : rating_;
    const QColor full = hover_ > 0 ? QColor(QString::fromLatin1(theme::BRAND_AMBER_HOVER)) : amber();
    const double outer = star_ / 2.0 - 0.6;
    const double inner = 0.46 * outer;
    const double cy = height() / 2.0;
    for (int i = 0; i < COUNT; ++i) {
        const double cx = i * (star_ + gap_) + star_ / 2.0;
        QPainterPath path;
        for (int k = 0; k < 10; ++k) {
            const double angle = (-90.0 + 36.0 * k) * kPi / 180.0;
            const double r = k % 2 == 0 ? outer : inner;
            const QPointF pt(cx + r * std::cos(angle), cy + r * std::sin(angle));
            if (k == 0) path.moveTo(pt);
            else path.lineTo(pt);
        }
        path.closeSubpath();
        const bool filled = i < shown;
        QPen pen(filled ? full : amber(150), 1.2);
        pen.setJoinStyle(Qt::RoundJoin);
        p.setPen(pen);
        p.setBrush(filled ? QBrush(full) : Qt::NoBrush);
        p.drawPath(path);
    }
}

void StarRow::mouseMoveEvent(QMouseEvent* event) {
    const int n = star_at(static_cast<int>(event->position().x()));
    if (n != hover_) set_hover(n);
    QWidget::mouseMoveEvent(event);
}

void StarRow::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton) {
        const int n = star_at(static_cast<int>(event->position().x()));
        if (n > 0) {
            emit clicked(n);
            return;
        }
    }
    QWidget::mouseReleaseEvent(event);
}

void StarRow::leaveEvent(QEvent* event) {
    set_hover(0);
    QWidget::leaveEvent(event);
}

void StarRow::keyPressEvent(QKeyEvent* event) {
    const int key = event->key();
    if (key == Qt::Key_Left || key == Qt::Key_Right) {
        const int base = hover_ > 0 ? hover_ : rating_;
        set_hover(std::clamp(base + (key == Qt::Key_Right ? 1 : -1), 1, COUNT));
        return;
    }
    if (key == Qt::Key_Return || key == Qt::Key_Enter || key == Qt::Key_Space) {
        const int n = hover_ > 0 ? hover_ : rating_;
        if (n > 0) emit clicked(n);
        return;
    }
    QWidget::keyPressEvent(event);
}

// ------------------------------------------------------------------ XButton

XButton::XButton(QWidget* parent) : QPushButton(parent) {
    setFixedSize(18, 18);
    setFlat(true);
    setCursor(Qt::PointingHandCursor);
    setToolTip(QString::fromUtf8(X_TIP));
    setAccessibleName(QStringLiteral("Hide the rating capsule"));
    setFocusPolicy(Qt::TabFocus);
    // Painted by hand: none of the application's button rules apply.
    theme::palettes::set_stylesheet(this, QStringLiteral("QPushButton { background: transparent; border: none; "
                                                         "padding: 0px; margin: 0px; min-height: 0px; min-width: 0px; }"));
}

void XButton::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QPointF c(width() / 2.0, height() / 2.0);
    QColor stroke = amber(217);
    if (hot_) {
        p.setPen(Qt::NoPen);
        p.setBrush(amber(56));
        p.drawEllipse(c, width() / 2.0, height() / 2.0);
        stroke = QColor(255, 233, 163);
    }
    QPen pen(stroke, 1.6);
    pen.setCapStyle(Qt::RoundCap);
    p.setPen(pen);
    const double d = 3.2;
    p.drawLine(QPointF(c.x() - d, c.y() - d), QPointF(c.x() + d, c.y() + d));
    p.drawLine(QPointF(c.x() - d, c.y() + d), QPointF(c.x() + d, c.y() - d));
}

void XButton::enterEvent(QEnterEvent* event) {
    hot_ = true;
    update();
    QPushButton::enterEvent(event);
}

void XButton::leaveEvent(QEvent* event) {
    hot_ = false;
    update();
    QPushButton::leaveEvent(event);
}

// ------------------------------------------------------------------ StarPill

StarPill::StarPill(bool show_x, int star_px, QWidget* parent) : QWidget(parent) {
    setFixedHeight(HEIGHT);
    setSizePolicy(QSizePolicy::Maximum, QSizePolicy::Fixed);
    setAttribute(Qt::WA_TranslucentBackground);
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(11, 0, show_x ? 6 : 11, 0);
    row->setSpacing(6);
    stars = new StarRow(star_px, 3, this);
    row->addWidget(stars, 0, Qt::AlignVCenter);
    connect(stars, &StarRow::clicked, this, &StarPill::starClicked);
    if (show_x) {
        x_btn = new XButton(this);
        row->addWidget(x_btn, 0, Qt::AlignVCenter);
        connect(x_btn, &QPushButton::clicked, this, &StarPill::xClicked);
    }
}

void StarPill::set_rating(int n) { stars->set_rating(n); }

void StarPill::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(amber(92), 1));
    p.setBrush(amber(36));
    const QRectF r = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    p.drawRoundedRect(r, r.height() / 2, r.height() / 2);
}

// ------------------------------------------------------------------ RatingCapsule

RatingCapsule::RatingCapsule(QWidget* parent) : StarPill(true, 16, parent) {
    setObjectName(QStringLiteral("ratingCapsule"));
    setAccessibleName(QString::fromUtf8(CAPSULE_NAME));
    setMinimumWidth(0);
    hide();
}

QSize RatingCapsule::minimumSizeHint() const { return {0, HEIGHT}; }

void RatingCapsule::show_as_wanted() { setVisible(wanted_ && !collapsed_); }

void RatingCapsule::set_wanted(bool on) {
    const bool changed = on != wanted_;
    wanted_ = on;
    if (changed) collapsed_ = false;
    show_as_wanted();
    if (changed && remeasure_) remeasure_();
}

void RatingCapsule::set_collapsed(bool on) {
    collapsed_ = on;
    show_as_wanted();
}

// ------------------------------------------------------------------ SendWorker

SendWorker::SendWorker(Sender sender, int rating, std::string note, bool publish)
    : sender_(std::move(sender)), rating_(rating), note_(std::move(note)), publish_(publish) {
    setObjectName(QStringLiteral("rating-send"));
}

SendWorker* SendWorker::launch(Sender sender, int rating, std::string note, bool publish, QObject* context,
                               std::function<void(const SendAnswer&)> on_done) {
    auto* worker = new SendWorker(std::move(sender), rating, std::move(note), publish);
    if (context && on_done) {
        worker->context_ = context;
        worker->on_done_ = std::move(on_done);
    }
    live_workers().insert(worker);
    connect(worker, &QThread::finished, worker, [worker] {
        live_workers().erase(worker);
        worker->deleteLater();
    });
    worker->start();
    return worker;
}

int SendWorker::live() { return static_cast<int>(live_workers().size()); }

void SendWorker::run() {
    SendAnswer answer;
    try {
        if (sender_) {
            if (auto a = sender_(rating_, note_, publish_)) answer.value = *a;
        } else {
            answer.value = no_session_answer();
        }
    } catch (...) {
        // A sender that throws is a failed send; its text may hold the words.
        log::info("review send failed: the sender raised");
        answer.value = nullptr;
    }
    if (!on_done_) return;
    queue_on(QCoreApplication::instance(), [context = context_, on_done = on_done_, answer] {
        if (context) on_done(answer);
    });
}

// ------------------------------------------------------------------ RatingForm

RatingForm::RatingForm(controls::UiPorts& ui, Sender sender, bool heading, int star_px, bool dry_run, QWidget* parent)
    : QWidget(parent), ui_(ui), sender_(std::move(sender)), dry_run_(dry_run) {
    setObjectName(QStringLiteral("ratingForm"));
    const QString muted = QString::fromLatin1(theme::TEXT_MUTED);
    auto* col = new QVBoxLayout(this);
    col->setContentsMargins(0, 0, 0, 0);
    col->setSpacing(8);

    heading_label = new QLabel(QString::fromUtf8(FORM_HEADING), this);
    theme::palettes::set_stylesheet(
        heading_label, QStringLiteral("font-size: 11px; font-weight: 700; letter-spacing: 0.4px; color: %1;").arg(muted));
    heading_label->setVisible(heading);
    col->addWidget(heading_label);

    auto* pill_row = new QHBoxLayout;
    pill = new StarPill(false, star_px, this);
    pill_row->addWidget(pill);
    pill_row->addStretch(1);
    col->addLayout(pill_row);
    connect(pill, &StarPill::starClicked, this, &RatingForm::choose);

    details = new QWidget(this);
    auto* d = new QVBoxLayout(details);
    d->setContentsMargins(0, 0, 0, 0);
    d->setSpacing(8);
    auto* note_label = new QLabel(QString::fromUtf8(NOTE_LABEL), details);
    theme::palettes::set_stylesheet(note_label, QStringLiteral("font-size: 12px; font-weight: 600; color: #F5F7FA;"));
    d->addWidget(note_label);
    note_box = new QPlainTextEdit(details);
    note_box->setObjectName(QStringLiteral("ratingNote"));
    note_box->setPlaceholderText(QString::fromUtf8(NOTE_PLACEHOLDER));
    note_box->setFixedHeight(76);
    note_box->setTabChangesFocus(true);
    theme::palettes::set_stylesheet(
        note_box, QStringLiteral("QPlainTextEdit { background: rgba(255,255,255,0.05); color: #F5F7FA; "
                                 "border: 1px solid rgba(255,255,255,0.14); border-radius: 8px; padding: 6px; "
                                 "font-size: 12px; }"
                                 "QPlainTextEdit:focus { border: 1px solid %1; }")
                      .arg(QString::fromLatin1(theme::BRAND_AMBER)));
    d->addWidget(note_box);
    share_box = new QCheckBox(QString::fromUtf8(SHARE_LABEL), details);
    share_box->setChecked(false);
    theme::palettes::set_stylesheet(share_box, QStringLiteral("font-size: 12px; color: #F5F7FA;"));
    d->addWidget(share_box);
    QString link_text = QString::fromUtf8(POLICY_LINK_TEXT).toHtmlEscaped();
    link_text.replace(QLatin1Char(' '), QStringLiteral("&nbsp;"));
    auto* hint = new QLabel(QStringLiteral("%1 <a href=\"%2\" style=\"color: %3; text-decoration: none;\">%4</a>")
                                .arg(QString::fromUtf8(SHARE_HINT).toHtmlEscaped(), QString::fromLatin1(POLICY_URL),
                                     QString::fromLatin1(theme::BRAND_AMBER), link_text),
                            details);
    hint->setObjectName(QStringLiteral("ratingHint"));
    hint->setTextFormat(Qt::RichText);
    hint->setWordWrap(true);
    hint->setOpenExternalLinks(false);
    theme::palettes::set_stylesheet(hint, QStringLiteral("font-size: 11px; color: %1;").arg(muted));
    connect(hint, &QLabel::linkActivated, this, [this](const QString& url) {
        std::string why;
        if (!ui_.open_link(url.toStdString(), &why)) log::infof("rating policy link: %s", why);
    });
    d->addWidget(hint);
    auto* bottom = new QHBoxLayout;
    bottom->setSpacing(10);
    status = new QLabel(details);
    status->setObjectName(QStringLiteral("ratingStatus"));
    status->setWordWrap(true);
    status->setTextFormat(Qt::PlainText);
    bottom->addWidget(status, 1, Qt::AlignTop);
    submit_btn = new QPushButton(QString::fromUtf8(SUBMIT_LABEL), details);
    submit_btn->setObjectName(QStringLiteral("ratingSubmit"));
    submit_btn->setMinimumWidth(84);
    submit_btn->setCursor(Qt::PointingHandCursor);
    theme::palettes::set_stylesheet(
        submit_btn,
        QStringLiteral("QPushButton { background: %1; color: %2; border: none; border-radius: 8px; padding: 6px 14px; "
                       "font-size: 12px; font-weight: 700; }"
                       "QPushButton:hover { background: %3; }"
                       "QPushButton:disabled { background: rgba(242,194,48,0.35); color: rgba(15,17,21,0.7); }")
            .arg(QString::fromLatin1(theme::BRAND_AMBER), QString::fromLatin1(theme::TEXT_ON_BRAND),
                 QString::fromLatin1(theme::BRAND_AMBER_HOVER)));
    bottom->addWidget(submit_btn, 0, Qt::AlignTop);
    d->addLayout(bottom);
    connect(submit_btn, &QPushButton::clicked, this, &RatingForm::submit);
    details->hide();
    col->addWidget(details);
    show_status(QString(), false);
}

bool RatingForm::is_expanded() const { return !details->isHidden(); }
QString RatingForm::note_text() const { return note_box->toPlainText(); }
QString RatingForm::status_text() const { return status->text(); }

void RatingForm::show_status(const QString& text, bool problem) {
    problem_ = problem && !text.isEmpty();
    status->setText(text);
    theme::palettes::set_stylesheet(status, QStringLiteral("font-size: 11px; color: %1;")
                                                .arg(QString::fromLatin1(problem_ ? theme::BRAND_AMBER
                                                                                  : theme::TEXT_MUTED)));
}

void RatingForm::set_rating(int n) {
    rating_ = std::clamp(n, 0, StarRow::COUNT);
    pill->set_rating(rating_);
}

void RatingForm::choose(int n) {
    if (n < 1 || n > StarRow::COUNT) return;
    set_rating(n);
    emit ratingChanged(n);
    if (details->isHidden()) {
        details->show();
        emit expanded();
    }
    if (!dry_run_) enqueue(Job{false, n, {}, false});
}

void RatingForm::submit() {
    if (rating_ < 1) return;
    submit_btn->setEnabled(false);
    show_status(QString::fromUtf8(SENDING), false);
    if (dry_run_) {
        on_answer(Job{true, rating_, {}, false}, json{{"ok", true}});
        return;
    }
    const std::string words = note_box->toPlainText().trimmed().toStdString();
    enqueue(Job{true, rating_, words, share_box->isChecked() && !words.empty()});
}

void RatingForm::enqueue(Job job) {
    if (!busy_) {
        start(job);
        return;
    }
    if (waiting_ && waiting_->submit && !job.submit) {
        // A waiting submit stays; it carries the newest stars instead, so
        // what reaches the server is what the form shows.
        waiting_->rating = job.rating;
        return;
    }
    waiting_ = std::move(job);
}

void RatingForm::start(const Job& job) {
    if (!sender_) {
        on_answer(job, no_session_answer());
        return;
    }
    busy_ = true;
    SendWorker::launch(sender_, job.rating, job.note, job.publish, this, [this, job](const SendAnswer& a) {
        busy_ = false;
        on_answer(job, a.value);
        if (!busy_ && waiting_) {
            Job next = std::move(*waiting_);
            waiting_.reset();
            start(next);
        }
    });
}

void RatingForm::on_answer(const Job& job, const json& answer) {
    const bool ok = answer_ok(answer);
    const bool signin = answer_flag(answer, "signin");
    if (!job.submit) {
        if (ok) {
            emit rated(rating_);
            if (status->text() == QString::fromUtf8(ERR_STAR)) show_status(QString(), false);
        } else if (!submitted_ok_ && submit_btn->isEnabled()) {
            show_status(QString::fromUtf8(signin ? ERR_SIGNIN : ERR_STAR), true);
        }
        return;
    }
    if (ok) {
        emit rated(rating_);
        submitted_ok_ = true;
        const char* thanks = answer_flag(answer, "note_held")        ? THANKS_HELD
                             : answer_flag(answer, "note_published") ? THANKS_PUBLISHED
                                                                     : THANKS;
        show_status(QString::fromUtf8(thanks), false);
        submit_btn->setEnabled(false);
        emit finished(true);
    } else {
        submit_btn->setEnabled(true);
        show_status(QString::fromUtf8(signin ? ERR_SIGNIN : ERR_SUBMIT), true);
        emit finished(false);
    }
}

// ------------------------------------------------------------------ RatingPopup

RatingPopup::RatingPopup(controls::UiPorts& ui, Sender sender, bool dry_run, QWidget* parent)
    : QWidget(parent, Qt::Popup | Qt::FramelessWindowHint | Qt::NoDropShadowWindowHint) {
    setObjectName(QStringLiteral("ratingPopup"));
    surfaces::PanelShellOptions o;
    o.card_width = WIDTH;
    o.pad = 16;
    const surfaces::PanelShell shell = surfaces::panel_shell(this, o);
    card_ = shell.card;
    shell.layout->setContentsMargins(16, 16, 16, 16);
    shell.layout->setSpacing(8);
    theme::palettes::set_stylesheet(card_, card_->styleSheet() +
                                               QStringLiteral("QFrame#%1 { border: 1px solid rgba(242,194,48,0.40); }")
                                                   .arg(QString::fromLatin1(surfaces::PANEL_OBJECT_NAME)));
    form = new RatingForm(ui, std::move(sender), false, 20, dry_run, card_);
    shell.layout->addWidget(form);
    close_timer_ = new QTimer(this);
    close_timer_->setSingleShot(true);
    connect(close_timer_, &QTimer::timeout, this, &QWidget::close);
    connect(form, &RatingForm::expanded, this, [this] {
        adjustSize();
        place();
    });
    connect(form, &RatingForm::finished, this, [this](bool ok) {
        if (!ok) return;
        const bool held = form->status_text() == QString::fromUtf8(THANKS_HELD);
        close_timer_->start(held ? HELD_CLOSE_MS : THANKS_CLOSE_MS);
    });
}

void RatingPopup::open_for(QWidget* anchor, int n) {
    anchor_ = anchor;
    if (!sealed_) {
        surfaces::seal_card_style(card_);
        sealed_ = true;
    }
    adjustSize();
    place();
    show();
    form->choose(n);
    adjustSize();
    place();
}

void RatingPopup::place() {
    QWidget* anchor = anchor_.data();
    if (!anchor) return;
    const QPoint at = anchor->mapToGlobal(QPoint(0, anchor->height()));
    int x = at.x() - surfaces::PANEL_SHADOW_PAD;
    int y = at.y() + 6 - surfaces::PANEL_SHADOW_PAD;
    QScreen* screen = anchor->screen() ? anchor->screen() : QGuiApplication::primaryScreen();
    if (screen) {
        const QRect area = screen->availableGeometry();
        x = std::clamp(x, area.left(), std::max(area.left(), area.right() - width() + 1));
        y = std::clamp(y, area.top(), std::max(area.top(), area.bottom() - height() + 1));
    }
    move(x, y);
}

void RatingPopup::hideEvent(QHideEvent* event) {
    QWidget::hideEvent(event);
    emit closed();
}

}  // namespace orvane::gui::rating
