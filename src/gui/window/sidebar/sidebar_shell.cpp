#include "gui/window/sidebar/sidebar_shell.h"

#include <QCoreApplication>
#include <QEvent>
#include <QGraphicsOpacityEffect>
#include <QHBoxLayout>
#include <QPainter>
#include <QPropertyAnimation>
#include <QStackedWidget>
#include <algorithm>

#include "gui/window/sidebar/later_page.h"
#include "gui/window/sidebar/sidebar_nav.h"

namespace orvane::gui::sidebar {

// ------------------------------------------------------------------- cover

PageSlideCover::PageSlideCover(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("navPageSlideCover"));
    setAttribute(Qt::WA_OpaquePaintEvent);
    hide();
}

void PageSlideCover::start(QPixmap from, QPixmap to, QColor background) {
    from_ = std::move(from);
    to_ = std::move(to);
    background_ = background;
    progress_ = 0;
    update();
}

void PageSlideCover::set_progress(double p) {
    progress_ = std::clamp(p, 0.0, 1.0);
    update();
}

void PageSlideCover::drop() {
    from_ = QPixmap();
    to_ = QPixmap();
}

double PageSlideCover::mix(double p) {
    // One picture at a time: two pictures laid over each other double
    // every line that moved, so the page as it was shows until halfway and
    // the page as it will be from there on.
    return p >= 0.5 ? 1.0 : 0.0;
}

void PageSlideCover::paintEvent(QPaintEvent*) {
    QPainter p(this);
    const QPixmap& picture = !to_.isNull() && mix(progress_) >= 1.0 ? to_ : from_;
    if (picture.isNull()) {
        p.fillRect(rect(), background_);
        return;
    }
    // The background only where the picture leaves room.
    const QSizeF f = picture.deviceIndependentSize();
    if (f.width() < width()) p.fillRect(QRectF(f.width(), 0, width() - f.width(), height()), background_);
    if (f.height() < height())
        p.fillRect(QRectF(0, f.height(), std::min<qreal>(f.width(), width()), height() - f.height()), background_);
    p.drawPixmap(0, 0, picture);
}

// ------------------------------------------------------------------- shell

SidebarShell::SidebarShell(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("sidebarShell"));
    row_ = new QHBoxLayout(this);
    row_->setContentsMargins(0, 0, 0, 0);
    row_->setSpacing(0);
    nav_ = new SidebarNav(this);
    stack_ = new QStackedWidget(this);
    stack_->setObjectName(QStringLiteral("navStack"));
    stack_->setAutoFillBackground(false);
    row_->addWidget(nav_);
    row_->addWidget(stack_, 1);
    cover_ = new PageSlideCover(this);

    connect(nav_, &SidebarNav::itemActivated, this, [this](int idx) {
        if (idx == currentIndex()) nav_->setActiveIndex(idx);
        else swap_to(idx);
    });
    connect(nav_, &SidebarNav::helpRequested, this, &SidebarShell::helpRequested);
    connect(nav_, &SidebarNav::markAllReadRequested, this, &SidebarShell::markAllReadRequested);
    connect(nav_, &SidebarNav::tourRequested, this, &SidebarShell::tourRequested);
    connect(nav_, &SidebarNav::foldRequested, this, [this](bool on) {
        set_nav_folded(on, true);
        emit foldChanged(on);
    });
    connect(nav_, &SidebarNav::slideBegins, this, &SidebarShell::on_slide_begins);
    connect(nav_, &SidebarNav::slideStep, this, &SidebarShell::on_slide_step);
    connect(nav_, &SidebarNav::slideEnded, this, &SidebarShell::on_slide_ended);
}

int SidebarShell::addTab(QWidget* page, const QIcon& icon, const QString& label) {
    const int idx = nav_->add_entry(label, icon, page);
    stack_->addWidget(page);
    if (idx == 0) {
        // The first page shows at once; nothing has changed for anyone yet.
        if (LaterPage* later = later_page_in(page)) later->build();
        nav_->setActiveIndex(0);
        stack_->setCurrentIndex(0);
    }
    return idx;
}

int SidebarShell::count() const { return nav_->entry_count(); }
QString SidebarShell::tabText(int idx) const { return nav_->entry_label(idx); }
int SidebarShell::currentIndex() const { return stack_->currentIndex(); }
QWidget* SidebarShell::widget(int idx) const { return stack_->widget(idx); }

void SidebarShell::setCurrentIndex(int idx) {
    if (idx < 0 || idx >= count() || idx == currentIndex()) {
        nav_->setActiveIndex(idx);
        return;
    }
    swap_to(idx);
}

