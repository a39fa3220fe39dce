#include "gui/day/today/live_overview.h"

#include <QEvent>
#include <QFontMetrics>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPushButton>
#include <QStringList>
#include <QVBoxLayout>
#include <algorithm>
#include <cmath>
#include <exception>

#include "ai/net_state.h"
#include "core/app_names.h"
#include "core/caught.h"
#include "core/clock.h"
#include "core/config_manager.h"
#include "core/log.h"
#include "core/rounding.h"
#include "core/settings.h"
#include "core/text.h"
#include "data/day_records.h"
#include "data/time_blocks.h"
#include "gui/toolkit/controls/card_shadow.h"
#include "gui/toolkit/controls/kept_height_label.h"
#include "gui/toolkit/controls/header_chrome.h"
#include "gui/window_api/page_host.h"
#include "gui/toolkit/surfaces/plain_text.h"
#include "gui/toolkit/controls/ui_ports.h"
#include "gui/theme/palettes.h"
#include "gui/theme/tokens.h"
#include "monitor/window_monitor.h"
#include "oslayer/os.h"

namespace orvane::gui::today {

namespace ps = theme::palettes;

namespace {

constexpr char kOverviewTeal[] = "#18C8C8";
constexpr char kOpenAppsMoreQss[] =
    "QPushButton#openAppsMore { border: none; background: transparent; color: #8a93a3; font-size: 11px; "
    "font-weight: 600; text-align: left; padding: 0px; }"
    "QPushButton#openAppsMore:hover { color: #18C8C8; text-decoration: underline; }";

QString overview_word_qss(const char* colour) {
    return QStringLiteral("color: %1; font-size: 12px; font-weight: 600; letter-spacing: 0.4px;")
        .arg(QString::fromLatin1(colour));
}

QString display_name(const std::string& process) {
    std::string name;
    try {
        name = app_names::app_name(process);
    } catch (const std::exception&) {
        name.clear();
    }
    return QString::fromStdString(name.empty() ? process : name);
}

QString tinted_button_qss(const QString& name) {
    return QStringLiteral("QPushButton#%1 { background: rgba(24, 200, 200, 0.16); color: #18C8C8; border: 1px solid "
                          "rgba(24, 200, 200, 0.45); border-radius: 8px; padding: 5px 12px; font-size: 12px; "
                          "font-weight: 600; }"
                          "QPushButton#%1:hover { background: rgba(24, 200, 200, 0.26); }")
        .arg(name);
}

}  // namespace

// ---------------------------------------------------------------- words

long long break_minutes_left(double pause_until, double now) {
    const double n = round_half_even((pause_until - now) / 60.0);
    return std::max<long long>(1, static_cast<long long>(n));
}

QString seconds_on_app(double seconds) {
    const long long whole = seconds > 0 && std::isfinite(seconds) ? static_cast<long long>(seconds) : 0;
    return QStringLiteral("%1m %2s on this app").arg(whole / 60).arg(whole % 60);
}

QString escape_label(const QString& label) {
    QString out = label.toHtmlEscaped();
    out.replace(QLatin1Char('\''), QStringLiteral("&#x27;"));
    return out;
}

QString running_blocks_line(const json& status) {
    const double remaining = get_num(status, "remaining_min", 0.0);
    const QString left = remaining < 1
                             ? QStringLiteral("under a minute left")
                             : QStringLiteral("%1 min left").arg(static_cast<long long>(round_half_even(remaining)));
    QString line = QStringLiteral("<b>Block %1 of %2:</b> ").arg(get_int(status, "index", 1)).arg(get_int(status, "count", 1));
    line += escape_label(QString::fromStdString(get_str(status, "label")));
    if (get_bool(status, "is_break")) line += QStringLiteral(" (break)");
    line += QStringLiteral(" \u00b7 ") + left;
    const QString next = QString::fromStdString(get_str(status, "next_label"));
    if (next.isEmpty())
        line += QStringLiteral(" \u00b7 last block");
    else
        line += QStringLiteral(" \u00b7 next: ") + escape_label(next);
    return line;
}

QString blocks_offer_line(const json& blocks, const std::string& start_hhmm) {
    if (!blocks.is_array() || blocks.empty()) return {};
    const std::size_t n = blocks.size();
    QStringList named;
    for (std::size_t i = 0; i < n && i < 4; ++i)
        named << escape_label(QString::fromStdString(get_str(blocks[i], "label"))) + QStringLiteral(" (") +
                     QString::fromStdString(length_text(get_num(blocks[i], "minutes"))) + QStringLiteral(")");
    QString joined = named.join(QStringLiteral(", then "));
    if (n > 4) joined += QStringLiteral(", and %1 more").arg(n - 4);
    QString line = QStringLiteral("<b>You planned %1 time %2 for today:</b> %3.")
                       .arg(n)
                       .arg(n == 1 ? QStringLiteral("block") : QStringLiteral("blocks"), joined);
    const std::string clock = start_hhmm.empty() ? std::string() : clock_text(start_hhmm);
    if (!clock.empty())
        line += QStringLiteral(" %1 at %2.")
                    .arg(n == 1 ? QStringLiteral("It starts") : QStringLiteral("They start"),
                         QString::fromStdString(clock));
    return line;
}

// ---------------------------------------------------------- the cards

namespace {

// Every digit of `text` written as `d`.
QString digits_as(const QString& text, QChar d) {
    QString out = text;
    for (QChar& c : out)
        if (c >= u'0' && c <= u'9') c = d;
    return out;
}

}  // namespace

void LineHolder::hold(QLabel* label) {
    label_ = label;
    hint_ = label->sizeHint();
    minimum_ = label->minimumSizeHint();
    setSizePolicy(label->sizePolicy());
}

void LineHolder::refit() {
    if (!label_) return;
    QSize hint = label_->sizeHint(), minimum = label_->minimumSizeHint();
    // In a proportional font nearly every new reading of the time is a
    // pixel or two wider or narrower than the last, and a digit more or
    // less ("0m 59s", "1m 0s") comes every minute: each asked the whole
    // page for a new layout, which measured and drew every wrapped label
    // on it.  The line asks for its text with every digit at its widest
    // and, until released, keeps the widest room it had.
    const int room = room_for_digits();
    hint.rwidth() += room;
    minimum.rwidth() += room;
    if (!released_) {
        hint.setWidth(std::max(hint.width(), hint_.width()));
        minimum.setWidth(std::max(minimum.width(), minimum_.width()));
    }
    released_ = false;
    if (hint == hint_ && minimum == minimum_) return;
    hint_ = hint;
    minimum_ = minimum;
    updateGeometry();
}

int LineHolder::room_for_digits() {
    const QString text = label_->text();
    if (std::none_of(text.begin(), text.end(), [](QChar c) { return c >= u'0' && c <= u'9'; })) return 0;
    // Measured as the label measures its own text.
    const QFont font = label_->font();
    const QFontMetrics fm(font);
    const auto width_of = [&fm](const QString& s) {
        return fm.boundingRect(QRect(0, 0, 2000, 2000), Qt::AlignLeft, s).width();
    };
    // The widest the words can be depends only on where their digits are,
    // which changes about once a minute ("0m 59s", "1m 0s"), while the
    // time changes at every look: measured once a shape, each of the ten
    // digits is not laid out again at every look.
    const QString shape = digits_as(text, u'0');
    if (shape != widest_shape_ || font != widest_font_) {
        int widest = 0;
        for (char16_t d = u'0'; d <= u'9'; ++d) widest = std::max(widest, width_of(digits_as(text, QChar(d))));
        widest_shape_ = shape;
        widest_font_ = font;
        widest_ = widest;
    }
    return std::max(0, widest_ - width_of(text));
}

void LineHolder::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    if (label_) label_->setGeometry(rect());
}

