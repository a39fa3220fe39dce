#include "gui/day/stat_breakdown/stat_breakdown.h"

#include <QAbstractButton>
#include <QEvent>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLayout>
#include <QMouseEvent>
#include <QPushButton>
#include <QTime>
#include <QVBoxLayout>
#include <algorithm>
#include <cmath>
#include <exception>

#include "core/app_names.h"
#include "core/clock.h"
#include "core/numbers.h"
#include "gui/toolkit/controls/responsive_row.h"
#include "gui/theme/icons.h"
#include "gui/theme/palettes.h"
#include "gui/theme/tokens.h"

namespace orvane::gui::stat_breakdown {

namespace ps = theme::palettes;
namespace tk = theme;

namespace {

QString breakdown_muted_qss(int px) {
    return QStringLiteral("color: %1; font-size: %2px; background: transparent; border: none;")
        .arg(QString::fromLatin1(tk::TEXT_MUTED))
        .arg(px);
}

QString breakdown_link_qss(const QString& name) {
    return QStringLiteral("QPushButton#%1 { color: %2; font-size: 12px; background: transparent; border: none; "
                          "padding: 0px; text-align: left; }"
                          "QPushButton#%1:hover { text-decoration: underline; }")
        .arg(name, tk::BRAND_TEAL());
}

QLabel* breakdown_label(const QString& text, const QString& qss, QWidget* parent) {
    auto* l = new QLabel(text, parent);
    l->setTextFormat(Qt::PlainText);
    l->setWordWrap(true);
    ps::set_stylesheet(l, qss);
    return l;
}

double whole_part(double v) { return std::floor(v); }

}  // namespace

// ------------------------------------------------------------- pure rules

QString source_label(const QString& source) {
    const QString s = source.trimmed();
    if (s.isEmpty()) return {};
    const QString lower = s.toLower();
    const bool program = lower.endsWith(QLatin1String(".exe")) || lower.endsWith(QLatin1String(".app"));
    const bool blank = std::any_of(s.begin(), s.end(), [](QChar c) { return c.isSpace(); });
    if (s.contains(QLatin1Char('.')) && !program && !blank) return lower;
    try {
        const std::string name = app_names::app_name(s.toStdString());
        if (!name.empty()) return QString::fromStdString(name);
    } catch (const std::exception&) {
        // The source as written stands in for a name that cannot be made.
    }
    return s;
}

MinuteRows minute_rows(double total, const json& by_source) {
    // 1. Merge the sources by label: two spellings of one app are one row.
    std::vector<std::pair<QString, double>> merged;
    if (by_source.is_object()) {
        for (auto entry = by_source.begin(); entry != by_source.end(); ++entry) {
            const auto minutes = json_number_or_text(entry.value());
            if (!minutes || !std::isfinite(*minutes) || *minutes <= 0) continue;
            const QString label = source_label(QString::fromStdString(entry.key()));
            auto it = std::find_if(merged.begin(), merged.end(), [&](const auto& p) { return p.first == label; });
            if (it == merged.end())
                merged.emplace_back(label, *minutes);
            else
                it->second += *minutes;
        }
    }
    // 2. What the ring shows, and the unnamed remainder.
    if (!std::isfinite(total) || total < 0) total = 0;
    const long long target = static_cast<long long>(whole_part(total));
    double named = 0;
    for (const auto& p : merged) named += p.second;
    const double rest = std::max(0.0, total - named);

    // 3. Largest first, ties by label; the remainder last.
    std::stable_sort(merged.begin(), merged.end(), [](const auto& a, const auto& b) {
        if (a.second != b.second) return a.second > b.second;
        return a.first < b.first;
    });
    std::vector<double> parts;
    for (const auto& p : merged) parts.push_back(p.second);
    parts.push_back(rest);

    // 4. Largest-remainder rounding to the target.
    std::vector<long long> whole(parts.size());
    long long sum = 0;
    for (std::size_t i = 0; i < parts.size(); ++i) {
        whole[i] = static_cast<long long>(whole_part(parts[i]));
        sum += whole[i];
    }
    std::vector<std::size_t> order(parts.size());
    for (std::size_t i = 0; i < order.size(); ++i) order[i] = i;
    std::stable_sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) {
        return parts[a] - whole_part(parts[a]) > parts[b] - whole_part(parts[b]);
    });
    long long diff = target - sum;
    for (std::size_t k = 0; diff > 0 && k < order.size(); ++k, --diff) ++whole[order[k]];
    // The named minutes exceed the total: take from the smallest fractions
    // first, pass after pass, until the rows add up to what the ring shows
    // (one pass can leave them above it).
    while (diff < 0) {
        bool took = false;
        for (auto it = order.rbegin(); diff < 0 && it != order.rend(); ++it) {
            if (whole[*it] > 0) {
                --whole[*it];
                ++diff;
                took = true;
            }
        }
        if (!took) break;
    }

    // 5. Named rows, and the remainder's whole minutes.
    MinuteRows out;
    for (std::size_t i = 0; i < merged.size(); ++i) out.rows.push_back({merged[i].first, whole[i]});
    out.unattributed = whole.back();
    return out;
}