void SidebarShell::swap_to(int idx) {
    if (fade_) {
        // The page it was fading in keeps the opacity it reached until it
        // is next swapped in.
        fade_->stop();
        fade_ = nullptr;
    }
    nav_->setActiveIndex(idx);
    QWidget* page = stack_->widget(idx);
    if (!page) return;
    // A page that waits is built before it is shown, also while the window
    // is hidden, so whoever switched to it finds it there.
    if (LaterPage* later = later_page_in(page)) later->build();
    auto* fx = new QGraphicsOpacityEffect(page);
    fx->setOpacity(0.0);
    page->setGraphicsEffect(fx);
    stack_->setCurrentIndex(idx);
    // The fade runs whatever the reduce-motion setting says: it is short
    // and keeps a page from popping in half drawn.
    auto* anim = new QPropertyAnimation(fx, "opacity", fx);
    anim->setDuration(kPageFadeMs);
    anim->setStartValue(0.0);
    anim->setEndValue(1.0);
    anim->setEasingCurve(QEasingCurve::OutCubic);
    const QPointer<QWidget> held_page(page);
    const QPointer<QGraphicsOpacityEffect> held_fx(fx);
    connect(anim, &QPropertyAnimation::finished, this, [this, held_page, held_fx] {
        if (held_page && held_fx && held_page->graphicsEffect() == held_fx) held_page->setGraphicsEffect(nullptr);
        fade_ = nullptr;
    });
    fade_ = anim;
    anim->start(QAbstractAnimation::DeleteWhenStopped);
    emit currentChanged(idx);
}

void SidebarShell::set_tab_help(int idx, bool seen) { nav_->set_help(idx, seen); }
void SidebarShell::set_tab_beta(int idx) { nav_->set_tab_beta(idx); }
void SidebarShell::set_tab_help_seen(int idx, bool seen) { nav_->set_help_seen(idx, seen); }
bool SidebarShell::all_tab_help_seen() const { return nav_->all_help_seen(); }
void SidebarShell::set_mark_all_read_visible(bool visible) { nav_->set_mark_all_visible(visible); }
void SidebarShell::set_tour_link(const QString& text, bool visible) { nav_->set_tour_link(text, visible); }

bool SidebarShell::nav_is_compact() const { return nav_->is_compact(); }
bool SidebarShell::nav_is_folded() const { return nav_->is_user_folded(); }
bool SidebarShell::nav_is_sliding() const { return nav_->is_sliding(); }

void SidebarShell::reflow_nav() {
    const int w = width();
    if (w <= 0) return;
    nav_->set_folded(nav_->is_user_folded(), w < SidebarNav::compact_under(), false);
}

void SidebarShell::set_nav_folded(bool on, bool animate) {
    const int w = width();
    nav_->set_folded(on, w > 0 && w < SidebarNav::compact_under(), animate);
}

void SidebarShell::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    reflow_nav();
}

// ------------------------------------------------------------------ slide

QColor SidebarShell::window_colour() const { return window()->palette().color(QPalette::Window); }

QPixmap SidebarShell::picture(const QRect& area) {
    // The shell paints no background of its own: what the pages leave
    // transparent shows the window's colour, as it does live.
    const qreal dpr = devicePixelRatioF();
    QPixmap pm(area.size() * dpr);
    pm.setDevicePixelRatio(dpr);
    pm.fill(window_colour());
    if (area.width() > 0 && area.height() > 0) render(&pm, QPoint(), QRegion(area), QWidget::DrawChildren);
    return pm;
}

void SidebarShell::on_slide_begins(int from_w, int to_w) {
    const int w = width();
    const int h = height();
    if (!cover_->isHidden()) {
        // Turning back mid-slide: dissolve from what shows now back to the
        // page as it was before the first leg.
        const QPixmap now = cover_->grab();
        const QPixmap before_first = cover_->from_picture();
        cover_->start(now, before_first, cover_->background());
    } else {
        const QPixmap before = picture(QRect(from_w, 0, w - from_w, h));
        // The pages lay themselves out once, at their final width.
        nav_->setFixedWidth(to_w);
        row_->activate();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
        const QPixmap after = picture(QRect(to_w, 0, w - to_w, h));
        stack_->setUpdatesEnabled(false);
        row_->removeWidget(stack_);
        row_->addStretch(1);
        stack_->stackUnder(cover_);
        detached_ = true;
        nav_->setFixedWidth(from_w);
        row_->activate();
        cover_->start(before, after, window_colour());
    }
    cover_->setGeometry(from_w, 0, w - from_w, h);
    cover_->raise();
    cover_->show();
}

void SidebarShell::on_slide_step(double p) {
    const int x = nav_->width();
    cover_->setGeometry(x, 0, width() - x, height());
    cover_->set_progress(p);
}

void SidebarShell::on_slide_ended() {
    cover_->hide();
    cover_->drop();
    if (detached_) {
        for (int i = row_->count() - 1; i >= 0; --i) {
            QLayoutItem* item = row_->itemAt(i);
            if (item && item->spacerItem()) delete row_->takeAt(i);
        }
        row_->insertWidget(row_->indexOf(nav_) + 1, stack_, 1);
        stack_->raise();
        detached_ = false;
    }
    row_->activate();
    stack_->setUpdatesEnabled(true);
}

}  // namespace orvane::gui::sidebar
