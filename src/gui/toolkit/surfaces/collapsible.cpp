#include "gui/toolkit/surfaces/collapsible.h"

#include <QEasingCurve>
#include <QEvent>
#include <QLabel>
#include <QLayout>
#include <QParallelAnimationGroup>
#include <QPropertyAnimation>
#include <QToolButton>
#include <QVBoxLayout>
#include <algorithm>

#include "gui/toolkit/surfaces/plain_text.h"
#include "gui/theme/icons.h"
#include "gui/theme/palettes.h"

namespace orvane::gui::surfaces {

namespace {

constexpr int kUnlimited = QWIDGETSIZE_MAX;
constexpr int kDetailGap = 12;

}  // namespace

CollapsibleSection::CollapsibleSection(const QString& title, QWidget* parent, Options options)
    : QFrame(parent), open_(options.expanded), accent_(options.accent), duration_ms_(options.duration_ms) {
    setObjectName(QStringLiteral("collapsibleCard"));
    theme::palettes::set_stylesheet(
        this, QStringLiteral("QFrame#collapsibleCard { background: #1F242F; border-radius: 10px; }"));

    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(0);

    _header = new QToolButton(this);
    _header->setObjectName(QStringLiteral("collapsibleHeader"));
    // The title shows "&" as itself and makes no keyboard mnemonic.
    _header->setText(QStringLiteral("  ") + plain_button(title));
    _header->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    _header->setCheckable(true);
    _header->setChecked(open_);
    _header->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    _header->setCursor(Qt::PointingHandCursor);
    QFont f = _header->font();
    f.setLetterSpacing(QFont::AbsoluteSpacing, 0.3);
    _header->setFont(f);
    style_header();
    set_chevron();
    connect(_header, &QToolButton::clicked, this, [this](bool checked) {
        if (checked != open_) change_state(checked);
    });
    outer->addWidget(_header);

    body_ = new QFrame(this);
    body_->setObjectName(QStringLiteral("collapsibleBody"));
    body_layout_ = new QVBoxLayout(body_);
    body_layout_->setContentsMargins(16, 0, 16, 14);
    body_layout_->setSpacing(10);
    body_->setMaximumHeight(open_ ? kUnlimited : 0);
    outer->addWidget(body_);

    group_ = new QParallelAnimationGroup(this);
    max_anim_ = new QPropertyAnimation(body_, "maximumHeight", group_);
    min_anim_ = new QPropertyAnimation(body_, "minimumHeight", group_);
    for (auto* a : {max_anim_, min_anim_}) {
        a->setDuration(duration_ms_);
        a->setEasingCurve(QEasingCurve::OutCubic);
        group_->addAnimation(a);
    }
    connect(group_, &QParallelAnimationGroup::finished, this, &CollapsibleSection::on_animation_finished);
}

void CollapsibleSection::set_duration_ms(int ms) {
    duration_ms_ = std::max(0, ms);
    max_anim_->setDuration(duration_ms_);
    min_anim_->setDuration(duration_ms_);
}

void CollapsibleSection::style_header() {
    const int right = detail_ ? _PAD_X + detail_->width() + kDetailGap : _PAD_X;
    theme::palettes::set_stylesheet(
        _header, QStringLiteral("QToolButton#collapsibleHeader { background: transparent; border: none; "
                                "text-align: left; padding: 14px %1px 14px %2px; font-size: 13px; "
                                "font-weight: 600; color: %3; }"
                                "QToolButton#collapsibleHeader:hover { color: #FFFFFF; }")
                     .arg(right)
                     .arg(_PAD_X)
                     .arg(accent_));
}

void CollapsibleSection::set_chevron() {
    _header->setIcon(open_ ? theme::icons::icon_chevron_down(accent_) : theme::icons::icon_chevron_right(accent_));
}

void CollapsibleSection::setContentLayout(QLayout* layout) {
    auto* wrapper = new QWidget(body_);
    wrapper->setObjectName(QStringLiteral("collapsibleContent"));
    if (layout) wrapper->setLayout(layout);
    while (QLayoutItem* item = body_layout_->takeAt(0)) {
        if (QWidget* w = item->widget()) {
            w->hide();
            w->deleteLater();
        } else if (QLayout* l = item->layout()) {
            // A nested layout's widgets go with it.
            while (QLayoutItem* inner = l->takeAt(0)) {
                if (QWidget* iw = inner->widget()) {
                    iw->hide();
                    iw->deleteLater();
                }
                delete inner;
            }
            delete l;
            continue;
        }
        delete item;
    }
    body_layout_->addWidget(wrapper);
    wrapper_ = wrapper;
    if (open_) {
        wrapper->show();
        body_->setMaximumHeight(kUnlimited);
    } else {
        wrapper->hide();
        body_->setMinimumHeight(0);
        body_->setMaximumHeight(0);
    }
}

void CollapsibleSection::addWidget(QWidget* widget) { body_layout_->addWidget(widget); }

void CollapsibleSection::addLayout(QLayout* layout) { body_layout_->addLayout(layout); }

void CollapsibleSection::setExpanded(bool open) {
    if (open == open_) return;
    change_state(open);
}

int CollapsibleSection::target_height() const {
    QLayout* layout = body_->layout();
    if (!layout) return 0;
    layout->invalidate();
    if (wrapper_ && wrapper_->layout()) wrapper_->layout()->invalidate();
    const int width = body_->width() > 0 ? body_->width() : this->width();
    if (layout->hasHeightForWidth() && width > 0) return layout->heightForWidth(width);
    return layout->sizeHint().height() + 8;
}

void CollapsibleSection::change_state(bool open) {
    open_ = open;
    _header->setChecked(open);
    set_chevron();
    // Before measuring: a handler may fill the body on first opening.
    emit toggled(open);
    if (wrapper_) wrapper_->setVisible(open);
    const int start = body_->maximumHeight() >= kUnlimited ? body_->height() : body_->maximumHeight();
    const int target = open ? target_height() : 0;
    group_->stop();
    for (auto* a : {max_anim_, min_anim_}) {
        a->setStartValue(start);
        a->setEndValue(target);
    }
    group_->start();
}

void CollapsibleSection::on_animation_finished() {
    if (!open_) return;
    body_->setMaximumHeight(kUnlimited);
    // A section that grew inside open sections must not be clipped by the
    // heights those were animated to.
    for (QWidget* p = parentWidget(); p; p = p->parentWidget()) {
        if (auto* outer = qobject_cast<CollapsibleSection*>(p); outer && outer->is_expanded())
            outer->body()->setMaximumHeight(kUnlimited);
    }
}

void CollapsibleSection::refit() {
    if (!open_) return;
    group_->stop();
    body_->setMinimumHeight(0);
    body_->setMaximumHeight(kUnlimited);
    if (wrapper_) wrapper_->updateGeometry();
    if (body_->layout()) body_->layout()->invalidate();
    body_->updateGeometry();
    updateGeometry();
}

void CollapsibleSection::set_detail(const QString& text) {
    if (!detail_) {
        detail_ = new QLabel(_header);
        detail_->setObjectName(QStringLiteral("collapsibleDetail"));
        detail_->setTextFormat(Qt::PlainText);
        detail_->setAttribute(Qt::WA_TransparentForMouseEvents);
        theme::palettes::set_stylesheet(
            detail_, QStringLiteral("QLabel#collapsibleDetail { background: transparent; border: none; "
                                    "color: #7C8493; font-size: 12px; font-weight: 500; }"));
        _header->installEventFilter(this);
    }
    detail_->setText(text);
    detail_->adjustSize();
    style_header();
    place_detail();
    detail_->show();
}

QString CollapsibleSection::detail_text() const { return detail_ ? detail_->text() : QString(); }

void CollapsibleSection::place_detail() {
    if (!detail_) return;
    const int x = std::max(0, _header->width() - _PAD_X - detail_->width());
    const int y = std::max(0, (_header->height() - detail_->height()) / 2);
    detail_->move(x, y);
}

bool CollapsibleSection::eventFilter(QObject* watched, QEvent* event) {
    if (watched == _header && event->type() == QEvent::Resize) place_detail();
    return QFrame::eventFilter(watched, event);
}

}  // namespace orvane::gui::surfaces