OnYourScreenCard::OnYourScreenCard(QWidget* parent) : QGroupBox(QStringLiteral("On your screen"), parent) {
    setObjectName(QStringLiteral("onYourScreenCard"));
    auto* col = new QVBoxLayout(this);
    col->setContentsMargins(14, 12, 14, 12);
    col->setSpacing(2);
    auto* caption = new QLabel(QStringLiteral("FOCUSED ON"), this);
    caption->setTextFormat(Qt::PlainText);
    ps::set_stylesheet(caption, QStringLiteral("color: #6a727f; font-size: 9px; font-weight: bold; letter-spacing: "
                                               "1.5px; background: transparent;"));
    col->addWidget(caption);
    // Rich text for "nothing focused": measured through its document.
    app_ = new controls::KeptHeightLabel(this);
    app_->setObjectName(QStringLiteral("currentAppLabel"));
    app_->setWordWrap(true);
    ps::set_stylesheet(app_, QStringLiteral("color: %1; font-size: 14px; font-weight: 600; background: transparent;")
                                 .arg(QString::fromLatin1(kOverviewTeal)));
    col->addWidget(app_);
    time_holder_ = new LineHolder(this);
    time_ = new QLabel(time_holder_);
    time_->setObjectName(QStringLiteral("currentTimeLabel"));
    time_->setTextFormat(Qt::PlainText);
    ps::set_stylesheet(time_, QStringLiteral("color: %1; font-size: 12px; background: transparent;")
                                  .arg(QString::fromLatin1(theme::TEXT_MUTED)));
    time_holder_->hold(time_);
    col->addWidget(time_holder_);
    controls::add_card_shadow(this);
    show_focused_app(QString());
}

