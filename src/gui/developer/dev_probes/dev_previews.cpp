#include "gui/developer/dev_probes/dev_previews.h"

#include <QDate>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QStringList>
#include <QtEndian>
#include <cmath>
#include <stdexcept>

#include "core/caught.h"
#include "core/companion_schedule.h"
#include "core/config_manager.h"
#include "core/launch_mode.h"
#include "core/log.h"
#include "core/slot_census.h"
#include "data/day_records.h"
#include "data/dictation_history.h"
#include "data/mission_store.h"
#include "gui/toolkit/controls/modals.h"
#include "gui/toolkit/controls/ui_ports.h"
#include "gui/developer/dev_probes/text_helpers.h"
#include "gui/preferences/feedback/feedback_dialog.h"
#include "gui/day/looking_back/shutdown_ritual.h"
#include "gui/toolkit/surfaces/floating_message.h"
#include "gui/toolkit/surfaces/say.h"
#include "gui/anywhere/text_tools/text_tools.h"

namespace orvane::gui::dev_probes {

const std::vector<QString> DEV_FLOATING_MESSAGES = {
    QStringLiteral("Select some text first, then press the rewrite hotkey."),
    QStringLiteral("No audio came through. Check your microphone in Settings, Voice input. This one is longer on "
                   "purpose, so the wrap and the reading time can both be seen."),
};

const std::vector<std::pair<QString, QString>> DEV_ANYWHERE_MESSAGES = {
    {QStringLiteral("Eye break: look at something ~20 ft away for 20 seconds."), QString()},
    {QStringLiteral("3 cards ready to review."), QStringLiteral("Review")},
    {QStringLiteral("Set reminder?  Call the dentist at 3:00 PM"), QStringLiteral("Yes")},
};

namespace {

QString hh_mm(int minutes) {
    minutes = ((minutes % 1440) + 1440) % 1440;
    return QStringLiteral("%1:%2")
        .arg(minutes / 60, 2, 10, QLatin1Char('0'))
        .arg(minutes % 60, 2, 10, QLatin1Char('0'));
}

QString stored_kind(const json& v) {
    if (v.is_null()) return QStringLiteral("nothing");
    if (v.is_array()) return QStringLiteral("list ") + q(dump_spaced(v));
    if (v.is_number()) return QStringLiteral("number ") + q(dump_spaced(v));
    if (v.is_string()) return QStringLiteral("text ") + q(dump_spaced(v));
    return QStringLiteral("other ") + q(dump_spaced(v));
}

void put_le16(QByteArray& b, quint16 v) {
    char c[2];
    qToLittleEndian(v, c);
    b.append(c, 2);
}
void put_le32(QByteArray& b, quint32 v) {
    char c[4];
    qToLittleEndian(v, c);
    b.append(c, 4);
}

}  // namespace

// ---------------------------------------------------------- the tone

std::int16_t tone_sample(int i) {
    const double envelope =
        std::min({1.0, static_cast<double>(i) / TONE_RAMP, static_cast<double>(TONE_FRAMES - i) / TONE_RAMP});
    const double v = 0.4 * envelope * 32767.0 * std::sin(2.0 * M_PI * 440.0 * i / TONE_RATE);
    return static_cast<std::int16_t>(std::trunc(v));
}

QByteArray tone_wav() {
    const quint32 data_bytes = TONE_FRAMES * 2;
    QByteArray b;
    b.reserve(44 + static_cast<int>(data_bytes));
    b.append("RIFF", 4);
    put_le32(b, 36 + data_bytes);
    b.append("WAVE", 4);
    b.append("fmt ", 4);
    put_le32(b, 16);
    put_le16(b, 1);  // PCM
    put_le16(b, 1);  // one channel
    put_le32(b, TONE_RATE);
    put_le32(b, TONE_RATE * 2);  // bytes a second
    put_le16(b, 2);              // bytes a frame
    put_le16(b, 16);
    b.append("data", 4);
    put_le32(b, data_bytes);
    for (int i = 0; i < TONE_FRAMES; ++i) put_le16(b, static_cast<quint16>(tone_sample(i)));
    return b;
}

QString ensure_tone_file(const QString& folder) {
    if (!QDir().mkpath(folder)) throw std::runtime_error("the media folder cannot be made");
    const QString path = QDir(folder).filePath(QString::fromLatin1(TONE_FILE));
    if (QFileInfo::exists(path)) return path;
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly)) throw std::runtime_error("the tone file cannot be written");
    const QByteArray bytes = tone_wav();
    if (file.write(bytes) != bytes.size() || !file.commit())
        throw std::runtime_error("the tone file cannot be written");
    return path;
}

