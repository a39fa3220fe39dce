#include "gui/flashcards/learning/card_surface.h"

#include <QCloseEvent>
#include <QFrame>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLinearGradient>
#include <QPainter>
#include <QPushButton>
#include <QScreen>
#include <QScrollArea>
#include <QVBoxLayout>
#include <QVariantAnimation>
#include <algorithm>
#include <exception>
#include <limits>
#include <stdexcept>

#include "core/caught.h"
#include "gui/flashcards/card_audio/card_audio.h"
#include "gui/toolkit/controls/bubble_popup.h"
#include "gui/flashcards/learning/card_parts.h"
#include "gui/flashcards/learning/review_dialog.h"
#include "gui/nudges/takeover/screen_dim.h"
#include "gui/theme/badges.h"
#include "gui/theme/palettes.h"

namespace orvane::gui::learning {

namespace fit = overlay_fit;
using theme::palettes::set_stylesheet;

namespace {

QString resolved(LearningStore* store, const std::string& name) {
    if (!store || name.empty()) return {};
    try {
        return QString::fromStdString(store->resolve_audio(name));
    } catch (const std::exception&) {
        log_caught("card surface: clip path");
        return {};
    }
}

QHBoxLayout* centred(QWidget* w) {
    auto* row = new QHBoxLayout();
    row->setContentsMargins(0, 0, 0, 0);
    row->addStretch(1);
    row->addWidget(w);
    row->addStretch(1);
    return row;
}

}  // namespace

// ------------------------------------------------------------------ shared

CardSurface::CardSurface(LearningStore* store, LearningItem card, card_audio::Factory players, QWidget* parent)
    : QWidget(parent), store_(store), card_(std::move(card)), players_(std::move(players)) {
    if (!players_) throw std::invalid_argument("a card surface needs its clip players");
    front_clip_ = resolved(store_, card_.audio_front);
    back_clip_ = resolved(store_, card_.audio_back);
}

CardSurface::~CardSurface() = default;

void CardSurface::wire_buttons() {
    connect(show_answer_, &QPushButton::clicked, this, [this] { reveal(); });
    connect(again_, &QPushButton::clicked, this, [this] { grade(GRADE_AGAIN); });
    connect(good_, &QPushButton::clicked, this, [this] { grade(GRADE_GOOD); });
    connect(easy_, &QPushButton::clicked, this, [this] { grade(GRADE_EASY); });
    connect(later_, &QPushButton::clicked, this, [this] { dismiss(); });
}

void CardSurface::reveal() {
    if (closing_) return;
    revealed_ = true;
    divider_->setVisible(true);
    back_->setVisible(true);
    show_answer_->setVisible(false);
    grade_row_->setVisible(true);
    if (back_play_) {
        back_play_->setVisible(true);
        play_audio(back_clip_);
    }
}

void CardSurface::grade(int quality) {
    if (closing_ || !revealed_) return;
    if (store_) {
        try {
            store_->grade(card_.id, quality);
        } catch (const std::exception&) {
            log_caught("card surface: grade");
        }
    }
    emit reviewed();
    close_surface();
}

void CardSurface::dismiss() { close_surface(); }

void CardSurface::play_audio(const QString& path) {
    if (path.isEmpty()) return;
    try {
        if (!player_) player_ = players_();
        if (player_) player_->play(path);
    } catch (const std::exception&) {
        log_caught("card surface: play");
    }
}

void CardSurface::emit_closed_once() {
    if (closed_emitted_) return;
    closed_emitted_ = true;
    emit closed();
}

void CardSurface::close_surface() {
    if (closing_) return;
    closing_ = true;
    emit_closed_once();
    hide();
    close();
    deleteLater();
}

void CardSurface::closeEvent(QCloseEvent* event) {
    emit_closed_once();
    QWidget::closeEvent(event);
    // A close from outside (the window manager) ends the surface too.
    if (!closing_) {
        closing_ = true;
        deleteLater();
    }
}

// ------------------------------------------------------------------ corner

QString corner_name(const QString& corner) {
    const QString c = corner.trimmed().toLower();
    for (const char* known : {"top_left", "bottom_right", "bottom_left"})
        if (c == QLatin1String(known)) return c;
    return QStringLiteral("top_right");
}

QPoint corner_position(const QRect& area, const QSize& size, const QString& corner) {
    const QString c = corner_name(corner);
    const bool left = c.endsWith(QLatin1String("left"));
    const bool top = c.startsWith(QLatin1String("top"));
    int x = left ? area.left() + POPUP_MARGIN : area.right() + 1 - size.width() - POPUP_MARGIN;
    int y = top ? area.top() + POPUP_MARGIN : area.bottom() + 1 - size.height() - POPUP_MARGIN;
    x = std::max(x, area.left() + POPUP_MARGIN);
    y = std::max(y, area.top() + POPUP_MARGIN);
    return {x, y};
}

LearningPopup::LearningPopup(LearningStore* store, LearningItem card, card_audio::Factory players,
                             const QString& corner, QWidget* parent)
    : CardSurface(store, std::move(card), std::move(players), parent), corner_(corner_name(corner)) {
    setWindowFlags(Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint | Qt::Tool | Qt::NoDropShadowWindowHint |
                   Qt::WindowDoesNotAcceptFocus);
    setAttribute(Qt::WA_TranslucentBackground);
    setAttribute(Qt::WA_ShowWithoutActivating);
    setFocusPolicy(Qt::NoFocus);
    setFixedWidth(POPUP_WIDTH);

    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(0);
    const bool top = corner_.startsWith(QLatin1String("top"));
    frame_ = new QFrame(this);
    frame_->setObjectName(QStringLiteral("learningPopupCard"));
    set_stylesheet(frame_, QStringLiteral("QFrame#learningPopupCard { background: %1; "
                                          "border: 1px solid rgba(24, 200, 200, 0.35); border-radius: 12px; }")
                               .arg(QLatin1String(CARD_FILL)));
    if (!top) outer->addStretch(1);
    outer->addWidget(frame_);
    if (top) outer->addStretch(1);

    auto* col = new QVBoxLayout(frame_);
    col->setContentsMargins(16, 14, 16, 14);
    col->setSpacing(10);

    auto* head = new QHBoxLayout();
    head->setContentsMargins(0, 0, 22, 0);  // room for the close button
    head->setSpacing(8);
    head->addWidget(card_label(QString::fromLatin1(POPUP_KICKER), 10, 700, QStringLiteral("#18C8C8"), frame_,
                               QStringLiteral(" letter-spacing: 2px;")));
    const QString deck = QString::fromStdString(deck_label(card_.deck));
    if (!deck.isEmpty()) {
        QLabel* d = card_label(deck, 11, 400, QStringLiteral("#ACB4C2"), frame_);
        d->setObjectName(QStringLiteral("learningDeck"));
        head->addWidget(d);
    }
    if (theme::badges::is_beta(QString::fromLatin1(AMBIENT_FEATURE)))
        head->addWidget(theme::badges::beta_pill(QStringLiteral("BETA"), true, frame_));
    head->addStretch(1);
    later_ = quiet_link(QString::fromLatin1(LATER_LABEL), frame_);
    head->addWidget(later_);
    col->addLayout(head);

    if (!front_clip_.isEmpty()) {
        front_play_ = play_button(72, [this] { play_audio(front_clip_); }, frame_);
        col->addLayout(centred(front_play_));
    }
    front_ = card_label(front_text(card_, !front_clip_.isEmpty(), false), 23, 700, QStringLiteral("#F5F7FA"), frame_);
    front_->setWordWrap(true);
    front_->setAlignment(Qt::AlignCenter);
    col->addWidget(front_);
    divider_ = card_divider(frame_);
    col->addWidget(divider_);
    back_ = card_label(back_text(card_), 19, 400, QStringLiteral("#CFD6E0"), frame_);
    back_->setWordWrap(true);
    back_->setAlignment(Qt::AlignCenter);
    col->addWidget(back_);
    if (!back_clip_.isEmpty()) {
        back_play_ = play_button(36, [this] { play_audio(back_clip_); }, frame_);
        col->addLayout(centred(back_play_));
    }
    show_answer_ = filled_button(QStringLiteral("Show answer"), QStringLiteral("#18C8C8"), 36, frame_);
    col->addWidget(show_answer_);
    grade_row_ = new QWidget(frame_);
    auto* row = new QHBoxLayout(grade_row_);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(8);
    again_ = grade_button(QStringLiteral("Again"), GRADE_AGAIN_COLOUR, 34, grade_row_);
    good_ = grade_button(QStringLiteral("Good"), GRADE_GOOD_COLOUR, 34, grade_row_);
    easy_ = grade_button(QStringLiteral("Easy"), GRADE_EASY_COLOUR, 34, grade_row_);
    for (QPushButton* b : {again_, good_, easy_}) row->addWidget(b, 1);
    col->addWidget(grade_row_);

    divider_->setVisible(false);
    back_->setVisible(false);
    if (back_play_) back_play_->setVisible(false);
    grade_row_->setVisible(false);

    controls::CornerCloseOptions close;
    close.target = frame_;
    close.on_close = [this] { close_surface(); };
    close.inset = 8;
    close.size = 20;
    close_ = controls::add_corner_close(this, close);
    wire_buttons();
}

void LearningPopup::lock_final_size() {
    const int width = this->width() > 0 ? this->width() : POPUP_WIDTH;
    const auto measure = [&] {
        layout()->invalidate();
        layout()->activate();
        return layout()->hasHeightForWidth() ? layout()->totalHeightForWidth(width) : layout()->totalSizeHint().height();
    };
    // Once as the answer shows, once as the question does: the window never
    // changes size on the reveal (a shown frameless translucent window
    // resized on some systems draws and takes clicks out of step).
    divider_->setVisible(true);
    back_->setVisible(true);
    if (back_play_) back_play_->setVisible(true);
    grade_row_->setVisible(true);
    show_answer_->setVisible(false);
    const int answered = measure();
    divider_->setVisible(false);
    back_->setVisible(false);
    if (back_play_) back_play_->setVisible(false);
    grade_row_->setVisible(false);
    show_answer_->setVisible(true);
    const int asked = measure();
    int cap = std::numeric_limits<int>::max();
    if (QScreen* primary = QGuiApplication::primaryScreen())
        cap = std::max(1, primary->availableGeometry().height() - POPUP_SCREEN_SLACK);
    setFixedHeight(std::min(std::max(answered, asked), cap));
}

void LearningPopup::reposition() {
    QScreen* primary = QGuiApplication::primaryScreen();
    if (!primary) return;
    move(corner_position(primary->availableGeometry(), size(), corner_));
}

void LearningPopup::show_in_corner() {
    try {
        lock_final_size();
        reposition();
    } catch (const std::exception&) {
        log_caught("corner card: size and place");
    }
    show();
    raise();
    controls::pop_in(this, 8, 120);
}

// ------------------------------------------------------------- full screen

void paint_learning_backdrop(QPainter& p, const QRect& r, const QColor& accent) {
    p.setRenderHint(QPainter::Antialiasing);
    const QColor edge(8, 12, 16, 200);
    const QColor mid(static_cast<int>(10 + accent.red() * 0.1), static_cast<int>(14 + accent.green() * 0.1),
                     static_cast<int>(18 + accent.blue() * 0.1), 188);
    QLinearGradient g(r.topLeft(), r.bottomLeft());
    g.setColorAt(0.0, edge);
    g.setColorAt(0.5, mid);
    g.setColorAt(1.0, edge);
    p.fillRect(r, g);
}

LearningOverlay::LearningOverlay(LearningStore* store, LearningItem card, card_audio::Factory players,
                                 QWidget* parent)
    : CardSurface(store, std::move(card), std::move(players), parent) {
    accent_ = QColor(theme::palettes::current_accent());
    if (!accent_.isValid()) accent_ = QColor(QString::fromLatin1(DEFAULT_ACCENT));
    const QString accent = accent_.name();

    setWindowFlags(Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint | Qt::Tool | Qt::NoDropShadowWindowHint);
    setAttribute(Qt::WA_TranslucentBackground);
    setFocusPolicy(Qt::StrongFocus);

    const QColor backdrop_accent = accent_;
    takeover_ = new takeover::Takeover(
        this, [backdrop_accent](QPainter& p, const QRect& r) { paint_learning_backdrop(p, r, backdrop_accent); },
        QStringLiteral("learning card"));
    budget_ = takeover_->budget();
    const bool compact = budget_.compact;

    outer_ = new QVBoxLayout(this);
    outer_->setContentsMargins(0, 0, 0, 0);
    outer_->addStretch(1);
    auto* middle = new QHBoxLayout();
    middle->addStretch(1);
    frame_ = new QFrame;
    frame_->setObjectName(QStringLiteral("learningOverlayCard"));
    frame_->setFixedWidth(OVERLAY_CARD_WIDTH);
    frame_->setMaximumHeight(budget_.max_card_h);
    set_stylesheet(frame_, QStringLiteral("QFrame#learningOverlayCard { background: %1; border: 1px solid %2; "
                                          "border-radius: 16px; }")
                               .arg(QLatin1String(CARD_FILL), accent));
    middle->addWidget(frame_);
    middle->addStretch(1);
    outer_->addLayout(middle);
    outer_->addStretch(1);

    card_col_ = new QVBoxLayout(frame_);
    if (compact) {
        card_col_->setContentsMargins(22, 18, 22, 18);
        card_col_->setSpacing(10);
    } else {
        card_col_->setContentsMargins(28, 24, 28, 24);
        card_col_->setSpacing(14);
    }

    auto* head = new QHBoxLayout();
    head->setContentsMargins(0, 0, 28, 0);  // room for the close button
    head->addWidget(card_label(QString::fromLatin1(OVERLAY_KICKER), 12, 800, accent, frame_,
                               QStringLiteral(" letter-spacing: 2px;")));
    head->addStretch(1);
    const QString deck = QString::fromStdString(deck_label(card_.deck));
    if (!deck.isEmpty()) {
        QLabel* d = card_label(deck, 12, 400, QStringLiteral("#ACB4C2"), frame_);
        d->setObjectName(QStringLiteral("learningDeck"));
        head->addWidget(d);
    }
    card_col_->addLayout(head);

    body_ = new QWidget;
    body_->setObjectName(QStringLiteral("learningOverlayBody"));
    set_stylesheet(body_, QStringLiteral("background: transparent;"));
    auto* bl = new QVBoxLayout(body_);
    bl->setContentsMargins(0, 0, 0, 0);
    bl->setSpacing(card_col_->spacing());
    if (!front_clip_.isEmpty()) {
        front_play_ = play_button(compact ? 76 : 104, [this] { play_audio(front_clip_); }, body_);
        bl->addLayout(centred(front_play_));
    }
    const QString front = front_text(card_, !front_clip_.isEmpty(), true);
    front_ = card_label(front, front_pixel_size(front, compact), 800, QStringLiteral("#F5F7FA"), body_,
                        QStringLiteral(" padding: 16px 0px;"));
    front_->setWordWrap(true);
    front_->setAlignment(Qt::AlignCenter);
    bl->addWidget(front_);
    divider_ = card_divider(body_);
    bl->addWidget(divider_);
    back_ = card_label(back_text(card_), compact ? 19 : 22, 600, QStringLiteral("#CFD6E0"), body_);
    back_->setWordWrap(true);
    back_->setAlignment(Qt::AlignCenter);
    bl->addWidget(back_);
    if (!back_clip_.isEmpty()) {
        back_play_ = play_button(44, [this] { play_audio(back_clip_); }, body_);
        bl->addLayout(centred(back_play_));
    }
    scroll_ = fit::make_scroll(frame_);
    scroll_->setWidget(body_);
    card_col_->addWidget(scroll_);

    const int button_h = compact ? 38 : 46;
    show_answer_ = filled_button(QString::fromLatin1(OVERLAY_SHOW_ANSWER), accent, button_h, frame_);
    card_col_->addWidget(show_answer_);
    grade_row_ = new QWidget(frame_);
    auto* row = new QHBoxLayout(grade_row_);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(10);
    again_ = grade_button(QStringLiteral("1  Again"), GRADE_AGAIN_COLOUR, button_h, grade_row_);
    good_ = grade_button(QStringLiteral("2  Good"), GRADE_GOOD_COLOUR, button_h, grade_row_);
    easy_ = grade_button(QStringLiteral("3  Easy"), GRADE_EASY_COLOUR, button_h, grade_row_);
    for (QPushButton* b : {again_, good_, easy_}) row->addWidget(b, 1);
    card_col_->addWidget(grade_row_);
    auto* foot = new QHBoxLayout();
    foot->addStretch(1);
    later_ = quiet_link(QString::fromLatin1(LATER_LABEL), frame_);
    foot->addWidget(later_);
    card_col_->addLayout(foot);

    divider_->setVisible(false);
    back_->setVisible(false);
    if (back_play_) back_play_->setVisible(false);
    grade_row_->setVisible(false);

    controls::CornerCloseOptions close;
    close.target = frame_;
    close.on_close = [this] { close_surface(); };
    close.inset = 10;
    close.size = 24;
    close_ = controls::add_corner_close(this, close);
    close_->setToolTip(QString::fromLatin1(OVERLAY_CLOSE_TIP));
    wire_buttons();

    fit::relax({outer_, card_col_, bl});
    const QMargins m = card_col_->contentsMargins();
    inner_width_ = OVERLAY_CARD_WIDTH - m.left() - m.right();
    try {
        fit_body();
    } catch (const std::exception&) {
        log_caught("learning card: fit body");
    }
    takeover::Takeover::Watch w;
    w.settle_ms = OVERLAY_SETTLE_MS;
    w.closing = [this] { return closing(); };
    takeover_->watch(frame_, outer_, [this](const takeover::PlacementFacts&) { card_lost(); }, w);
    takeover_->confine(outer_);
}

LearningOverlay::~LearningOverlay() = default;

int LearningOverlay::fit_body() {
    const QMargins m = card_col_->contentsMargins();
    QWidget* bottom = revealed_ ? grade_row_ : static_cast<QWidget*>(show_answer_);
    const int chrome = m.top() + m.bottom() + card_col_->spacing() * (card_col_->count() - 1) + 24 +
                       bottom->sizeHint().height() + 22;
    return fit::fit_scroll(scroll_, body_, inner_width_, chrome, budget_);
}

void LearningOverlay::reveal() {
    if (closing()) return;
    CardSurface::reveal();
    try {
        fit_body();
    } catch (const std::exception&) {
        log_caught("learning card: refit");
    }
}

void LearningOverlay::card_lost() { close_surface(); }

void LearningOverlay::show_overlay() {
    show();
    raise();
    activateWindow();
    setFocus(Qt::ActiveWindowFocusReason);
    entrance_ = takeover_->fade_in(OVERLAY_FADE_MS, "learning card: entrance");
}

void LearningOverlay::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    takeover_->confine(outer_);
    takeover_->shown();
}