NudgeEntries nudge_entries(long long count, const json& nudges) {
    NudgeEntries out;
    if (nudges.is_array())
        for (const json& n : nudges)
            if (n.is_object()) out.listed.push_back(n);
    const auto at_of = [](const json& n) {
        const auto it = n.find("at");
        if (it == n.end()) return 0.0;
        const auto v = json_number(*it);
        return v && std::isfinite(*v) ? *v : 0.0;
    };
    std::stable_sort(out.listed.begin(), out.listed.end(),
                     [&](const json& a, const json& b) { return at_of(a) > at_of(b); });
    out.unlisted = std::max<long long>(0, count - static_cast<long long>(out.listed.size()));
    return out;
}

QString nudge_clock(const json& at) {
    const auto v = json_number(at);
    if (!v || !std::isfinite(*v) || *v <= 0) return {};
    const QDateTime when = local_from_epoch(*v);
    if (!when.isValid()) return {};
    const QTime t = when.time();
    int hour = t.hour() % 12;
    if (hour == 0) hour = 12;
    return QStringLiteral("%1:%2 %3")
        .arg(hour)
        .arg(t.minute(), 2, 10, QLatin1Char('0'))
        .arg(t.hour() < 12 ? QStringLiteral("am") : QStringLiteral("pm"));
}

QString minutes_words(long long minutes) {
    if (minutes <= 0) return QString::fromLatin1(UNDER_A_MINUTE);
    return QStringLiteral("%1 min").arg(minutes);
}

QString kind_words(const QString& kind) {
    if (kind == QLatin1String("warn")) return QStringLiteral("nudge");
    if (kind == QLatin1String("block")) return QStringLiteral("block");
    if (kind == QLatin1String("block warning")) return QStringLiteral("warning before a block");
    return kind;
}

QString unlisted_line(long long unlisted) {
    if (unlisted <= 0) return {};
    return QStringLiteral("%1 earlier %2 counted before this list was kept, so what they said cannot be shown.")
        .arg(unlisted)
        .arg(unlisted == 1 ? QStringLiteral("nudge was") : QStringLiteral("nudges were"));
}

// ------------------------------------------------------------ StatDetails

StatDetails::StatDetails(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("statDetails"));
    column_ = new QVBoxLayout(this);
    column_->setContentsMargins(0, 8, 0, 0);
    column_->setSpacing(6);
}

void StatDetails::clear() {
    more_ = nullptr;
    while (QLayoutItem* item = column_->takeAt(0)) {
        if (QWidget* w = item->widget()) {
            w->hide();
            w->deleteLater();
        }
        delete item;
    }
}

int StatDetails::row_count() const {
    int n = 0;
    for (int i = 0; i < column_->count(); ++i)
        if (QWidget* w = column_->itemAt(i)->widget(); w && w->objectName() == QLatin1String("statDetailRow")) ++n;
    return n;
}

void StatDetails::add_rule() {
    auto* rule = new QFrame(this);
    rule->setFixedHeight(1);
    ps::set_stylesheet(rule, QStringLiteral("background: %1; border: none;").arg(QString::fromLatin1(tk::BORDER_SUBTLE)));
    column_->addWidget(rule);
}

QLabel* StatDetails::add_muted(const QString& text) {
    auto* l = breakdown_label(text, breakdown_muted_qss(12), this);
    column_->addWidget(l);
    return l;
}