// ---------------------------------------------------------- the readouts

QString companion_schedule_text(const json& chat, const json& settings, int weekday) {
    namespace cs = companion_schedule;
    const json section = chat.is_object() ? chat : json::object();
    const json set = settings.is_object() ? settings : json::object();
    const json days = section.contains("days") ? section["days"] : json();
    const int start = cs::clock_minutes(section.value("start_time", json("09:00")), "09:00").value_or(9 * 60);
    const int end = cs::clock_minutes(section.value("end_time", json("21:00")), "21:00").value_or(21 * 60);
    const bool enabled = get_bool(section, "enabled", true);
    const bool checkins = get_bool(section, "checkins_enabled", false);
    const json interval = section.value("checkin_interval_minutes", json(30));
    const int target = cs::clock_minutes(set.value("daily_reflection_time", json("21:00")), "21:00").value_or(21 * 60);
    const bool reflection_on = get_bool(set, "daily_reflection_enabled", true);
    const int due = cs::reflection_minute(target, start, end);
    weekday = ((weekday % 7) + 7) % 7;

    QStringList lines;
    lines << QStringLiteral("Today: ") + q(std::string(cs::DAY_NAMES[weekday])) + QStringLiteral(", ") +
                 (cs::active_day(days, weekday) ? QStringLiteral("one of the companion's days")
                                                : QStringLiteral("NOT one of its days"));
    QString saved;
    const auto names = cs::day_names(days);
    if (!names) saved = QStringLiteral("none saved, so every day");
    else if (names->empty()) saved = QStringLiteral("no days at all");
    else {
        QStringList n;
        for (const std::string& d : *names) n << q(d);
        saved = n.join(QStringLiteral(", "));
    }
    lines << QStringLiteral("Saved days: ") + saved + QStringLiteral("  (stored as ") + stored_kind(days) +
                 QStringLiteral(")");
    lines << QStringLiteral("Hours: ") + hh_mm(start) + QStringLiteral(" to ") + hh_mm(end);
    lines << QStringLiteral("May speak first at all: ") + (enabled ? QStringLiteral("yes") : QStringLiteral("no"));
    QString reflection = QStringLiteral("Daily reflection: ") +
                         (reflection_on ? QStringLiteral("on") : QStringLiteral("off")) + QStringLiteral(", set for ") +
                         hh_mm(target) + QStringLiteral(", due ") + hh_mm(due);
    if (start <= end) reflection += QStringLiteral(" until ") + hh_mm(end + cs::REFLECTION_GRACE_MIN);
    lines << reflection;
    const QString every = interval.is_number() ? q(dump_spaced(interval)) : QStringLiteral("30");
    lines << QStringLiteral("Check-ins: ") + (checkins ? QStringLiteral("on") : QStringLiteral("off")) +
                 QStringLiteral(", every ") + every + QStringLiteral(" min when on");
    return lines.join(QLatin1Char('\n'));
}

QString export_choice_text(const std::optional<bool>& include) {
    if (!include)
        return QStringLiteral("You cancelled, so a real export would have stopped here and written no file at all.");
    if (*include)
        return QStringLiteral(
            "Include the transcripts.  The zip would carry <code>data/dictation_history.json</code>, "
            "and the README inside it would list that file.");
    return QStringLiteral(
        "Leave the transcripts out.  The zip would carry everything else, the file would be absent, "
        "and the README would say so rather than list it.");
}

// ---------------------------------------------------------- the handlers

SurfacePreviews::SurfacePreviews(controls::UiPorts& ui, PreviewSources sources, DevOutlets outlets, QObject* parent)
    : QObject(parent), ui_(ui), src_(std::move(sources)), out_(std::move(outlets)) {
    wiring::note("DevOutlets", out_);
    wiring::note("PreviewSources", src_);
}

void SurfacePreviews::say_top(const QString& message, const QString& label, std::function<void()> pressed) {
    surfaces::SayOptions o;
    o.position = QStringLiteral("top");
    if (!label.isEmpty()) {
        o.action_label = label;
        o.action_callback = std::move(pressed);
    }
    ui_.say(src_.window, message, o);
}

void SurfacePreviews::call(const std::function<void()>& hook, const char* what) {
    if (!hook) {
        DevOutlets::hook_absent(what);
        return;
    }
    try {
        hook();
    } catch (const NotInThisWindow&) {
        DevOutlets::hook_absent(what);
    } catch (...) {
        log_caught(what);
    }
}

