#include "gui/toolkit/controls/header_chrome.h"

#include <QBoxLayout>
#include <QEvent>
#include <QFontMetrics>
#include <QLayout>
#include <QSpacerItem>
#include <QTimer>
#include <algorithm>

#include "gui/theme/icons.h"

namespace orvane::gui::controls {

namespace {

bool has_letter_or_digit(const QString& s) {
    for (char32_t c : s.toUcs4())
        if (QChar::isLetterOrNumber(c)) return true;
    return false;
}

// Everything from a "<" to its matching ">" dropped, nested tags counted.
QString strip_tags(const QString& s) {
    QString out;
    int depth = 0;
    for (QChar c : s) {
        if (c == QLatin1Char('<')) {
            ++depth;
        } else if (c == QLatin1Char('>') && depth > 0) {
            --depth;
        } else if (depth == 0) {
            out.append(c);
        }
    }
    return out;
}

// The width collapsing removes from an expanded control's text.
int collapse_share(const CollapseState& s, const QFontMetrics& fm) {
    if (s.has_icon) return fm.horizontalAdvance(s.shown_text());
    return std::max(0, fm.horizontalAdvance(s.shown_text()) - fm.horizontalAdvance(s.glyph));
}

}  // namespace

std::pair<QString, QString> split_glyph(const QString& text) {
    const QString t = text.trimmed();
    if (t.isEmpty()) return {};
    int i = 0;
    while (i < t.size() && !t.at(i).isSpace()) ++i;
    if (i < t.size()) {
        const QString first = t.left(i);
        const QString rest = t.mid(i).trimmed();
        if (first.toUcs4().size() <= 4 && !has_letter_or_digit(first)) return {first, rest};
    }
    return {QString(), t};
}

void add_gap(QBoxLayout* layout, int px) {
    if (layout) layout->addSpacerItem(new QSpacerItem(px, 0, QSizePolicy::Maximum, QSizePolicy::Minimum));
}

void CollapseState::set_text(const QString& text) {
    auto [g, w] = split_glyph(text);
    glyph = g;
    word = w;
}

QString CollapseState::shown_text() const {
    if (has_icon) return collapsed || word.isEmpty() ? QString() : QStringLiteral(" ") + word;
    if (collapsed && !glyph.isEmpty()) return glyph;
    if (!glyph.isEmpty()) return word.isEmpty() ? glyph : glyph + QStringLiteral("  ") + word;
    return word;
}

QString CollapseState::tooltip() const {
    if (!collapsed) return base_tooltip;
    if (word.isEmpty() || strip_tags(base_tooltip).contains(word, Qt::CaseInsensitive)) return base_tooltip;
    if (base_tooltip.isEmpty()) return word;
    if (base_tooltip.contains(QLatin1Char('<')))
        return QStringLiteral("<b>%1</b><br>%2").arg(word.toHtmlEscaped(), base_tooltip);
    return word + QLatin1Char('\n') + base_tooltip;
}

QString CollapseState::accessible_name() const {
    if (!collapsed || word.isEmpty()) return base_accessible_name;
    if (base_accessible_name.isEmpty()) return word;
    if (base_accessible_name.contains(word, Qt::CaseInsensitive)) return base_accessible_name;
    return word + QStringLiteral(", ") + base_accessible_name;
}

// ------------------------------------------------------- pill and status

template <class Widget>
void CollapsibleText<Widget>::repaint_texts() {
    Widget::setText(state_.shown_text());
    Widget::setToolTip(state_.tooltip());
    Widget::setAccessibleName(state_.accessible_name());
}

template <class Widget>
void CollapsibleText<Widget>::setText(const QString& text) {
    // The same words again (a status set on every refresh) change nothing
    // and ask the header for nothing.
    const auto [glyph, word] = split_glyph(text);
    if (glyph == state_.glyph && word == state_.word && Widget::text() == state_.shown_text()) return;
    state_.set_text(text);
    repaint_texts();
    if (on_relabel_) on_relabel_();
}

template <class Widget>
void CollapsibleText<Widget>::setToolTip(const QString& tip) {
    state_.base_tooltip = tip;
    Widget::setToolTip(state_.tooltip());
}

template <class Widget>
void CollapsibleText<Widget>::setAccessibleName(const QString& name) {
    state_.base_accessible_name = name;
    Widget::setAccessibleName(state_.accessible_name());
}

template <class Widget>
void CollapsibleText<Widget>::set_collapsed(bool on) {
    const bool want = on && state_.can_collapse();
    if (want == state_.collapsed) return;
    state_.collapsed = want;
    repaint_texts();
    this->updateGeometry();
}

template <class Widget>
QSize CollapsibleText<Widget>::minimumSizeHint() const {
    QSize size = Widget::minimumSizeHint();
    if (!state_.collapsed && state_.can_collapse())
        size.setWidth(std::max(1, size.width() - collapse_share(state_, this->fontMetrics())));
    return size;
}

template class CollapsibleText<QPushButton>;
template class CollapsibleText<QLabel>;

CollapsiblePill::CollapsiblePill(const QString& text, QWidget* parent, const QIcon& icon)
    : CollapsibleText<QPushButton>(parent) {
    if (!icon.isNull()) set_glyph_icon(icon);
    setSizePolicy(QSizePolicy::Preferred, sizePolicy().verticalPolicy());
    built_ = true;
    setText(text);
}

void CollapsiblePill::set_glyph_icon(const QIcon& icon) {
    state_.icon = icon;
    state_.has_icon = !icon.isNull();
    setIcon(icon);
    setIconSize(QSize(theme::icons::HEADER_ICON_SIZE, theme::icons::HEADER_ICON_SIZE));
    if (built_) {
        repaint_texts();
        updateGeometry();
    }
}

CollapsibleStatus::CollapsibleStatus(const QString& text, QWidget* parent) : CollapsibleText<QLabel>(parent) {
    setSizePolicy(QSizePolicy::Preferred, sizePolicy().verticalPolicy());
    setText(text);
}

// ---------------------------------------------------------------- chrome

HeaderChrome::HeaderChrome(QWidget* header, QLayout* layout, QObject* parent)
    : QObject(parent), header_(header), layout_(layout) {
    if (header) header->installEventFilter(this);
}

bool HeaderChrome::eventFilter(QObject* watched, QEvent* event) {
    if (watched == header_ && (event->type() == QEvent::Resize || event->type() == QEvent::Show)) schedule();
    return false;
}

void HeaderChrome::add(QWidget* control) {
    if (!control) return;
    controls_.emplace_back(control);
    if (auto* c = dynamic_cast<Collapsible*>(control); c && c->takes_relabel_hook()) {
        QPointer<HeaderChrome> self(this);
        c->set_relabel_hook([self] {
            if (!self) return;
            self->relabeled_ = true;
            self->schedule();
        });
    }
    schedule();
}

std::vector<QWidget*> HeaderChrome::controls() const {
    std::vector<QWidget*> out;
    for (const auto& c : controls_) out.push_back(c.data());
    return out;
}

void HeaderChrome::schedule() {
    if (busy_ || pending_) return;
    pending_ = true;
    QTimer::singleShot(0, this, [this] {
        pending_ = false;
        if (!relabeled_ && shape() == settled_) return;
        reflow();
    });
}

HeaderChrome::Shape HeaderChrome::shape() const {
    Shape s;
    if (!header_ || !layout_) return s;
    s.width = header_->width();
    s.needed = layout_->sizeHint().width();
    s.collapsed.reserve(controls_.size());
    for (const auto& w : controls_) {
        auto* c = dynamic_cast<Collapsible*>(w.data());
        s.collapsed.push_back(c && c->is_collapsed());
    }
    return s;
}

void HeaderChrome::set_collapsed_at(int i, bool on) {
    auto* c = dynamic_cast<Collapsible*>(controls_[static_cast<std::size_t>(i)].data());
    if (!c) return;  // no way to collapse: passed over
    try {
        c->set_collapsed(on);
    } catch (...) {
    }
}

void HeaderChrome::collapse_first(int k) {
    for (int i = 0; i < static_cast<int>(controls_.size()); ++i) set_collapsed_at(i, i < k);
}

int HeaderChrome::width_needed() const {
    if (!layout_) return 0;
    layout_->invalidate();
    return layout_->sizeHint().width();
}

void HeaderChrome::reflow() {
    if (!header_ || header_->width() <= 0 || busy_) return;
    busy_ = true;
    ++reflows_;
    const int n = static_cast<int>(controls_.size());
    const int room = header_->width();
    // Where the row stands: the first k collapsed, k just past the last
    // collapsed control.  Collapsing only narrows the row, so the fewest
    // that fit are found by walking from there one control at a time.
    int k = 0;
    for (int i = 0; i < n; ++i)
        if (auto* c = dynamic_cast<Collapsible*>(controls_[static_cast<std::size_t>(i)].data()); c && c->is_collapsed())
            k = i + 1;
    collapse_first(k);
    if (width_needed() <= room) {
        while (k > 0) {
            set_collapsed_at(k - 1, false);
            if (width_needed() > room) {
                set_collapsed_at(k - 1, true);
                break;
            }
            --k;
        }
    } else {
        while (k < n) {
            set_collapsed_at(k, true);
            ++k;
            if (width_needed() <= room) break;
        }
    }
    width_needed();
    relabeled_ = false;
    settled_ = shape();
    busy_ = false;
}

int HeaderChrome::collapsed_count() const {
    int count = 0;
    for (const auto& w : controls_)
        if (auto* c = dynamic_cast<Collapsible*>(w.data()); c && c->is_collapsed()) ++count;
    return count;
}

std::vector<int> HeaderChrome::measure_thresholds() {
    std::vector<bool> was;
    for (const auto& w : controls_) {
        auto* c = dynamic_cast<Collapsible*>(w.data());
        was.push_back(c && c->is_collapsed());
    }
    std::vector<int> out;
    busy_ = true;
    const int n = static_cast<int>(controls_.size());
    for (int k = 0; k <= n; ++k) {
        collapse_first(k);
        out.push_back(width_needed());
    }
    for (int i = 0; i < n; ++i)
        if (auto* c = dynamic_cast<Collapsible*>(controls_[i].data())) {
            try {
                c->set_collapsed(was[i]);
            } catch (...) {
            }
        }
    busy_ = false;
    width_needed();
    return out;
}

}  // namespace orvane::gui::controls