void StatDetails::add_more(int held_back) {
    auto* more = new QPushButton(QString::fromLatin1(SHOW_MORE).arg(held_back), this);
    more->setObjectName(QStringLiteral("statDetailMore"));
    more->setFlat(true);
    more->setCursor(Qt::PointingHandCursor);
    ps::set_stylesheet(more, breakdown_link_qss(QStringLiteral("statDetailMore")));
    connect(more, &QPushButton::clicked, this, [this] {
        show_all_ = true;
        redraw();
    });
    column_->addWidget(more, 0, Qt::AlignLeft);
    more_ = more;
}

void StatDetails::show_minutes(double total, const json& by_source, const QString& kind) {
    content_ = Content::Minutes;
    total_ = total;
    list_ = by_source;
    kind_ = kind;
    clear();
    const MinuteRows m = minute_rows(total, by_source);
    add_rule();
    if (m.rows.empty() && m.unattributed == 0) {
        add_muted(QString::fromLatin1(NOTHING_COUNTED));
        return;
    }
    const int shown = show_all_ ? static_cast<int>(m.rows.size()) : std::min<int>(CAP, static_cast<int>(m.rows.size()));
    for (int i = 0; i < shown; ++i) {
        auto* row = new QWidget(this);
        row->setObjectName(QStringLiteral("statDetailRow"));
        auto* h = new QHBoxLayout(row);
        h->setContentsMargins(0, 0, 0, 0);
        h->setSpacing(tk::SPACE_2);
        h->addWidget(breakdown_label(m.rows[static_cast<std::size_t>(i)].label,
                                     QStringLiteral("color: %1; font-size: 13px; background: transparent; border: none;")
                                         .arg(QString::fromLatin1(tk::TEXT_PRIMARY)),
                                     row),
                     1);
        auto* minutes = breakdown_label(minutes_words(m.rows[static_cast<std::size_t>(i)].minutes),
                                        breakdown_muted_qss(12), row);
        minutes->setWordWrap(false);
        minutes->setAlignment(Qt::AlignRight | Qt::AlignTop);
        h->addWidget(minutes, 0, Qt::AlignRight | Qt::AlignTop);
        column_->addWidget(row);
    }
    if (shown < static_cast<int>(m.rows.size())) add_more(static_cast<int>(m.rows.size()) - shown);
    if (m.unattributed > 0) add_muted(QString::fromLatin1(UNNAMED_MINUTES).arg(m.unattributed));
}

void StatDetails::show_nudges(long long count, const json& nudges) {
    content_ = Content::Nudges;
    count_ = count;
    list_ = nudges;
    clear();
    const NudgeEntries e = nudge_entries(count, nudges);
    add_rule();
    if (e.listed.empty() && e.unlisted == 0) {
        add_muted(QString::fromLatin1(NO_NUDGES));
        return;
    }
    const int total = static_cast<int>(e.listed.size());
    const int shown = show_all_ ? total : std::min(CAP, total);
    const QString sep = QStringLiteral("  \u00b7  ");
    for (int i = 0; i < shown; ++i) {
        const json& n = e.listed[static_cast<std::size_t>(i)];
        const QString kind = QString::fromStdString(get_str(n, "kind", "nudge"));
        auto* row = new QWidget(this);
        row->setObjectName(QStringLiteral("statDetailRow"));
        auto* v = new QVBoxLayout(row);
        v->setContentsMargins(0, 0, 0, 0);
        v->setSpacing(2);
        const QString clock = nudge_clock(n.contains("at") ? n.at("at") : json());
        v->addWidget(breakdown_label(clock + sep + kind_words(kind), breakdown_muted_qss(11), row));
        const QString said = QString::fromStdString(get_str(n, "said")).trimmed();
        if (!said.isEmpty())
            v->addWidget(breakdown_label(said,
                                         QStringLiteral("color: %1; font-size: 13px; background: transparent; "
                                                        "border: none;")
                                             .arg(QString::fromLatin1(tk::TEXT_PRIMARY)),
                                         row));
        else
            v->addWidget(breakdown_label(QString::fromLatin1(kind == QLatin1String("block warning")
                                                                 ? BLOCK_WARNING_UNSAID
                                                                 : SAID_NOT_KEPT),
                                         breakdown_muted_qss(12), row));
        QStringList about;
        const QString source = source_label(QString::fromStdString(get_str(n, "for")));
        if (!source.isEmpty()) about << QStringLiteral("For: ") + source;
        const QString why = QString::fromStdString(get_str(n, "why")).trimmed();
        if (!why.isEmpty()) about << why;
        if (!about.isEmpty()) v->addWidget(breakdown_label(about.join(sep), breakdown_muted_qss(11), row));
        column_->addWidget(row);
    }
    if (shown < total) add_more(total - shown);
    if (e.unlisted > 0) add_muted(unlisted_line(e.unlisted));
}