void SurfacePreviews::preview_quick_add() { call(src_.show_quick_add, "dev: quick add preview"); }
void SurfacePreviews::preview_helm() {
    if (src_.show_helm) {
        try {
            src_.show_helm();
            return;
        } catch (const NotInThisWindow&) {
            // No Rera of the window's: the preview's own below.
        } catch (...) {
            log_caught("dev: Rera preview");
        }
    }
    // No hook, or it failed: a Rera of our own, held until the next one.
    if (!src_.make_helm) {
        DevOutlets::hook_absent("dev: Rera preview");
        return;
    }
    try {
        if (helm_) helm_->close();
        helm_ = src_.make_helm();
    } catch (...) {
        log_caught("dev: Rera of the preview's own");
    }
}
void SurfacePreviews::preview_screenshot_assist() { call(src_.start_screenshot_assist, "dev: screenshot assist"); }
void SurfacePreviews::preview_clipboard() { call(src_.show_clipboard, "dev: clipboard history"); }
void SurfacePreviews::preview_text_transform() { call(src_.show_text_transform, "dev: text transform"); }
void SurfacePreviews::preview_write_into_field() { call(src_.start_write_into_field, "dev: write into field"); }
void SurfacePreviews::preview_deck_generator() { call(src_.open_deck_generator, "dev: deck generator"); }
void SurfacePreviews::preview_find_deck() { call(src_.open_find_deck, "dev: find a deck"); }
void SurfacePreviews::open_snippet_manager() { call(src_.open_snippet_manager, "dev: snippet manager"); }
void SurfacePreviews::preview_celebrations() { call(src_.celebrate, "dev: celebrations"); }

void SurfacePreviews::showcase_motion() {
    // Four steps counted from the press, so the event loop runs between
    // them; each catches its own failure and the later ones run regardless.
    QPointer<SurfacePreviews> self(this);
    ui_.single_shot(0, this, [self] {
        if (self) self->preview_helm();
    });
    ui_.single_shot(4500, this, [self] {
        if (!self) return;
        if (QWidget* own = self->helm_) {
            try {
                if (!self->src_.dismiss_own_helm) throw std::runtime_error("no dismissal");
                self->src_.dismiss_own_helm(own);
            } catch (...) {
                own->close();
            }
            return;
        }
        self->call(self->src_.dismiss_helm, "dev: showcase, Rera dismissal");
    });
    ui_.single_shot(5000, this, [self] {
        if (self) self->call(self->src_.show_chat_bubble, "dev: showcase, companion bubble");
    });
    ui_.single_shot(6000, this, [self] {
        if (!self || !self->src_.show_sample_nudge) return;
        try {
            self->sample_overlay_ = self->src_.show_sample_nudge(QString::fromLatin1(SHOWCASE_NUDGE));
        } catch (...) {
            log_caught("dev: showcase, sample nudge");
        }
    });
}

void SurfacePreviews::preview_shutdown_ritual() {
    try {
        DailyMission day;
        day.main_goal = "Sample: ship the landing page";
        Task hero;
        hero.title = "Write the hero copy";
        hero.status = "completed";
        Task demo;
        demo.title = "Record the demo GIF";
        Task review;
        review.title = "Morning review";
        review.recurring = "daily";
        day.tasks = {hero, demo, review};
        // What it answers is dropped: the day is a sample.
        looking_back::ShutdownRitualDialog dialog(day, 137, 2, QStringLiteral("Quennet"), src_.window);
        ui_.run_dialog(dialog);
    } catch (...) {
        log_caught("dev: shutdown ritual preview");
    }
}

void SurfacePreviews::preview_rewrite_selection() {
    try {
        // Its requests go nowhere: the preview shows the popup and its tone
        // presets, and nothing is sent to a model or pasted.
        if (rewrite_popup_) rewrite_popup_->close();
        auto* popup = new text_tools::RewriteSelectionPopup(QString::fromLatin1(REWRITE_SAMPLE));
        popup->setAttribute(Qt::WA_DeleteOnClose);
        rewrite_popup_ = popup;
        popup->show_centered();
    } catch (...) {
        log_caught("dev: rewrite selection preview");
    }
}

void SurfacePreviews::preview_selection_actions() {
    try {
        if (selection_actions_popup_) selection_actions_popup_->close();
        auto* popup = new text_tools::SelectionActionsPopup(QString::fromLatin1(SELECTION_SAMPLE));
        popup->setAttribute(Qt::WA_DeleteOnClose);
        selection_actions_popup_ = popup;
        popup->show_centered();
    } catch (...) {
        log_caught("dev: selection actions preview");
    }
}