void OnYourScreenCard::show_focused_app(const QString& process, double seconds) {
    const QString name = process.trimmed();
    // Another app's time starts from the room its own words need.
    if (name != shown_app_) time_holder_->release();
    shown_app_ = name;
    if (name.isEmpty()) {
        app_->setTextFormat(Qt::RichText);
        app_->setText(QStringLiteral("<span style=\"color:#8a93a3; font-weight:normal; font-size:12px;\">%1</span>")
                          .arg(QString::fromLatin1(NOTHING_FOCUSED)));
        time_->clear();
        time_holder_->refit();
        return;
    }
    app_->setTextFormat(Qt::PlainText);
    app_->setText(display_name(name.toStdString()));
    time_->setText(seconds_on_app(seconds));
    time_holder_->refit();
}

OpenAppsCard::OpenAppsCard(QWidget* parent) : QGroupBox(QStringLiteral("Open apps"), parent) {
    setObjectName(QStringLiteral("openAppsCard"));
    auto* col = new QVBoxLayout(this);
    col->setContentsMargins(14, 10, 14, 12);
    col->setSpacing(6);
    auto* head = new QHBoxLayout;
    count_ = new QLabel(this);
    count_->setObjectName(QStringLiteral("openAppsCount"));
    count_->setTextFormat(Qt::PlainText);
    ps::set_stylesheet(count_, QStringLiteral("color: #6a727f; font-size: 11px; font-weight: bold; background: "
                                              "transparent;"));
    head->addWidget(count_);
    head->addStretch(1);
    col->addLayout(head);
    rows_layout_ = new QVBoxLayout;
    rows_layout_->setContentsMargins(0, 2, 0, 0);
    rows_layout_->setSpacing(3);
    rows_layout_->addStretch(1);
    col->addLayout(rows_layout_);
    more_ = new QPushButton(this);
    more_->setObjectName(QStringLiteral("openAppsMore"));
    more_->setFlat(true);
    more_->setCursor(Qt::PointingHandCursor);
    ps::set_stylesheet(more_, QString::fromLatin1(kOpenAppsMoreQss));
    more_->hide();
    connect(more_, &QPushButton::clicked, this, &OpenAppsCard::toggle);
    col->addWidget(more_, 0, Qt::AlignLeft);
    controls::add_card_shadow(this);
}

