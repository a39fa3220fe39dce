#include "gui/day/looking_back/looking_back.h"

#include <QApplication>
#include <QClipboard>
#include <QCoreApplication>
#include <QFontDatabase>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMimeData>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QStandardPaths>
#include <QVBoxLayout>
#include <atomic>
#include <exception>

#include "ai/profile_store.h"
#include "core/caught.h"
#include "core/config_manager.h"
#include "core/handover.h"
#include "core/log.h"
#include "core/settings.h"
#include "core/text.h"
#include "core/worker_threads.h"
#include "ai/ai_state.h"
#include "data/mission_store.h"
#include "data/task_in_hand.h"
#include "data/today_tasks.h"
#include "data/wins_store.h"
#include "gui/toolkit/controls/modals.h"
#include "gui/toolkit/controls/sizing.h"
#include "gui/toolkit/controls/ui_ports.h"
#include "gui/window_api/page_host.h"
#include "gui/day/day_page/day_pages.h"
#include "gui/day/looking_back/week_report.h"
#include "gui/day/looking_back/weekly_review_dialog.h"
#include "gui/day/looking_back/wins_dialog.h"
#include "gui/toolkit/surfaces/error_messages.h"
#include "gui/theme/palettes.h"
#include "gui/theme/tokens.h"
#include "gui/day/today/delays.h"
#include "gui/day/today/mission_hero.h"
#include "gui/day/today/today_page.h"

