#include "gui/day/looking_back/history_page.h"

#include <QComboBox>
#include <QFrame>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLocale>
#include <QPushButton>
#include <QScrollArea>
#include <QTableWidget>
#include <QVBoxLayout>
#include <cmath>
#include <exception>
#include <map>

#include "core/app_names.h"
#include "core/caught.h"
#include "core/clock.h"
#include "core/text.h"
#include "data/cowork.h"
#include "data/mission_store.h"
#include "gui/toolkit/controls/elided_label.h"
#include "gui/toolkit/controls/empty_state.h"
#include "gui/toolkit/controls/fit_height.h"
#include "gui/toolkit/controls/modals.h"
#include "gui/toolkit/controls/ui_ports.h"
#include "gui/day/looking_back/looking_back_text.h"
#include "gui/toolkit/surfaces/plain_text.h"
#include "gui/theme/icons.h"
#include "gui/theme/palettes.h"
#include "gui/theme/tokens.h"

namespace orvane::gui::looking_back {

namespace tk = theme;

namespace {

QString caption_qss() {
    return QStringLiteral("QLabel { color: %1; font-size: 11px; font-weight: 700; letter-spacing: 1.5px; }")
        .arg(tk::BRAND_TEAL());
}

QLabel* caption(const QString& text, QWidget* parent) {
    QLabel* l = plain(text, "historyCaption", parent);
    theme::palettes::set_stylesheet(l, caption_qss());
    return l;
}

QLabel* note(const QString& text, QWidget* parent) {
    QLabel* l = plain(text, "historyNote", parent);
    l->setWordWrap(true);
    theme::palettes::set_stylesheet(
        l, QStringLiteral("QLabel { color: %1; font-style: italic; }").arg(QString::fromLatin1(tk::TEXT_MUTED)));
    return l;
}

void clear_layout(QWidget* holder) {
    if (!holder || !holder->layout()) return;
    QLayout* lay = holder->layout();
    while (QLayoutItem* item = lay->takeAt(0)) {
        if (QWidget* w = item->widget()) {
            // Out of the page at once; freed once control is back in the
            // event loop (the press that asked may come from inside it).
            w->hide();
            w->setParent(nullptr);
            w->deleteLater();
        }
        delete item;
    }
}

QString tint(const QString& color, double alpha) {
    QColor c(color);
    return QStringLiteral("rgba(%1, %2, %3, %4)").arg(c.red()).arg(c.green()).arg(c.blue()).arg(alpha);
}

QString session_time(const CoworkSession& s) {
    const double t = s.ended_at > 0 ? s.ended_at : s.started_at;
    if (!std::isfinite(t) || t <= 0 || t > 1e11) return QStringLiteral("?");
    const QDateTime local = local_from_epoch(t);
    if (!local.isValid()) return QStringLiteral("?");
    static const QLocale c(QLocale::English, QLocale::UnitedStates);
    return c.toString(local, QStringLiteral("MMM d, h:mm AP"));
}

}  // namespace

QString history_time(double seconds) {
    if (!std::isfinite(seconds) || seconds < 0) seconds = 0;
    const long long s = static_cast<long long>(seconds);
    const long long h = s / 3600, m = (s % 3600) / 60;
    if (h >= 1) return QStringLiteral("%1h %2m").arg(h).arg(m);
    return QStringLiteral("%1m").arg(m);
}

AppSecondsList merge_by_display_name(const AppSecondsList& raw) {
    AppSecondsList merged;
    std::map<std::string, std::size_t> at;
    for (const auto& [app, secs] : raw) {
        std::string name = app_names::app_name(app);
        if (name.empty()) name = app;
        const auto it = at.find(name);
        if (it == at.end()) {
            at.emplace(name, merged.size());
            merged.emplace_back(name, secs);
        } else {
            merged[it->second].second += secs;
        }
    }
    std::stable_sort(merged.begin(), merged.end(), [](const auto& a, const auto& b) { return a.second > b.second; });
    return merged;
}

HistoryPage::HistoryPage(controls::UiPorts& ui, HistorySources sources, QObject* parent)
    : QObject(parent), ui_(ui), sources_(std::move(sources)) {
    setObjectName(QStringLiteral("historyPage"));
}

QWidget* HistoryPage::make_history_tab(bool scrolls) {
    if (!scrolls) {
        auto* block = new QWidget();
        block->setObjectName(QStringLiteral("historySection"));
        auto* col = new QVBoxLayout(block);
        col->setContentsMargins(0, 4, 0, 4);
        col->setSpacing(14);
        build_history_body(col);
        return block;
    }
    auto* outer = new QWidget();
    auto* outer_col = new QVBoxLayout(outer);
    outer_col->setContentsMargins(0, 0, 0, 0);
    auto* scroll = new QScrollArea(outer);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    auto* content = new QWidget();
    auto* col = new QVBoxLayout(content);
    col->setContentsMargins(24, 24, 24, 24);
    col->setSpacing(14);
    build_history_body(col);
    scroll->setWidget(content);
    outer_col->addWidget(scroll);
    return outer;
}

void HistoryPage::build_history_body(QVBoxLayout* layout) {
    QWidget* parent = layout->parentWidget();
    auto* top = new QHBoxLayout();
    QLabel* desc = plain(QStringLiteral("Usage history - how long you spent on each app per day."), "historyDesc",
                         parent);
    desc->setWordWrap(true);
    theme::palettes::set_stylesheet(desc,
                                    QStringLiteral("QLabel { color: %1; }").arg(QString::fromLatin1(tk::TEXT_MUTED)));
    range_ = new QComboBox(parent);
    range_->addItem(QStringLiteral("Today"), 1);
    range_->addItem(QStringLiteral("Last 7 days"), 7);
    range_->addItem(QStringLiteral("Last 30 days"), 30);
    range_->setFixedWidth(140);
    top->addWidget(desc, 1);
    top->addWidget(range_);
    layout->addLayout(top);

    summary_ = plain(QString(), "historySummary", parent);
    summary_->setWordWrap(true);
    theme::palettes::set_stylesheet(summary_, QStringLiteral("QLabel { color: %1; font-weight: 600; }").arg(tk::BRAND_TEAL()));
    layout->addWidget(summary_);

    layout->addWidget(caption(QStringLiteral("Your days"), parent));
    days_ = new QWidget(parent);
    days_->setObjectName(QStringLiteral("historyDays"));
    auto* days_col = new QVBoxLayout(days_);
    days_col->setContentsMargins(0, 0, 0, 0);
    days_col->setSpacing(6);
    layout->addWidget(days_);

    layout->addWidget(caption(QStringLiteral("Per-app time"), parent));
    table_ = new QTableWidget(0, 2, parent);
    table_->setObjectName(QStringLiteral("historyTable"));
    table_->setHorizontalHeaderLabels({QStringLiteral("App"), QStringLiteral("Time")});
    table_->horizontalHeader()->setSectionResizeMode(0, QHeaderView::Stretch);
    table_->horizontalHeader()->setSectionResizeMode(1, QHeaderView::ResizeToContents);
    table_->verticalHeader()->setVisible(false);
    table_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    table_->setSelectionMode(QAbstractItemView::NoSelection);
    table_->setShowGrid(false);
    table_->setFocusPolicy(Qt::NoFocus);
    table_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    table_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    layout->addWidget(table_);
    controls::EmptyStateOptions eo;
    eo.title = QStringLiteral("No app time logged yet");
    eo.body = QStringLiteral("As you work, Orvane tracks how long you spend in each app and it'll show up here.");
    eo.icon = theme::icons::icon_history(QString::fromLatin1(tk::TEXT_MUTED));
    eo.compact = true;
    table_empty_ = new controls::EmptyState(eo, parent);
    layout->addWidget(table_empty_);

    layout->addWidget(caption(QStringLiteral("Past co-working sessions"), parent));
    cowork_ = new QWidget(parent);
    cowork_->setObjectName(QStringLiteral("historyCowork"));
    auto* cw_col = new QVBoxLayout(cowork_);
    cw_col->setContentsMargins(0, 0, 0, 0);
    cw_col->setSpacing(6);
    layout->addWidget(cowork_);
    layout->addStretch(1);

    if (sources_.missions)
        connect(sources_.missions, &MissionStore::mission_changed, this, [this] { refresh_mission_history(); });
    if (sources_.cowork)
        connect(sources_.cowork, &CoworkStore::session_ended, this, [this] { refresh_cowork_history(); });
    connect(range_, &QComboBox::currentIndexChanged, this, [this] { refresh_history(); });
    refresh_history();
    refresh_cowork_history();
}

QComboBox* HistoryPage::range() const { return range_; }
QLabel* HistoryPage::summary() const { return summary_; }
QTableWidget* HistoryPage::table() const { return table_; }

int HistoryPage::range_days(int missing) const {
    if (!range_) return missing;
    return range_->currentData().toInt();
}

void HistoryPage::refresh_history() {
    refresh_mission_history();
    if (!sources_.usage || !summary_ || !table_) return;
    std::optional<AppSecondsList> raw;
    try {
        raw = sources_.usage(range_days(1));
    } catch (const std::exception&) {
        log_caught("history: usage");
        return;
    }
    if (!raw) return;
    double total = 0;
    for (const auto& [app, s] : *raw) total += s;
    const AppSecondsList merged = merge_by_display_name(*raw);
    summary_->setText(QStringLiteral("Total screen time: ") + history_time(total) + QStringLiteral("   across ") +
                      QString::number(merged.size()) + QStringLiteral(" apps"));
    table_->setRowCount(0);
    for (const auto& [name, secs] : merged) {
        const int row = table_->rowCount();
        table_->insertRow(row);
        table_->setItem(row, 0, new QTableWidgetItem(QStringLiteral("  ") + QString::fromStdString(name)));
        table_->setItem(row, 1, new QTableWidgetItem(history_time(secs)));
        table_->setRowHeight(row, 32);
    }
    const bool rows = table_->rowCount() > 0;
    table_->setVisible(rows);
    fit_history_table();
    if (table_empty_) table_empty_->setVisible(!rows);
}

void HistoryPage::fit_history_table() {
    if (table_) controls::fit_to_rows(table_);
}

void HistoryPage::refresh_mission_history() {
    if (!days_) return;
    clear_layout(days_);
    auto* col = static_cast<QVBoxLayout*>(days_->layout());
    if (!sources_.missions) {
        col->addWidget(note(QStringLiteral("Mission history isn't available right now.  Restarting Orvane usually "
                                           "reconnects it."),
                            days_));
        return;
    }
    std::vector<HistoryEntry> entries;
    try {
        entries = sources_.missions->history(range_days(30), true);
    } catch (const std::exception&) {
        log_caught("history: days");
        entries.clear();
    }
    const QDate today = local_now().date();
    const std::string today_iso = today.toString(Qt::ISODate).toStdString();
    // A day planned ahead is no history yet.
    std::erase_if(entries, [&](const HistoryEntry& e) { return e.date > today_iso; });
    if (entries.empty()) {
        controls::EmptyStateOptions o;
        o.title = QStringLiteral("No days in this range yet");
        o.body = QStringLiteral("Every day you put tasks on shows up here: what it was for, how much of the list got "
                                "done and your focus minutes, so you can look back on how your days really went.");
        o.icon = theme::icons::icon_goals(QString::fromLatin1(tk::TEXT_MUTED));
        o.compact = true;
        col->addWidget(new controls::EmptyState(o, days_));
        return;
    }
    for (const HistoryEntry& e : entries) {
        std::string status = to_lower_ascii(trim(e.mission.status));
        if (status.empty()) status = "active";
        QString label, color;
        if (e.date == today_iso && status == "active") {
            label = QStringLiteral("\u25cf In progress");
            color = tk::BRAND_TEAL();
        } else if (status == "completed") {
            label = QStringLiteral("\u2713 Completed");
            color = QString::fromLatin1(tk::SEMANTIC_SUCCESS);
        } else if (status == "abandoned") {
            label = QStringLiteral("\u2717 Let go");
            color = QString::fromLatin1(kLetGoGrey);
        } else {
            label = QStringLiteral("\u25cb Unfinished");
            color = QString::fromLatin1(tk::BRAND_AMBER);
        }
        auto* card = new QFrame(days_);
        card->setObjectName(QStringLiteral("historyDay"));
        theme::palettes::set_stylesheet(
            card, QStringLiteral("QFrame#historyDay { background: rgba(255,255,255,0.03); border: 1px solid %1; "
                                 "border-radius: 10px; }")
                      .arg(tint(color, 0.30)));
        auto* cc = new QVBoxLayout(card);
        cc->setContentsMargins(12, 9, 12, 9);
        cc->setSpacing(4);
        auto* top = new QHBoxLayout();
        QLabel* date = plain(e.date == today_iso ? QStringLiteral("Today") : day_label(e.date), "historyDate", card);
        theme::palettes::set_stylesheet(date, QStringLiteral("QLabel { color: %1; font-weight: 700; }")
                                                  .arg(QString::fromLatin1(tk::TEXT_PRIMARY)));
        QLabel* st = plain(label, "historyStatus", card);
        theme::palettes::set_stylesheet(st, QStringLiteral("QLabel { color: %1; font-weight: 600; }").arg(color));
        top->addWidget(date);
        top->addWidget(st);
        top->addStretch(1);
        QStringList figures;
        if (!e.mission.tasks.empty()) {
            long long done = 0;
            for (const Task& t : e.mission.tasks)
                if (t.status == "completed") ++done;
            figures << QStringLiteral("%1/%2 tasks").arg(done).arg(e.mission.tasks.size());
        }
        const long long focus = round_minutes(e.stats.focused_minutes);
        if (focus != 0) figures << QStringLiteral("%1 min focused").arg(focus);
        if (!figures.isEmpty()) {
            QLabel* f = plain(figures.join(QStringLiteral("   ")), "historyFigures", card);
            theme::palettes::set_stylesheet(f, QStringLiteral("QLabel { color: %1; font-size: 12px; }")
                                                   .arg(QString::fromLatin1(tk::TEXT_MUTED)));
            top->addWidget(f);
        }
        if (status != "completed") {
            auto* mark = new QPushButton(QStringLiteral("?"), card);
            mark->setObjectName(QStringLiteral("historyMark"));
            mark->setFixedSize(20, 20);
            mark->setToolTip(QStringLiteral("Completed this mission? Click to mark it done."));
            mark->setCursor(Qt::PointingHandCursor);
            theme::palettes::set_stylesheet(
                mark, QStringLiteral("QPushButton { border-radius: 10px; border: 1px solid %1; color: %1; "
                                     "background: transparent; font-size: 11px; font-weight: 700; padding: 0; "
                                     "min-height: 18px; max-height: 18px; min-width: 18px; max-width: 18px; }")
                          .arg(QString::fromLatin1(tk::TEXT_MUTED)));
            const std::string d = e.date;
            connect(mark, &QPushButton::clicked, this, [this, d] { mark_past_mission_complete(d); });
            top->addWidget(mark);
        }
        cc->addLayout(top);
        QLabel* goal = plain(goal_line(e.mission.main_goal, is_no_goal_day(e.mission)), "historyGoal", card);
        goal->setWordWrap(true);
        theme::palettes::set_stylesheet(goal, QStringLiteral("QLabel { color: %1; }")
                                                  .arg(QString::fromLatin1(tk::TEXT_SECONDARY)));
        cc->addWidget(goal);
        col->addWidget(card);
    }
}

void HistoryPage::mark_past_mission_complete(const std::string& date) {
    if (!sources_.missions) return;
    const QString name =
        date == local_now().date().toString(Qt::ISODate).toStdString() ? QStringLiteral("today") : day_label(date);
    const bool yes = ui_.confirm(days_ ? days_->window() : nullptr, QStringLiteral("Mark mission completed"),
                                 QStringLiteral("Completed the mission for ") + name +
                                     QStringLiteral("?\n\nThis marks the whole day's mission as done."),
                                 QStringLiteral("Mark as completed"), QStringLiteral("Cancel"));
    if (!yes) return;
    try {
        sources_.missions->set_status(date, "completed");
    } catch (const std::exception&) {
        log_caught("history: mark completed");
    }
    refresh_mission_history();
}

void HistoryPage::refresh_cowork_history() {
    if (!cowork_) return;
    clear_layout(cowork_);
    auto* col = static_cast<QVBoxLayout*>(cowork_->layout());
    if (!sources_.cowork) {
        col->addWidget(note(QStringLiteral("Co-working history isn't available right now.  Restarting Orvane "
                                           "usually reconnects it."),
                            cowork_));
        return;
    }
    std::vector<CoworkSession> sessions;
    try {
        sessions = sources_.cowork->history(static_cast<std::size_t>(cowork_pages_) + 1);
    } catch (const std::exception&) {
        log_caught("history: co-work");
        sessions.clear();
    }
    const bool more = sessions.size() > static_cast<std::size_t>(cowork_pages_);
    if (more) sessions.resize(static_cast<std::size_t>(cowork_pages_));
    if (sessions.empty()) {
        controls::EmptyStateOptions o;
        o.title = QStringLiteral("No co-working sessions yet");
        o.body = QStringLiteral("Start one from the Today tab: ") + QStringLiteral("\"Start co-working,\"") +
                 QStringLiteral(" pick an intent + duration.  Orvane sits with you as a quiet companion for the "
                                "block.  Completed sessions show up here.");
        o.icon = theme::icons::icon_companion(QString::fromLatin1(tk::TEXT_MUTED));
        o.compact = true;
        col->addWidget(new controls::EmptyState(o, cowork_));
        return;
    }
    for (const CoworkSession& s : sessions) {
        const bool done = s.status == COWORK_COMPLETED;
        auto* row = new QFrame(cowork_);
        row->setObjectName(QStringLiteral("historyCoworkRow"));
        const QString border = done ? tint(tk::BRAND_TEAL(), 0.45) : QStringLiteral("rgba(255,255,255,0.10)");
        theme::palettes::set_stylesheet(
            row, QStringLiteral("QFrame#historyCoworkRow { background: rgba(255,255,255,0.03); border: 1px solid %1; "
                                "border-radius: 8px; }")
                     .arg(border));
        auto* line = new QHBoxLayout(row);
        line->setContentsMargins(12, 7, 12, 7);
        QLabel* when = plain(session_time(s), "historyCoworkTime", row);
        theme::palettes::set_stylesheet(when, QStringLiteral("QLabel { color: %1; font-size: 12px; }")
                                                  .arg(QString::fromLatin1(tk::TEXT_MUTED)));
        const QString intent = trim(s.intent).empty() ? QStringLiteral("(no intent)") : QString::fromStdString(s.intent);
        auto* text = new controls::ElidedLabel(intent, row);
        text->setObjectName(QStringLiteral("historyCoworkIntent"));
        text->setToolTip(surfaces::plain_tip(intent));
        const long long actual = static_cast<long long>(std::max(0.0, s.elapsed_seconds) / 60.0);
        QLabel* fig = plain(QStringLiteral("%1  %2 / %3 min")
                                .arg(done ? QStringLiteral("\u2713") : QStringLiteral("\u2717"))
                                .arg(actual)
                                .arg(s.duration_minutes),
                            "historyCoworkFigures", row);
        theme::palettes::set_stylesheet(
            fig, QStringLiteral("QLabel { color: %1; font-size: 12px; }")
                     .arg(done ? tk::BRAND_TEAL() : QString::fromLatin1(tk::TEXT_MUTED)));
        line->addWidget(when);
        line->addWidget(text, 1);
        line->addWidget(fig);
        col->addWidget(row);
    }
    if (more) {
        auto* btn = new QPushButton(QStringLiteral("Show earlier sessions"), cowork_);
        btn->setObjectName(QStringLiteral("historyMore"));
        btn->setToolTip(QStringLiteral("Load another batch of older co-working sessions onto this page."));
        // The button goes with the repaint it asks for: run it once the
        // press has finished.
        connect(btn, &QPushButton::clicked, this, [this] {
            QMetaObject::invokeMethod(this, [this] { show_earlier_cowork_sessions(); }, Qt::QueuedConnection);
        });
        col->addWidget(btn, 0, Qt::AlignLeft);
    }
}

void HistoryPage::show_earlier_cowork_sessions() {
    cowork_pages_ += kCoworkHistoryPage;
    refresh_cowork_history();
}

}  // namespace orvane::gui::looking_back