void SurfacePreviews::test_companion_changes() {
    if (!src_.apply_ai_changes) return;
    const json changes = json::array({
        json{{"action", "set_palette"}, {"value", "rose"}},
        json{{"action", "quiet_category"}, {"category", "nudges"}, {"minutes", 5}},
    });
    try {
        src_.apply_ai_changes(changes);
    } catch (const std::exception& e) {
        out_.say_toast(QStringLiteral("Companion test failed: ") + QString::fromUtf8(e.what()),
                       QStringLiteral("warning"));
        return;
    }
    out_.say_toast(QStringLiteral("Companion test applied: accent \u2192 rose, focus nudges quiet 5 min."));
}

void SurfacePreviews::preview_autocomplete_confirm() {
    if (!src_.ask_autocomplete) return;
    std::optional<Task> pending;
    try {
        if (src_.missions)
            if (const auto day = src_.missions->today_mission())
                for (const Task& t : day->tasks)
                    if (QString::fromStdString(t.status).toLower() != QStringLiteral("completed")) {
                        pending = t;
                        break;
                    }
    } catch (...) {
        log_caught("dev: auto-complete preview");
        pending.reset();
    }
    if (!pending) {
        src_.ask_autocomplete(QStringLiteral("dev-sample"), QStringLiteral("Sample task (no pending task today)"), {},
                              {});
        return;
    }
    // Each answer reads the day as stored at that moment and changes only
    // the task by its id; a task that has left the day is left alone.
    MissionStore* missions = src_.missions;
    const auto change = [missions](const QString& id, const std::function<void(Task&)>& fn) {
        try {
            auto day = missions->today_mission();
            if (!day) return;
            for (Task& t : day->tasks)
                if (t.id == id.toStdString()) {
                    fn(t);
                    missions->set_mission(*day);
                    return;
                }
        } catch (...) {
            log_caught("dev: auto-complete answer");
        }
    };
    src_.ask_autocomplete(
        QString::fromStdString(pending->id), QString::fromStdString(pending->title),
        [change](const QString& id) { change(id, [](Task& t) { t.status = "completed"; }); },
        [change](const QString& id) { change(id, [](Task& t) { t.no_auto_complete = true; }); });
}

void SurfacePreviews::companion_schedule_today() {
    try {
        const json chat = src_.config ? src_.config->get({"chat_widget"}, json::object()) : json::object();
        const json set = src_.config ? src_.config->get({"settings"}, json::object()) : json::object();
        out_.say_result(QStringLiteral("Companion schedule today"), companion_schedule_text(chat, set, src_.weekday()));
    } catch (...) {
        log_caught("dev: companion schedule");
    }
}

void SurfacePreviews::preview_dictation_history() {
    static const char* const samples[] = {
        ("Remind me to send the beta invites before Friday, and ask the three people who wrote back what made them "
         "actually open the app."),
        "Idea for the homepage: a blocker cannot tell a ten hour work day from a ten hour binge.",
        "Groceries: oats, coffee, the good olive oil, and whatever bread they have left.",
    };
    try {
        if (DictationHistory* history = src_.dictation_history ? src_.dictation_history() : nullptr) {
            const double now = static_cast<double>(QDateTime::currentMSecsSinceEpoch()) / 1000.0;
            for (int i = 0; i < 3; ++i) history->add(samples[i], now - 5400.0 * (i + 1));
        }
    } catch (...) {
        log_caught("dev: dictation history samples");
    }
    call(src_.open_dictation_history, "dev: dictation history window");
}

void SurfacePreviews::preview_export_choice() {
    if (!src_.ask_export) return;
    std::optional<bool> answer;
    try {
        answer = src_.ask_export();
    } catch (...) {
        log_caught("dev: export question");
        return;
    }
    try {
        ui_.alert(src_.window, QStringLiteral("That's what the exporter would get"), export_choice_text(answer));
    } catch (...) {
        log_caught("dev: export question alert");
    }
}

void SurfacePreviews::show_long_toast() {
    const bool long_one = long_toast_n_ % 2 == 0;
    ++long_toast_n_;
    if (long_one) out_.say_toast(QString::fromLatin1(DEV_LONG_TOAST));
    else out_.say_toast(QStringLiteral("Saved"), QStringLiteral("success"));
}

void SurfacePreviews::show_floating_message() {
    const QString message = DEV_FLOATING_MESSAGES[floating_n_ % DEV_FLOATING_MESSAGES.size()];
    ++floating_n_;
    try {
        ui_.say(nullptr, message, {});
    } catch (...) {
        log_caught("dev: floating message");
    }
}