void StatDetails::redraw() {
    // The link that asked for it goes with deleteLater, so drawing again
    // inside its click is safe.
    if (content_ == Content::Minutes)
        show_minutes(total_, list_, kind_);
    else if (content_ == Content::Nudges)
        show_nudges(count_, list_);
}

// ---------------------------------------------------------- StatCardOpener

StatCardOpener::StatCardOpener(std::vector<std::pair<QString, QFrame*>> cards, Fill fill, QObject* parent)
    : QObject(parent), fill_(std::move(fill)) {
    for (auto& [key, frame] : cards) {
        if (!frame) continue;
        Card card;
        card.frame = frame;
        auto* col = qobject_cast<QVBoxLayout*>(frame->layout());
        card.details = new StatDetails(frame);
        card.details->hide();
        if (col) col->addWidget(card.details);
        frame->setCursor(Qt::PointingHandCursor);
        frame->setFocusPolicy(Qt::StrongFocus);
        frame->setAccessibleDescription(QString::fromLatin1(OPEN_HINT));
        ps::set_stylesheet(frame, frame->styleSheet() +
                                      QStringLiteral("QFrame#statCard:focus { border: 1px solid %1; }").arg(tk::BRAND_TEAL()));
        QLayoutItem* first = col && col->count() > 0 ? col->itemAt(0) : nullptr;
        if (auto* head = first ? qobject_cast<QHBoxLayout*>(first->layout()) : nullptr) {
            auto* chevron = new QLabel(frame);
            chevron->setFixedSize(14, 14);
            head->addWidget(chevron, 0, Qt::AlignVCenter);
            card.chevron = chevron;
        }
        frame->installEventFilter(this);
        show_closed(card);
        cards_[key] = card;
    }
}

StatDetails* StatCardOpener::details(const QString& key) const {
    const auto it = cards_.find(key);
    return it == cards_.end() ? nullptr : it->second.details.data();
}

void StatCardOpener::show_closed(Card& card) {
    if (card.details) card.details->hide();
    if (card.chevron)
        card.chevron->setPixmap(
            theme::icons::icon_chevron_right(QString::fromLatin1(tk::TEXT_MUTED)).pixmap(QSize(14, 14)));
}

void StatCardOpener::close() {
    if (open_.isEmpty()) return;
    if (auto it = cards_.find(open_); it != cards_.end()) show_closed(it->second);
    open_.clear();
}

void StatCardOpener::open(const QString& key) {
    close();
    auto it = cards_.find(key);
    if (it == cards_.end() || !it->second.details) return;
    Card& card = it->second;
    card.details->reset();
    open_ = key;
    if (fill_) fill_(key, *card.details);
    card.details->show();
    if (card.chevron)
        card.chevron->setPixmap(
            theme::icons::icon_chevron_down(QString::fromLatin1(tk::TEXT_MUTED)).pixmap(QSize(14, 14)));
}

void StatCardOpener::toggle(const QString& key) {
    if (open_ == key)
        close();
    else
        open(key);
}

void StatCardOpener::refresh() {
    if (open_.isEmpty() || !fill_) return;
    auto it = cards_.find(open_);
    if (it == cards_.end() || !it->second.details) return;
    fill_(open_, *it->second.details);
}

QString StatCardOpener::key_of(QObject* watched) const {
    for (const auto& [key, card] : cards_)
        if (card.frame.data() == watched) return key;
    return {};
}

bool StatCardOpener::eventFilter(QObject* watched, QEvent* event) {
    const QEvent::Type type = event->type();
    if (type == QEvent::MouseButtonPress || type == QEvent::MouseButtonRelease) {
        auto* mouse = static_cast<QMouseEvent*>(event);
        auto* frame = qobject_cast<QFrame*>(watched);
        if (mouse->button() == Qt::LeftButton && frame) {
            const QPoint at = mouse->position().toPoint();
            // A press on a button inside the card (the show-more link) is
            // the button's.
            for (QWidget* w = frame->childAt(at); w && w != frame; w = w->parentWidget())
                if (qobject_cast<QAbstractButton*>(w)) return QObject::eventFilter(watched, event);
            if (frame->rect().contains(at)) {
                if (type == QEvent::MouseButtonRelease) {
                    const QString key = key_of(watched);
                    if (!key.isEmpty()) toggle(key);
                }
                return true;
            }
        }
    } else if (type == QEvent::KeyPress) {
        auto* key_event = static_cast<QKeyEvent*>(event);
        const int k = key_event->key();
        auto* frame = qobject_cast<QWidget*>(watched);
        if ((k == Qt::Key_Return || k == Qt::Key_Enter || k == Qt::Key_Space) && frame && frame->hasFocus()) {
            const QString key = key_of(watched);
            if (!key.isEmpty()) toggle(key);
            return true;
        }
    }
    return QObject::eventFilter(watched, event);
}