void OpenAppsCard::rebuild(const std::vector<std::string>& names, const std::string& focused) {
    // Every few seconds the same apps come again: building their rows anew
    // would polish, lay out and repaint the card each time for nothing.
    if (shown_ && shown_->first == names && shown_->second == focused) return;
    shown_.emplace(names, focused);
    for (auto& row : rows_)
        if (row) delete row.data();
    rows_.clear();
    if (nothing_) delete nothing_.data();
    count_->setText(names.empty() ? QString() : QStringLiteral("%1 open").arg(names.size()));
    if (names.empty()) {
        auto* line = new QLabel(QString::fromLatin1(NOTHING_ELSE_OPEN), this);
        line->setTextFormat(Qt::PlainText);
        ps::set_stylesheet(line, QStringLiteral("color: #5a616d; font-size: 11px; background: transparent;"));
        rows_layout_->insertWidget(0, line);
        nothing_ = line;
        apply_cap();
        return;
    }
    for (const std::string& name : names) {
        const bool in_front = !focused.empty() && name == focused;
        auto* row = new QLabel((in_front ? QStringLiteral("\u25cf  ") : QStringLiteral("\u25cb  ")) + display_name(name),
                               this);
        row->setObjectName(QStringLiteral("openAppRow"));
        row->setTextFormat(Qt::PlainText);
        row->setToolTip(surfaces::plain_tip(QString::fromStdString(name)));
        ps::set_stylesheet(row, QStringLiteral("color: %1; font-size: 11px; background: transparent;")
                                    .arg(in_front ? QString::fromLatin1(kOverviewTeal) : QStringLiteral("#aeb6c2")));
        rows_layout_->insertWidget(rows_layout_->count() - 1, row);
        rows_.emplace_back(row);
    }
    apply_cap();
}

void OpenAppsCard::apply_cap() {
    const int r = static_cast<int>(rows_.size());
    const int c = OPEN_APPS_COMPACT;
    const bool over = r > c;
    for (int i = 0; i < r; ++i)
        if (QLabel* row = rows_[static_cast<std::size_t>(i)]) row->setHidden(!(expanded_ || i < c));
    if (!over) {
        more_->setText(QString());
        more_->setToolTip(QString());
    } else if (expanded_) {
        more_->setText(QStringLiteral("Show fewer"));
        more_->setToolTip(QStringLiteral("Show only the first %1 open apps").arg(c));
    } else {
        more_->setText(QStringLiteral("and %1 more").arg(r - c));
        more_->setToolTip(QStringLiteral("Show all %1 open apps").arg(r));
    }
    more_->setHidden(!over);
}

void OpenAppsCard::toggle() {
    expanded_ = !expanded_;
    apply_cap();
}

TimeBlocksCard::TimeBlocksCard(QWidget* parent) : QFrame(parent) {
    setObjectName(QStringLiteral("tbCard"));
    ps::set_stylesheet(this, QStringLiteral("QFrame#tbCard { background: rgba(24, 200, 200, 0.07); border: 1px solid "
                                            "rgba(24, 200, 200, 0.35); border-radius: 10px; }"));
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(14, 10, 14, 10);
    row->setSpacing(10);
    label_ = new controls::KeptHeightLabel(this);  // rich text: measured through its document
    label_->setObjectName(QStringLiteral("tbLabel"));
    label_->setWordWrap(true);
    label_->setTextFormat(Qt::RichText);
    ps::set_stylesheet(label_, QStringLiteral("color: #E8EAED; font-size: 13px; background: transparent; border: none;"));
    row->addWidget(label_, 1);
    skip_ = new QPushButton(QStringLiteral("Skip block"), this);
    skip_->setObjectName(QStringLiteral("tbSkipBtn"));
    skip_->setToolTip(QStringLiteral("Jump to the next block right now."));
    skip_->setCursor(Qt::PointingHandCursor);
    ps::set_stylesheet(skip_, tinted_button_qss(QStringLiteral("tbSkipBtn")));
    row->addWidget(skip_, 0, Qt::AlignVCenter);
    end_ = new QPushButton(QStringLiteral("End plan"), this);
    end_->setObjectName(QStringLiteral("tbEndBtn"));
    end_->setToolTip(QStringLiteral("Drop the rest of today's plan."));
    end_->setCursor(Qt::PointingHandCursor);
    ps::set_stylesheet(end_, QStringLiteral("QPushButton#tbEndBtn { background: transparent; color: #A7ADB8; border: "
                                            "1px solid #3A4150; border-radius: 8px; padding: 5px 12px; font-size: "
                                            "12px; }"
                                            "QPushButton#tbEndBtn:hover { color: #E8EAED; border-color: #5a616d; }"));
    row->addWidget(end_, 0, Qt::AlignVCenter);
    start_ = new QPushButton(QStringLiteral("Start blocks"), this);
    start_->setObjectName(QStringLiteral("tbStartBtn"));
    start_->setToolTip(QStringLiteral("Start the blocks you planned for today. They run one after another from now."));
    start_->setCursor(Qt::PointingHandCursor);
    ps::set_stylesheet(start_, tinted_button_qss(QStringLiteral("tbStartBtn")));
    start_->hide();
    row->addWidget(start_, 0, Qt::AlignVCenter);
    hide();
}