void LearningOverlay::hideEvent(QHideEvent* event) {
    QWidget::hideEvent(event);
    takeover_->hidden();
}

void LearningOverlay::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    if (takeover_) takeover_->confine(outer_);
}

void LearningOverlay::closeEvent(QCloseEvent* event) {
    takeover_->hidden();
    CardSurface::closeEvent(event);
}

void LearningOverlay::keyPressEvent(QKeyEvent* event) {
    const int key = event->key();
    if (key == Qt::Key_Escape) {
        dismiss();
        return;
    }
    if (key == Qt::Key_P) {
        const QString& clip = revealed_ ? back_clip_ : front_clip_;
        if (!clip.isEmpty()) {
            play_audio(clip);
            return;
        }
    } else if (!revealed_) {
        if (key == Qt::Key_Space || key == Qt::Key_Return || key == Qt::Key_Enter) {
            reveal();
            return;
        }
    } else {
        switch (key) {
            case Qt::Key_Return:
            case Qt::Key_Enter:
            case Qt::Key_2: grade(GRADE_GOOD); return;
            case Qt::Key_1: grade(GRADE_AGAIN); return;
            case Qt::Key_3: grade(GRADE_EASY); return;
            default: break;
        }
    }
    QWidget::keyPressEvent(event);
}

void LearningOverlay::paintEvent(QPaintEvent*) {
    QPainter p(this);
    paint_learning_backdrop(p, rect(), accent_);
}

CardSurface* make_card_surface(LearningStore* store, const LearningItem& card, const QString& style,
                               const QString& corner, const card_audio::Factory& players) {
    if (style == QLatin1String("corner")) return new LearningPopup(store, card, players, corner);
    return new LearningOverlay(store, card, players);
}

}  // namespace orvane::gui::learning