namespace orvane::gui::looking_back {

namespace tk = theme;

namespace {

template <class F>
void quietly(const char* what, F&& fn) {
    try {
        fn();
    } catch (const std::exception&) {
        log_caught(what);
    } catch (...) {
        log_caught(what);
    }
}

QString preview_qss() {
    return QStringLiteral(
               "QDialog#shareWeek { background: %1; }"
               "QLabel#shareNote { color: %2; font-size: 13px; }"
               "QPlainTextEdit#shareText { background: %3; color: %4; border: 1px solid rgba(255,255,255,0.10); "
               "border-radius: 8px; padding: 8px; }"
               "QPushButton#shareOutline { background: transparent; color: %4; border: 1px solid "
               "rgba(255,255,255,0.22); border-radius: 8px; padding: 7px 14px; }"
               "QPushButton#shareClose { background: %5; color: #0F1115; border: none; border-radius: 8px; "
               "padding: 7px 18px; font-weight: 700; }")
        .arg(QString::fromLatin1(tk::BG_ELEVATED), QString::fromLatin1(tk::TEXT_SECONDARY),
             QString::fromLatin1(tk::BG_INPUT), QString::fromLatin1(tk::TEXT_PRIMARY), tk::BRAND_TEAL());
}

QString all_done_qss() {
    return QStringLiteral(
               "QDialog#allDone { background: %1; }"
               "QLabel#allDoneHeading { color: %2; font-size: 18px; font-weight: 700; }"
               "QLabel#allDoneLead { color: %3; font-size: 13px; }"
               "QPushButton#allDonePrimary { background: %4; color: #0F1115; border: none; border-radius: 8px; "
               "padding: 7px 16px; font-weight: 700; }"
               "QPushButton#allDoneSecondary { background: transparent; color: %2; border: 1px solid "
               "rgba(255,255,255,0.18); border-radius: 8px; padding: 7px 14px; }")
        .arg(QString::fromLatin1(tk::BG_ELEVATED), QString::fromLatin1(tk::TEXT_PRIMARY),
             QString::fromLatin1(tk::TEXT_MUTED), tk::BRAND_TEAL());
}

}  // namespace

std::function<RitualSummary(const RitualResult&)> ritual_on_store(MissionStore* store) {
    return [store](const RitualResult& r) {
        return apply_ritual(store, r.roll_task_ids, r.tomorrow_goal, r.plan_tomorrow);
    };
}

LookingBack::LookingBack(dashboard::PageHost& window, today::TodayPage& today, LookingBackOptions options)
    : QObject(&window.widget()), window_(&window), ui_(window.ui()), page_(&today), options_(std::move(options)),
      reflecting_(std::make_shared<std::atomic<bool>>(false)) {
    setObjectName(QStringLiteral("lookingBack"));
}

// A reflection still being asked for is not waited for: its thread holds
// its own copies, and the way out waits for it (a held thread).
LookingBack::~LookingBack() = default;

std::shared_ptr<today::Delays> LookingBack::delays() const {
    return today::delays_or_real(page_ ? page_->delays() : nullptr);
}

int LookingBack::run_dialog(QDialog& dialog) { return ui_.run_dialog(dialog); }

// ---------------------------------------------------------------- All done

void LookingBack::offer_post_mission_choice() {
    if (!window_) return;
    if (!window_->widget().isVisible()) return;
    MissionStore* store = window_->stores().mission_store;
    std::optional<DailyMission> day;
    if (store) quietly("all done: read", [&] { day = store->today_mission(); });
    QDialog dialog(window_);
    dialog.setObjectName(QStringLiteral("allDone"));
    dialog.setWindowTitle(QStringLiteral("All done"));
    dialog.setModal(true);
    dialog.setMinimumWidth(420);
    theme::palettes::set_stylesheet(&dialog, all_done_qss());
    auto* col = new QVBoxLayout(&dialog);
    col->setContentsMargins(24, 20, 24, 18);
    col->setSpacing(10);
    const bool plain_list = !day || is_no_goal_day(*day);
    auto* heading = new QLabel(plain_list ? QStringLiteral("That's everything on your list.")
                                          : QStringLiteral("That's today's mission done."),
                               &dialog);
    heading->setObjectName(QStringLiteral("allDoneHeading"));
    auto* lead = new QLabel(QStringLiteral("Are you done for the day, or is there more?"), &dialog);
    lead->setObjectName(QStringLiteral("allDoneLead"));
    col->addWidget(heading);
    col->addWidget(lead);
    auto* row = new QHBoxLayout();
    row->addStretch(1);
    int choice = 0;
    const auto add = [&](const QString& text, bool primary, int code) {
        auto* b = new QPushButton(text, &dialog);
        b->setObjectName(primary ? QStringLiteral("allDonePrimary") : QStringLiteral("allDoneSecondary"));
        b->setAutoDefault(false);
        QObject::connect(b, &QPushButton::clicked, &dialog, [&dialog, &choice, code] {
            choice = code;
            dialog.accept();
        });
        row->addWidget(b);
    };
    add(QStringLiteral("Add a task"), true, 1);
    add(QStringLiteral("New mission"), false, 2);
    add(QStringLiteral("Done for the day"), false, 3);
    col->addLayout(row);
    const int code = run_dialog(dialog);
    // A test answers with the choice's code; the window with the buttons.
    if (choice == 0 && code >= 1 && code <= 3) choice = code;
    if (choice == 1) post_mission_add_task();
    else if (choice == 2) post_mission_new();
    else if (choice == 3) post_mission_done_for_day();
}

void LookingBack::post_mission_add_task() {
    if (!window_) return;
    quietly("all done: clear done for day", [&] { clear_done_for_day(window_->config()); });
    quietly("all done: today tab", [&] {
        for (const QString& label : window_->tab_labels())
            if (label.contains(QStringLiteral("today"), Qt::CaseInsensitive)) {
                window_->switch_to_tab(label);
                break;
            }
    });
    quietly("all done: add field", [&] {
        if (page_ && page_->add_task_input()) page_->add_task_input()->setFocus();
    });
}

void LookingBack::post_mission_new() {
    if (!window_) return;
    try {
        if (auto* pages = day_page::day_pages_of(*window_)) pages->open_new_mission_page();
    } catch (const std::exception& e) {
        log::warningf("new mission page could not open [%s]", std::string(typeid(e).name()));
    }
}

void LookingBack::post_mission_done_for_day() {
    if (!window_) return;
    const std::string today = today_str();
    quietly("done for day: stamp", [&] {
        if (window_->config()) settings::done_for_day.set(*window_->config(), today);
    });
    quietly("done for day: complete", [&] {
        if (MissionStore* store = window_->stores().mission_store) store->mark_today_complete();
        if (page_) page_->refresh_today();
    });
    quietly("done for day: toast", [&] {
        ui_.toast(window_, QStringLiteral("success"),
                  QStringLiteral("Done for the day.  I'll stay quiet until tomorrow."));
    });
    WinsStore* wins = window_->stores().wins_store;
    if (!wins) return;
    bool none_today = false;
    quietly("done for day: wins", [&] { none_today = wins->today().empty(); });
    if (!none_today) return;
    const QPointer<LookingBack> self(this);
    delays()->after(kWinsAfterDoneMs, [self] {
        if (self) self->open_wins(true);
    });
}

// ---------------------------------------------------------------- wrap-up

void LookingBack::wrap_up_the_day() {
    if (!window_) return;
    MissionStore* store = window_->stores().mission_store;
    if (!store) return;
    std::optional<DailyMission> day;
    quietly("wrap up: read", [&] { day = store->today_mission(); });
    if (!day) {
        ui_.toast(window_, QStringLiteral("warning"), QStringLiteral("Nothing on today's list to wrap up yet."));
        return;
    }
    std::string status = to_lower_ascii(trim(day->status));
    if (status.empty()) status = "active";
    if (status == "completed" || status == "done") {
        ui_.toast(window_, QStringLiteral("info"), QStringLiteral("Today is already wrapped up."));
        return;
    }
    bool planned = false;
    try {
        long long focused = 0;
        quietly("wrap up: focus", [&] {
            const double m = store->get_stats(day->date).focused_minutes;
            if (m > 0 && std::isfinite(m)) focused = static_cast<long long>(m);
        });
        long long wins = 0;
        quietly("wrap up: wins", [&] {
            if (WinsStore* w = window_->stores().wins_store) wins = static_cast<long long>(w->today().size());
        });
        QString name;
        quietly("wrap up: name", [&] {
            if (auto* profiles = dynamic_cast<ai::ProfileStore*>(window_->stores().profile_store)) {
                const json p = profiles->profile();
                if (p.is_object() && p.value("display_name", json()).is_string())
                    name = QString::fromStdString(trim(p["display_name"].get<std::string>()));
            }
        });
        ShutdownRitualDialog dialog(*day, focused, wins, name, window_);
        run_dialog(dialog);
        if (!dialog.result_data()) return;
        const RitualResult r = *dialog.result_data();
        const RitualSummary summary = options_.apply ? options_.apply(r) : RitualSummary{};
        planned = summary.planned;
        wrapped_planned_tomorrow_ = planned;
        if (dialog.exit_after()) {
            ui_.record_exit(kRitualExitReason);
            // Quit only once today's and tomorrow's records are on disk.
            store->flush();
            ui_.quit();
            return;
        }
    } catch (const std::exception& e) {
        log::warningf("shutdown ritual failed [%s] - falling back to plain wrap-up", std::string(typeid(e).name()));
        quietly("wrap up: fallback", [&] {
            if (auto fresh = store->today_mission()) {
                // Open tasks are let go as well: a completed day holding an
                // open task would be reopened by the next repaint.
                for (Task& t : fresh->tasks)
                    if (is_open(t)) t.status = "skipped";
                fresh->status = "completed";
                store->set_mission(*fresh);
            }
        });
        planned = false;
        wrapped_planned_tomorrow_ = false;
    }
    quietly("wrap up: celebrate", [&] {
        if (page_) today::celebrate_mission_complete(page_->delays(), window_, page_->mission_hero());
    });
    quietly("wrap up: sound", [&] { ui_.play_sound("mission_complete", window_->config()); });
    quietly("wrap up: toast", [&] {
        ui_.toast(window_, QStringLiteral("success"), QStringLiteral("Day wrapped.  Firing reflection\u2026"));
    });
    quietly("wrap up: repaint", [&] {
        if (page_) {
            page_->refresh_today();
            page_->refresh_today_activity();
        }
    });
    if (!planned) {
        const QPointer<LookingBack> self(this);
        delays()->after(kAllDoneAfterWrapUpMs, [self] {
            if (self) self->offer_post_mission_choice();
        });
    }
    start_reflection();
}

void LookingBack::start_reflection() {
    if (!options_.reflection || !window_) return;
    // One at a time; the flag is the thread's own, so it may outlive this.
    if (reflecting_->exchange(true)) return;
    auto busy = reflecting_;
    auto ask = options_.reflection;
    const QPointer<LookingBack> self(this);
    const std::string today = today_str();
    try {
        workers::start(kReflectionThread, [busy, ask, self, today] {
            std::optional<std::string> text;
            try {
                text = ask();
            } catch (...) {
                text.reset();
            }
            if (text && !trim(*text).empty())
                on_gui_while(self, [self, text = *text, today] { self->post_reflection(text, today); });
            busy->store(false);
        });
    } catch (...) {
        log_caught("reflection: its thread");
        reflecting_->store(false);
    }
}

void LookingBack::post_reflection(const std::string& text, const std::string& today) {
    quietly("reflection: post", [&] {
        if (options_.add_assistant_message) options_.add_assistant_message(text);
    });
    quietly("reflection: show", [&] {
        if (options_.show_chat) options_.show_chat();
    });
    quietly("reflection: stamp", [&] {
        if (window_ && window_->config()) settings::last_daily_reflection_date.set(*window_->config(), today);
    });
}

void LookingBack::reset_today_mission() {
    if (!window_) return;
    MissionStore* store = window_->stores().mission_store;
    if (!store) return;
    if (!ui_.confirm(window_, QStringLiteral("Reset today"),
                     QStringLiteral("Clear today's list and mission, and start fresh? The task log keeps a "
                                    "record of what was on it."),
                     QStringLiteral("Yes"), QStringLiteral("No")))
        return;
    quietly("reset today", [&] { store->reset_today(); });
    quietly("reset today: repaint", [&] {
        if (page_) page_->refresh_today();
    });
}

// ---------------------------------------------------------------- windows

void LookingBack::open_wins(bool focus_input) {
    if (!window_) return;
    WinsStore* wins = window_->stores().wins_store;
    if (!wins) {
        ui_.toast(window_, QStringLiteral("info"), QString::fromLatin1(kWinsNotAvailable));
        return;
    }
    try {
        WinsDialog dialog(wins, window_->stores().mission_store, window_, focus_input);
        run_dialog(dialog);
    } catch (const std::exception&) {
        log_caught("wins: open");
        ui_.toast(window_, QStringLiteral("error"), QString::fromLatin1(kWinsCouldNotOpen));
    }
}

void LookingBack::open_weekly_review() {
    if (!window_) return;
    MissionStore* store = window_->stores().mission_store;
    if (!store) return;
    try {
        WeeklyReviewDialog dialog(store, window_);
        run_dialog(dialog);
    } catch (const std::exception&) {
        log_caught("weekly review: open");
        ui_.toast(window_, QStringLiteral("error"), QString::fromLatin1(kReviewCouldNotOpen));
    }
}

void LookingBack::copy_unrecorded(const QString& text) {
    QClipboard* clipboard = QGuiApplication::clipboard();
    if (!clipboard) return;
    auto* data = new QMimeData;
    data->setText(text);
    // Clipboard histories leave these out (X11 and Windows names).
    data->setData(QStringLiteral("x-kde-passwordManagerHint"), QByteArrayLiteral("secret"));
    data->setData(QStringLiteral("application/x-qt-windows-mime;value=\"ExcludeClipboardContentFromMonitorProcessing\""),
                  QByteArray(4, '\0'));
    clipboard->setMimeData(data, QClipboard::Clipboard);
}

void LookingBack::open_share_week_dialog() {
    if (!window_) return;
    std::string text;
    try {
        WeekReportSources s;
        s.missions = window_->stores().mission_store;
        s.rhythm = window_->stores().rhythm_store;
        s.brain_dump = window_->stores().brain_dump_store;
        text = build_week_report(s);
    } catch (const std::exception& e) {
        ui_.alert(window_, QStringLiteral("Share my week"),
                  QStringLiteral("Couldn't build the report: ") + controls::plain_html(QString::fromUtf8(e.what())));
        return;
    }
    const QString report = QString::fromStdString(text);
    quietly("share week: clipboard", [&] { copy_unrecorded(report); });
    show_share_week_preview(report);
}

void LookingBack::show_share_week_preview(const QString& text) {
    if (!window_) return;
    QDialog dialog(window_);
    dialog.setObjectName(QStringLiteral("shareWeek"));
    dialog.setWindowTitle(QStringLiteral("My week"));
    dialog.setModal(true);
    dialog.setMinimumSize(620, 540);
    theme::palettes::set_stylesheet(&dialog, preview_qss());
    auto* col = new QVBoxLayout(&dialog);
    col->setContentsMargins(20, 18, 20, 16);
    col->setSpacing(10);
    auto* note = new QLabel(QStringLiteral("It's already on your clipboard: paste it into a text, an e-mail, Slack or "
                                           "wherever you talk with the person who keeps you on track."),
                            &dialog);
    note->setObjectName(QStringLiteral("shareNote"));
    note->setWordWrap(true);
    col->addWidget(note);
    auto* box = new QPlainTextEdit(&dialog);
    box->setObjectName(QStringLiteral("shareText"));
    box->setPlainText(text);
    QFont mono(QStringList{QStringLiteral("Consolas"), QStringLiteral("Cascadia Code")});
    mono.setStyleHint(QFont::Monospace);
    mono.setFamilies({QStringLiteral("Consolas"), QStringLiteral("Cascadia Code"),
                      QFontDatabase::systemFont(QFontDatabase::FixedFont).family()});
    box->setFont(mono);
    col->addWidget(box, 1);
    auto* row = new QHBoxLayout();
    row->addStretch(1);
    auto* copy = new QPushButton(QStringLiteral("Copy again"), &dialog);
    copy->setObjectName(QStringLiteral("shareOutline"));
    auto* save = new QPushButton(QStringLiteral("Save as .md"), &dialog);
    save->setObjectName(QStringLiteral("shareOutline"));
    auto* close = new QPushButton(QStringLiteral("Close"), &dialog);
    close->setObjectName(QStringLiteral("shareClose"));
    for (QPushButton* b : {copy, save, close}) {
        b->setAutoDefault(false);
        row->addWidget(b);
    }
    col->addLayout(row);
    QObject::connect(copy, &QPushButton::clicked, &dialog, [this, box, &dialog] {
        quietly("share week: copy", [&] { copy_unrecorded(box->toPlainText()); });
        quietly("share week: toast",
                [&] { ui_.toast(&dialog, QStringLiteral("success"), QStringLiteral("Copied to clipboard")); });
    });
    QObject::connect(save, &QPushButton::clicked, &dialog, [this, box, &dialog] {
        const QString proposed = QString::fromStdString(week_report_file_name());
        const QString dir = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
        const QString path = ui_.save_file(&dialog, QStringLiteral("Save week report"),
                                           dir.isEmpty() ? proposed : dir + QLatin1Char('/') + proposed,
                                           QStringLiteral("Markdown (*.md);;Text (*.txt);;All Files (*)"));
        if (path.isEmpty()) return;
        if (!save_week_report(path.toStdString(), box->toPlainText().toStdString())) {
            ui_.alert(&dialog, QStringLiteral("Couldn't save"),
                      friendly_error(QStringLiteral("could not write file"), QStringLiteral("save")));
            return;
        }
        quietly("share week: toast",
                [&] { ui_.toast(&dialog, QStringLiteral("success"), QStringLiteral("Saved to ") + path); });
    });
    QObject::connect(close, &QPushButton::clicked, &dialog, &QDialog::accept);
    run_dialog(dialog);
}

// ---------------------------------------------------------------- install

LookingBack* install_looking_back(dashboard::PageHost& window, today::TodayPage& today, LookingBackOptions options) {
    auto* lb = new LookingBack(window, today, std::move(options));
    const QPointer<LookingBack> p(lb);
    today::TodayActions& a = today.actions();
    a.wrap_up_the_day = [p](today::TodayPage&) {
        if (p) p->wrap_up_the_day();
    };
    a.reset_today_mission = [p](today::TodayPage&) {
        if (p) p->reset_today_mission();
    };
    a.open_wins = [p](today::TodayPage&) {
        if (p) p->open_wins(false);
    };
    a.open_weekly_review = [p](today::TodayPage&) {
        if (p) p->open_weekly_review();
    };
    a.open_share_week_dialog = [p](today::TodayPage&) {
        if (p) p->open_share_week_dialog();
    };
    today.window().tasks.offer_post_mission_choice = [p] {
        if (p) p->offer_post_mission_choice();
    };
    today.controls_follow_actions();
    return lb;
}

LookingBack* looking_back_of(dashboard::PageHost& window) {
    return window.widget().findChild<LookingBack*>(QStringLiteral("lookingBack"), Qt::FindDirectChildrenOnly);
}

}  // namespace orvane::gui::looking_back