// ------------------------------------------------------------- the tick

LiveOverview::LiveOverview(dashboard::PageHost& window, OnYourScreenCard* screen, OpenAppsCard* apps,
                           TimeBlocksCard* blocks)
    : QObject(&window.widget()), window_(window), screen_(screen), apps_(apps), blocks_(blocks) {
    setObjectName(QStringLiteral("liveOverview"));
    // Hidden or minimised, the window stops its refresh: the window system
    // need not keep telling what changes on screen meanwhile.
    window_.widget().installEventFilter(this);
    if (blocks_) {
        connect(blocks_->skip_button(), &QPushButton::clicked, this, &LiveOverview::tb_skip_clicked);
        connect(blocks_->end_button(), &QPushButton::clicked, this, &LiveOverview::tb_end_clicked);
        connect(blocks_->start_button(), &QPushButton::clicked, this, [this] {
            if (!start_planned_blocks) return;
            try {
                start_planned_blocks();
            } catch (const std::exception&) {
                log_caught("start planned blocks");
            }
            refresh_time_blocks_card();
        });
    }
}

std::shared_ptr<monitor::WindowMonitor> LiveOverview::monitor() const {
    return window_.pause_status().attached_monitor();
}

void LiveOverview::refresh_overview() {
    // 1. The time-blocks card.
    refresh_time_blocks_card();
    // 2. The planned blocks' start check; a failure is logged once a run.
    if (start_check) {
        try {
            start_check();
        } catch (const std::exception&) {
            if (!start_check_failed_) log::infof("planned blocks start check failed: %s", caught_kind());
            start_check_failed_ = true;
        }
    }
    // 3, 4. The Focus pill and the quiet check-in run right after this
    // tick, on the same refresh (PauseControls::on_refresh).
    // 5. The Offline and Quiet · call pills.
    update_offline_pill();
    // 6-9. The status word.
    try {
        set_status_word();
    } catch (const std::exception&) {
        log_caught("status word");
    }
    // 10. On your screen and the open apps.
    refresh_on_your_screen();
}

void LiveOverview::refresh_time_blocks_card() {
    if (!blocks_) return;
    json status = json{{"active", false}};
    if (auto m = monitor()) {
        try {
            status = m->time_blocks_status();
        } catch (const std::exception&) {
            log_caught("time blocks status");
            status = json{{"active", false}};
        }
    }
    if (!get_bool(status, "active")) {
        QString offer;
        try {
            offer = planned_blocks_offer();
        } catch (const std::exception&) {
            log_caught("planned blocks offer");
        }
        if (offer.isEmpty()) {
            blocks_->hide();
            return;
        }
        blocks_->line()->setText(offer);
        blocks_->skip_button()->hide();
        blocks_->end_button()->hide();
        blocks_->start_button()->show();
        blocks_->show();
        return;
    }
    blocks_->start_button()->hide();
    blocks_->end_button()->show();
    blocks_->line()->setText(running_blocks_line(status));
    blocks_->skip_button()->setVisible(!get_str(status, "next_label").empty());
    blocks_->show();
}

QString LiveOverview::planned_blocks_offer() const {
    ConfigManager* c = window_.config();
    // Without a monitor nothing could run the blocks.
    if (!c || !monitor()) return {};
    const std::string day = today_str();
    return blocks_offer_line(planned_for(*c, day), start_at(*c, day));
}

void LiveOverview::tb_skip_clicked() {
    auto m = monitor();
    if (!m) return;
    try {
        m->skip_time_block();
    } catch (const std::exception&) {
        log::infof("tb skip failed: %s", caught_kind());
    }
    refresh_time_blocks_card();
}

void LiveOverview::tb_end_clicked() {
    auto m = monitor();
    if (!m) return;
    try {
        m->cancel_time_blocks("Today card");
    } catch (const std::exception&) {
        log::infof("tb end failed: %s", caught_kind());
    }
    refresh_time_blocks_card();
}