void SurfacePreviews::say_wherever() {
    const auto [message, label] = DEV_ANYWHERE_MESSAGES[anywhere_n_ % DEV_ANYWHERE_MESSAGES.size()];
    ++anywhere_n_;
    out_.say_toast(QStringLiteral("Coming in %1 seconds. Switch to another app to see it there.")
                       .arg(DEV_ANYWHERE_DELAY_MS / 1000));
    QPointer<SurfacePreviews> self(this);
    ui_.single_shot(DEV_ANYWHERE_DELAY_MS, this, [self, message = message, label = label] {
        if (!self) return;
        try {
            self->say_top(message, label, [self, label] {
                if (self) self->say_top(label + QStringLiteral(" was pressed."), QString(), {});
            });
        } catch (...) {
            log_caught("dev: message wherever");
        }
    });
}

void SurfacePreviews::preview_audio_card() {
    const QString folder = src_.media_dir ? src_.media_dir() : QString();
    if (folder.isEmpty() || !src_.show_ambient_card) {
        DevOutlets::hook_absent("dev: audio card");
        return;
    }
    try {
        ensure_tone_file(folder);
        json card = json::object();
        card["front"] = "";
        card["audio_front"] = TONE_FILE;
        card["back"] = "A4: the A above middle C (440 Hz).";
        card["deck"] = "Audio demo";
        // A refusal (learning pop-ups quiet, another card up) is not reported.
        src_.show_ambient_card(card);
    } catch (const NotInThisWindow&) {
        DevOutlets::hook_absent("dev: audio card");
    } catch (...) {
        log_caught("dev: audio card");
        out_.say_toast_top(QStringLiteral("I couldn't build the audio demo card."));
    }
}

void SurfacePreviews::sim_logon_start(const std::string& requested) {
    const std::string mode = launch::normalize_mode(json(requested));
    bool has_tray = false;
    QPointer<QWidget> main_window = src_.window;
    try {
        if (src_.hide_windows) src_.hide_windows();
        startup_appearance::Surfaces surfaces =
            src_.startup_surfaces ? src_.startup_surfaces() : startup_appearance::Surfaces{};
        has_tray = !surfaces.tray.isNull();
        if (surfaces.window) main_window = surfaces.window;
        startup_appearance::surface_dashboard(mode, surfaces, true);
        startup_appearance::DayStart day;
        day.from_logon = true;
        day.on_open = src_.plan_today;
        const std::string word = startup_appearance::announce(mode, surfaces, day);
        log::infof("dev: simulated logon start mode=%s -> %s", mode, word);
    } catch (...) {
        log_caught("dev: simulated logon start");
        return;
    }
    // A start that waits in the tray, where there is no tray icon, would
    // leave no way back to the window: it comes back, and says why.
    if (mode == launch::MODE_TRAY && !has_tray) {
        if (main_window) main_window->show();
        out_.say_toast_top(QStringLiteral("That's a sign-in that waits in the tray; this window has no tray icon."));
    }
    if (mode == launch::MODE_WINDOW)
        out_.say_toast(
            QStringLiteral("That's a sign-in with \"Open the Orvane window\": visible, but it didn't take "
                           "your focus."));
}

void SurfacePreviews::feedback_thanks() {
    if (!src_.run_feedback_form) return;
    try {
        // Nothing is posted: the form switches to its thank-you on a
        // zero-delay timer, once the modal form's own loop runs.
        src_.run_feedback_form([this](QWidget* form) {
            QPointer<QWidget> held(form);
            ui_.single_shot(0, form, [held] {
                if (auto* f = qobject_cast<feedback::FeedbackDialog*>(held.data())) f->show_thanks();
            });
        });
    } catch (...) {
        log_caught("dev: feedback thank-you");
    }
}

void SurfacePreviews::open_every_panel() {
    const std::pair<const char*, std::function<void()>*> panels[] = {
        {"Send feedback", &src_.open_feedback},
        {"All features", &src_.open_features},
        {"Search", &src_.open_palette},
        {"Notifications", &src_.open_inbox},
    };
    for (const auto& [name, open] : panels) {
        try {
            if (!*open) throw std::runtime_error("nothing opens it in this window");
            (*open)();
        } catch (const std::exception& e) {
            log::warningf("dev: panel %s did not open: %s", std::string(name), std::string(e.what()));
        } catch (...) {
            log::warningf("dev: panel %s did not open: %s", std::string(name), caught_kind());
        }
    }
}

}  // namespace orvane::gui::dev_probes