// ------------------------------------------------------------ RingBreakdown

RingBreakdown::RingBreakdown(QWidget* parent) : QWidget(parent) { build(); }

RingBreakdown::RingBreakdown(Fill fill, QWidget* parent) : QWidget(parent), fill_(std::move(fill)) { build(); }

void RingBreakdown::build() {
    setObjectName(QStringLiteral("ringBreakdown"));
    auto* col = new QVBoxLayout(this);
    col->setContentsMargins(0, tk::SPACE_2, 0, 0);
    col->setSpacing(tk::SPACE_2);

    auto* head = new QHBoxLayout;
    head->setContentsMargins(0, 0, 0, 0);
    auto* caption = new QLabel(QString::fromLatin1(RING_CAPTION), this);
    caption->setTextFormat(Qt::PlainText);
    ps::set_stylesheet(caption, QStringLiteral("color: %1; font-size: %2px; font-weight: %3; letter-spacing: %4px; "
                                               "background: transparent;")
                                    .arg(QString::fromLatin1(tk::TEXT_MUTED))
                                    .arg(tk::TYPE_LABEL.size)
                                    .arg(tk::TYPE_LABEL.weight)
                                    .arg(tk::TYPE_LABEL.letter_spacing));
    head->addWidget(caption, 1);
    hide_ = new QPushButton(QStringLiteral("Hide"), this);
    hide_->setObjectName(QStringLiteral("ringBreakdownHide"));
    hide_->setFlat(true);
    hide_->setCursor(Qt::PointingHandCursor);
    ps::set_stylesheet(hide_, breakdown_link_qss(QStringLiteral("ringBreakdownHide")));
    connect(hide_, &QPushButton::clicked, this, &RingBreakdown::collapse);
    head->addWidget(hide_, 0, Qt::AlignRight);
    col->addLayout(head);

    auto* row = new controls::ResponsiveRow(24, this);
    const auto column = [&](const QString& title, const QString& colour, StatDetails*& details) {
        auto* box = new QWidget(row);
        auto* v = new QVBoxLayout(box);
        v->setContentsMargins(0, 0, 0, 0);
        v->setSpacing(0);
        auto* t = new QLabel(title, box);
        t->setTextFormat(Qt::PlainText);
        ps::set_stylesheet(t, QStringLiteral("color: %1; font-size: 13px; font-weight: 600; background: transparent;")
                                  .arg(colour));
        v->addWidget(t);
        details = new StatDetails(box);
        v->addWidget(details);
        v->addStretch(1);
        row->addWidget(box, 1);
    };
    column(QStringLiteral("Focused"), tk::BRAND_TEAL(), focused_);
    column(QStringLiteral("Distracted"), QString::fromLatin1(tk::BRAND_AMBER), distracted_);
    col->addWidget(row);
    hide();
}

StatDetails* RingBreakdown::details(const QString& key) const {
    if (key == QLatin1String("focused")) return focused_;
    if (key == QLatin1String("distracted")) return distracted_;
    return nullptr;
}

void RingBreakdown::expand() {
    if (!fill_) return;
    focused_->reset();
    distracted_->reset();
    fill_(QStringLiteral("focused"), *focused_);
    fill_(QStringLiteral("distracted"), *distracted_);
    show();
}

void RingBreakdown::collapse() { hide(); }

void RingBreakdown::toggle() {
    if (is_open())
        collapse();
    else
        expand();
}

void RingBreakdown::refresh() {
    if (!is_open() || !fill_) return;
    fill_(QStringLiteral("focused"), *focused_);
    fill_(QStringLiteral("distracted"), *distracted_);
}

}  // namespace orvane::gui::stat_breakdown