void LiveOverview::refresh_on_your_screen() {
    auto m = monitor();
    if (!m) return;
    std::string app;
    double seconds = 0;
    try {
        app = m->last_app().value_or(std::string());
        if (!app.empty()) {
            const auto timers = m->app_timers();
            if (const auto it = timers.find(app); it != timers.end()) seconds = it->second;
        }
    } catch (const std::exception&) {
        log_caught("overview last app");
    }
    if (screen_) screen_->show_focused_app(QString::fromStdString(app), seconds);
    refresh_open_apps();
}

void LiveOverview::refresh_open_apps() {
    if (!apps_) return;
    const double now = orvane::now();
    if (now - open_apps_last_ts_ < OPEN_APPS_EVERY_S) return;
    open_apps_last_ts_ = now;
    std::vector<std::string> names;
    std::string focused;
    if (auto m = monitor(); !m) {
        listed_.reset();  // a monitor that comes lists afresh
    } else {
        names = open_app_names(m, now);
        try {
            focused = to_lower_ascii(m->last_app().value_or(std::string()));
        } catch (const std::exception&) {
            focused.clear();
        }
    }
    apps_->rebuild(names, focused);
}

std::vector<std::string> LiveOverview::open_app_names(const std::shared_ptr<monitor::WindowMonitor>& m, double now) {
    // Listing the windows asks the window system a few questions for each
    // one, and while the window shows, even covered, that was most of what
    // it cost: its count of changes, read first, says whether any answer
    // could differ from the last listing's.
    std::optional<std::uint64_t> changes;
    if (os::WindowStack* stack = os::platform().window_stack) {
        try {
            changes = stack->change_count();
            counting_changes_ = true;
        } catch (const std::exception&) {
            log_caught("window changes");
        }
    }
    if (listed_ && changes && listed_->changes == changes && now - listed_->at < OPEN_APPS_RELIST_S &&
        now >= listed_->at)
        return listed_->names;
    ++listings_;
    try {
        std::vector<std::string> names = m->visible_apps();
        listed_ = Listing{names, now, changes};
        return names;
    } catch (const std::exception&) {
        log_caught("visible apps");
        listed_.reset();
        return {};
    }
}

void LiveOverview::forget_listing() {
    listed_.reset();
    if (!counting_changes_) return;
    counting_changes_ = false;
    if (os::WindowStack* stack = os::platform().window_stack) {
        try {
            stack->stop_counting_changes();
        } catch (const std::exception&) {
            log_caught("window changes");
        }
    }
}

void LiveOverview::update_offline_pill() {
    const dashboard::HeaderParts& header = window_.header_parts();
    if (QLabel* pill = header.offline_pill) {
        try {
            const bool on = ai::net_state::is_offline();
            if (pill->isHidden() == on) pill->setVisible(on);
        } catch (const std::exception&) {
            log_caught("offline pill");
        }
    }
    if (QLabel* pill = header.call_pill) {
        try {
            ConfigManager* c = window_.config();
            const auto m = monitor();
            const bool on = c && settings::auto_quiet_in_call.get(*c) && m && m->in_call();
            if (pill->isHidden() == on) pill->setVisible(on);
        } catch (const std::exception&) {
            log_caught("call pill");
        }
    }
}

void LiveOverview::paint_word(const QString& text, const char* colour, const QString& tip, bool pointing) {
    controls::CollapsibleStatus* word = window_.header_parts().status_dot;
    if (!word) return;
    if (word != watched_word_.data()) {
        watched_word_ = word;
        word->installEventFilter(this);
        word_text_.clear();
    }
    // The header shows the word folded to its glyph when room is short:
    // its word part tells what was set last.
    if (word->label_text() != word_label_) {
        // Painted by the resume form since: every part is set again.
        word_tip_.clear();
        word_style_.clear();
        word_text_.clear();
    }
    if (text != word_text_) {
        word_text_ = text;
        word->setText(text);
        word_label_ = word->label_text();
    }
    const QString plain_tip = surfaces::plain_tip(tip);
    if (plain_tip != word_tip_) {
        word_tip_ = plain_tip;
        word->setToolTip(plain_tip);
    }
    const QString style = overview_word_qss(colour);
    if (style != word_style_) {
        word_style_ = style;
        ps::set_stylesheet(word, style);
    }
    if (pointing != (word->cursor().shape() == Qt::PointingHandCursor))
        word->setCursor(pointing ? Qt::PointingHandCursor : Qt::ArrowCursor);
}

