#include "gui/day/looking_back/rhythm_page.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

#include "ai/ai_state.h"
#include "ai/goal_engine.h"
#include "core/caught.h"
#include "core/clock.h"
#include "core/config_manager.h"
#include "core/slot_census.h"
#include "data/mission_store.h"
#include "data/rhythm.h"
#include "gui/toolkit/controls/empty_state.h"
#include "gui/day/daily_mission/mission_workers.h"
#include "gui/day/goal_shape_chat/goal_workers.h"
#include "gui/day/looking_back/rhythm_text.h"
#include "gui/toolkit/surfaces/animated_tabs.h"
#include "gui/theme/icons.h"
#include "gui/theme/palettes.h"
#include "gui/theme/tokens.h"

namespace orvane::gui::looking_back {

namespace tk = theme;

namespace {

QString q(const char* s) { return QString::fromUtf8(s); }

QLabel* plain_label(const QString& text, const char* name, QWidget* parent, bool wrap = false) {
    auto* l = new QLabel(parent);
    l->setTextFormat(Qt::PlainText);
    l->setText(text);
    l->setObjectName(QString::fromLatin1(name));
    l->setWordWrap(wrap);
    return l;
}

QString rhythm_qss() {
    return QStringLiteral(
               "QWidget#rhythmPage { background: transparent; }"
               "QLabel#rhythmTitle { color: %1; font-size: 20px; font-weight: 700; }"
               "QLabel#rhythmMeta { color: %2; font-size: 12px; }"
               "QLabel#rhythmExplainer { color: %3; font-size: 13px; }"
               "QPushButton#rhythmRefresh { background: %4; color: %5; border: none; border-radius: 8px; "
               "padding: 0 16px; min-height: 32px; font-weight: 700; }"
               "QPushButton#rhythmRefresh:disabled { background: rgba(255,255,255,0.08); color: %6; }"
               "QScrollArea#rhythmScroll, QWidget#rhythmContent { background: transparent; border: none; }"
               "QFrame#rhythmNote { background: rgba(255,255,255,0.04); border: 1px solid %7; border-radius: 10px; }"
               "QLabel#rhythmNoteText { color: %3; font-size: 13px; background: transparent; }"
               "QLabel#rhythmInsightsHeader { color: %8; font-size: 11px; font-weight: 700; letter-spacing: 1px; }"
               "QFrame#rhythmInsight { background: rgba(24,200,200,0.06); border: none; border-left: 3px solid %4; "
               "border-radius: 6px; }"
               "QLabel#rhythmInsightText { color: %1; font-size: 14px; background: transparent; }"
               "QLabel#rhythmNumbersHeader { color: %1; font-size: 15px; font-weight: 700; padding-top: 6px; }"
               "QLabel#rhythmLabel { color: %2; font-size: 13px; min-width: 180px; }"
               "QLabel#rhythmValue { color: %1; font-size: 13px; font-weight: 600; }"
               "QLabel#rhythmDriftHeader { color: %2; font-size: 12px; font-weight: 700; padding-top: 6px; }"
               "QLabel#rhythmDriftLine { color: %3; font-size: 13px; }")
        .arg(QString::fromLatin1(tk::TEXT_PRIMARY), QString::fromLatin1(tk::TEXT_MUTED),
             QString::fromLatin1(tk::TEXT_SECONDARY), tk::BRAND_TEAL(), QString::fromLatin1(tk::TEXT_ON_BRAND),
             QString::fromLatin1(tk::TEXT_DISABLED), QString::fromLatin1(tk::BORDER_SUBTLE),
             QString::fromLatin1(tk::DEFAULT_TEXT_BRAND_SOFT));
}

}  // namespace

RhythmPage::RhythmPage(RhythmSources sources, QObject* parent) : QObject(parent), sources_(std::move(sources)) {
    wiring::note("RhythmSources", sources_);
}

QWidget* RhythmPage::make_rhythm_tab() {
    auto* page = new QWidget;
    page->setObjectName(QStringLiteral("rhythmPage"));
    theme::palettes::set_stylesheet(page, rhythm_qss());
    auto* col = new QVBoxLayout(page);
    col->setContentsMargins(24, 24, 24, 24);
    col->setSpacing(14);
    auto* header = new QHBoxLayout();
    header->addWidget(plain_label(q(kRhythmTitle), "rhythmTitle", page));
    header->addStretch(1);
    refresh_ = new QPushButton(QStringLiteral("Refresh"), page);
    refresh_->setObjectName(QStringLiteral("rhythmRefresh"));
    refresh_->setCursor(Qt::PointingHandCursor);
    refresh_->setAutoDefault(false);
    header->addWidget(refresh_);
    col->addLayout(header);
    meta_ = plain_label(QString(), "rhythmMeta", page);
    col->addWidget(meta_);
    col->addWidget(plain_label(q(kRhythmExplainer), "rhythmExplainer", page, true));
    auto* scroll = new QScrollArea(page);
    scroll->setObjectName(QStringLiteral("rhythmScroll"));
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    content_ = new QWidget(scroll);
    content_->setObjectName(QStringLiteral("rhythmContent"));
    column_ = new QVBoxLayout(content_);
    column_->setContentsMargins(0, 0, 0, 0);
    column_->setSpacing(10);
    scroll->setWidget(content_);
    col->addWidget(scroll, 1);
    page_ = page;

    connect(refresh_, &QPushButton::clicked, this, &RhythmPage::refresh_rhythm_now);
    if (sources_.rhythm) {
        connect(sources_.rhythm, &RhythmStore::rhythm_changed, page, [this] { render_rhythm(); });
        connect(sources_.rhythm, &RhythmStore::pass_running_changed, page,
                [this](bool running) { show_pass_running(running); });
    }
    render_rhythm();
    show_pass_running(sources_.rhythm && sources_.rhythm->pass_running());
    return page;
}

void RhythmPage::show_pass_running(bool running) {
    if (refresh_) {
        refresh_->setEnabled(!running);
        refresh_->setText(running ? q(kRefreshing) : QStringLiteral("Refresh"));
    }
    if (refresh_now_) refresh_now_->setEnabled(!running);
}

void RhythmPage::clear_rhythm_content() {
    if (!column_) return;
    refresh_now_ = nullptr;
    while (QLayoutItem* item = column_->takeAt(0)) {
        if (QWidget* w = item->widget()) {
            w->hide();
            w->deleteLater();
        }
        delete item;
    }
}

void RhythmPage::render_rhythm() {
    if (!column_ || !content_) return;
    clear_rhythm_content();
    QWidget* box = content_;
    std::optional<RhythmReport> report;
    try {
        if (sources_.rhythm) report = sources_.rhythm->latest();
    } catch (...) {
        log_caught("rhythm page: read the report");
    }
    if (!report) {
        controls::EmptyStateOptions o;
        o.title = q(kNoRhythmTitle);
        o.body = q(kNoRhythmBody);
        o.icon = theme::icons::icon_history(QString::fromLatin1(tk::TEXT_MUTED));
        o.cta_label = QStringLiteral("Refresh now");
        QPointer<RhythmPage> self(this);
        o.on_cta = [self] {
            try {
                if (self) self->refresh_rhythm_now();
            } catch (...) {
                log_caught("rhythm page: refresh now");
            }
        };
        auto* empty = new controls::EmptyState(o, box);
        refresh_now_ = empty->cta_button();
        column_->addWidget(empty);
        column_->addStretch(1);
        if (meta_) meta_->setText(q(kNeverRefreshed));
        show_pass_running(sources_.rhythm && sources_.rhythm->pass_running());
        return;
    }
    if (meta_) meta_->setText(rhythm_meta(*report));
    if (!report->has_enough_data) {
        auto* note = new QFrame(box);
        note->setObjectName(QStringLiteral("rhythmNote"));
        auto* nl = new QVBoxLayout(note);
        nl->setContentsMargins(14, 12, 14, 12);
        nl->addWidget(plain_label(q(kNotEnoughData), "rhythmNoteText", note, true));
        column_->addWidget(note);
        column_->addStretch(1);
        return;
    }
    if (!report->insights.empty()) {
        column_->addWidget(plain_label(QStringLiteral("Patterns worth knowing"), "rhythmInsightsHeader", box));
        for (const std::string& sentence : report->insights) {
            auto* card = new QFrame(box);
            card->setObjectName(QStringLiteral("rhythmInsight"));
            auto* cl = new QVBoxLayout(card);
            cl->setContentsMargins(14, 10, 14, 10);
            cl->addWidget(plain_label(QString::fromStdString(sentence), "rhythmInsightText", card, true));
            column_->addWidget(card);
        }
    }
    column_->addWidget(plain_label(QStringLiteral("The numbers"), "rhythmNumbersHeader", box));
    const char* const labels[] = {"Peak focus window", "Best weekday", "Drift-prone weekday", "Mission completion"};
    const std::vector<QString> values = rhythm_numbers(*report);
    for (std::size_t i = 0; i < values.size(); ++i) {
        auto* row = new QWidget(box);
        auto* rl = new QHBoxLayout(row);
        rl->setContentsMargins(0, 0, 0, 0);
        rl->setSpacing(12);
        QLabel* label = plain_label(QString::fromLatin1(labels[i]), "rhythmLabel", row);
        label->setMinimumWidth(180);
        rl->addWidget(label);
        rl->addWidget(plain_label(values[i], "rhythmValue", row, true), 1);
        column_->addWidget(row);
    }
    const std::vector<QString> drift = rhythm_drift_lines(*report);
    if (!drift.empty()) {
        column_->addWidget(plain_label(QStringLiteral("When you drift, you go here"), "rhythmDriftHeader", box));
        for (const QString& line : drift) column_->addWidget(plain_label(line, "rhythmDriftLine", box));
    }
    column_->addStretch(1);
}

void RhythmPage::refresh_rhythm_now() {
    std::shared_ptr<ai::GoalEngine> engine;
    try {
        if (sources_.engine) engine = sources_.engine();
    } catch (...) {
        log_caught("rhythm page: the engine");
    }
    if (!engine) {
        if (sources_.dev_toast) sources_.dev_toast(q(kEngineNotReady), false);
        return;
    }
    RhythmStore* rhythm = sources_.rhythm;
    if (!rhythm) return;
    // A pass already running (this page's or the weekly job's) is the answer.
    if (!rhythm->try_begin_pass()) return;
    show_pass_running(true);
    MissionStore* missions = sources_.missions;
    ::orvane::ProfileStore* profiles = sources_.profiles;
    ConfigManager* config = sources_.config;
    auto* worker = new goal_shape::CallWorker([engine, rhythm, missions, profiles, config]() -> json {
        try {
            if (missions) engine->refresh_rhythm_now(*missions, *rhythm, profiles);
        } catch (...) {
            log_caught("rhythm refresh (manual)");
        }
        // Stamped after every attempt: the weekly job then waits a week.
        try {
            if (config) settings::last_rhythm_refresh_at.set(*config, now());
        } catch (...) {
            log_caught("rhythm refresh: the stamp");
        }
        rhythm->end_pass();
        return json(true);
    });
    worker->setObjectName(QStringLiteral("rhythm-refresh-manual"));
    QPointer<RhythmPage> self(this);
    connect(worker, &goal_shape::CallWorker::done, this, [self] {
        if (!self) return;
        self->show_pass_running(self->sources_.rhythm && self->sources_.rhythm->pass_running());
        self->render_rhythm();
    }, Qt::QueuedConnection);
    daily_mission::keep_worker_alive(worker);
    worker->start();
}

QWidget* make_insights_tab(QWidget* rhythm, QWidget* history) {
    auto* tabs = new surfaces::AnimatedTabWidget;
    tabs->setObjectName(QStringLiteral("insightsTabs"));
    if (rhythm) tabs->addTab(rhythm, QStringLiteral("Rhythm"));
    if (history) tabs->addTab(history, QStringLiteral("History"));
    return tabs;
}

}  // namespace orvane::gui::looking_back