void LiveOverview::set_status_word() {
    ConfigManager* c = window_.config();
    dashboard::PauseStatus& pause = window_.pause_status();
    const double now = orvane::now();
    // A value that is not a number reads as 0: no break.
    const double until = c ? settings::pause_until.get(*c) : 0.0;
    const auto m = monitor();
    bool paused = false;
    try {
        paused = (m && m->paused()) || (c && settings::monitoring_paused.get(*c));
    } catch (const std::exception&) {
        log_caught("overview paused");
    }
    if (until > now) {
        const long long n = break_minutes_left(until, now);
        const QString reason = c ? QString::fromStdString(settings::pause_reason.get(*c)).trimmed() : QString();
        if (pause._dnd_button_says_paused()) {
            break_click_armed_ = false;
            QString why = QStringLiteral("On break, %1 min left").arg(n);
            if (!reason.isEmpty()) why += QStringLiteral(": ") + reason;
            pause._status_word_as_resume(why + QStringLiteral("."));
        } else {
            const QString text = reason.isEmpty()
                                     ? QStringLiteral("\u25cf On break, %1 min left  \u00b7  click to cancel").arg(n)
                                     : QStringLiteral("\u25cf On break, %1 min left  \u00b7  %2  \u00b7  click to cancel")
                                           .arg(n)
                                           .arg(reason);
            pause.disarm_resume_click();
            paint_word(text, STATUS_AMBER, QString::fromLatin1(BREAK_TIP), true);
            break_click_armed_ = true;
        }
        pause._show_status_word(true);
        return;
    }
    if (paused) {
        if (pause._dnd_button_says_paused()) {
            break_click_armed_ = false;
            pause._status_word_as_resume(QString::fromLatin1(PAUSED_RESUME_WHY));
        } else {
            // The pointer and the click stay as the state before left them.
            controls::CollapsibleStatus* word = window_.header_parts().status_dot;
            const bool pointing = word && word->cursor().shape() == Qt::PointingHandCursor;
            paint_word(QString::fromUtf8(STATUS_PAUSED), STATUS_AMBER, QString::fromLatin1(PAUSED_WORD_TIP), pointing);
        }
        pause._show_status_word(true);
        return;
    }
    break_click_armed_ = false;
    pause.disarm_resume_click();
    if (pause._everything_quiet()) {
        // The Focus pill already reads All quiet.
        paint_word(QString::fromUtf8(STATUS_QUIET), STATUS_AMBER, QString::fromLatin1(dashboard::ALL_QUIET_TIP), false);
        pause._show_status_word(false);
        return;
    }
    paint_word(QString::fromUtf8(STATUS_ACTIVE), STATUS_GREEN, QString::fromLatin1(ACTIVE_TIP), false);
    pause._show_status_word(true);
}

void LiveOverview::cancel_break_clicked() {
    try {
        if (auto m = monitor()) {
            m->resume();
        } else if (ConfigManager* c = window_.config()) {
            c->update([](json& tree) {
                settings::pause_until.put(tree, 0.0);
                settings::pause_reason.put(tree, std::string());
            });
        }
    } catch (const std::exception&) {
        log_caught("end a break");
        return;
    }
    refresh_overview();
    try {
        window_.ui().toast(&window_.widget(), QStringLiteral("success"), QStringLiteral("Nudges resumed"));
    } catch (const std::exception&) {
        log_caught("resume toast");
    }
}

bool LiveOverview::eventFilter(QObject* watched, QEvent* event) {
    if (watched == &window_.widget() && (event->type() == QEvent::Hide ||
                                (event->type() == QEvent::WindowStateChange && window_.widget().isMinimized())))
        forget_listing();
    if (watched == watched_word_.data() && break_click_armed_ && event->type() == QEvent::MouseButtonPress &&
        static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton) {
        cancel_break_clicked();
        return true;
    }
    return QObject::eventFilter(watched, event);
}

LiveOverview* live_overview_of(dashboard::PageHost& window) {
    return window.widget().findChild<LiveOverview*>(QStringLiteral("liveOverview"), Qt::FindDirectChildrenOnly);
}

}  // namespace orvane::gui::today
