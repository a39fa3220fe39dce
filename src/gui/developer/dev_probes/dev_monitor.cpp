#include "gui/developer/dev_probes/dev_monitor.h"

#include <QByteArray>
#include <QDateTime>
#include <QDialog>
#include <QLabel>
#include <QPixmap>
#include <QStringList>
#include <QThread>
#include <QTimer>
#include <QVBoxLayout>
#include <algorithm>
#include <cmath>
#include <stdexcept>
#include <typeinfo>

#include "ai/ai_engine.h"
#include "ai/net_state.h"
#include "core/caught.h"
#include "core/config_manager.h"
#include "core/http_client.h"
#include "core/log.h"
#include "core/settings.h"
#include "core/slot_census.h"
#include "gui/toolkit/controls/ui_ports.h"
#include "gui/window/dashboard/dashboard.h"
#include "gui/developer/dev_probes/text_helpers.h"
#include "gui/theme/palettes.h"
#include "monitor/day_state.h"
#include "monitor/dns_apply.h"
#include "monitor/enforcer.h"
#include "monitor/monitor_thread.h"
#include "monitor/presence.h"
#include "monitor/quieting.h"
#include "oslayer/os.h"

namespace orvane::gui::dev_probes {

namespace {

QString one_decimal(double v) { return QString::number(v, 'f', 1); }

}  // namespace

// ---------------------------------------------------------- the words

QString busy_text(const std::optional<drift_holds::BusyStatus>& status) {
    if (status && status->active)
        return QStringLiteral("Busy-wait ON \u2014 ") + q(status->reason) + QStringLiteral(" (~") +
               QString::number(status->seconds_left) + QStringLiteral("s left)");
    return QStringLiteral("Busy-wait OFF \u2014 no build/download detected right now.");
}

QString immersion_text(const std::optional<drift_holds::ImmersionStatus>& status) {
    if (!status || !status->enabled) return QStringLiteral("Immersion-aware nudging is OFF in Settings.");
    const QString app = status->app.empty() ? QStringLiteral("?") : q(status->app);
    if (status->immersive && !status->at_break) {
        QString text = QStringLiteral("In a game (") + app + QStringLiteral(") \u2014 holding pop-ups for a break.");
        if (status->pending)
            text += QStringLiteral("  Owed nudge held ") + one_decimal(status->held_for_s) + QStringLiteral("s.");
        return text;
    }
    if (status->immersive)
        return QStringLiteral("In a game (") + app + QStringLiteral(") but AT A BREAK (idle ") +
               one_decimal(status->idle_seconds) + QStringLiteral("s) \u2014 good moment to pop in.");
    return QStringLiteral("Not in a game (") + app + QStringLiteral(") \u2014 pop-ups flow normally.");
}

QString goal_words_text(const std::set<std::string>& words) {
    if (words.empty()) return QStringLiteral("No goal focus words yet. Add a goal, or a step to one, on the Calendar.");
    QStringList first;
    for (const std::string& w : words) {  // a std::set is already in order
        if (first.size() == 20) break;
        first << q(w);
    }
    return QStringLiteral("Goal focus words: ") + first.join(QStringLiteral(", "));
}

int size_kb_of(long long bytes) {
    const long long kb = std::llround(static_cast<double>(std::max(0LL, bytes)) / 1024.0);
    return static_cast<int>(std::max(1LL, kb));
}

QString sent_screenshot_caption(int hidden, int width, int height, int size_kb) {
    hidden = std::max(0, hidden);
    QString first;
    if (hidden == 0) first = QStringLiteral("No private window was showing on this monitor, so nothing was hidden.");
    else if (hidden == 1) first = QStringLiteral("1 private window was hidden. It is the black area below.");
    else
        first =
            QString::number(hidden) + QStringLiteral(" private windows were hidden. They are the black areas below.");
    const QString second = QStringLiteral("This is the exact image a model would get: ") + QString::number(width) +
                           QStringLiteral(" by ") + QString::number(height) + QStringLiteral(" pixels, about ") +
                           QString::number(size_kb) +
                           QStringLiteral(" KB. The green box, if there is one, is the window being judged.");
    return first + QLatin1Char('\n') + second + QLatin1Char('\n') +
           QStringLiteral("Held in memory only. Nothing was saved and nothing was sent.");
}

QString clock_text(double epoch_s) {
    return QDateTime::fromMSecsSinceEpoch(static_cast<qint64>(epoch_s * 1000.0)).toString(QStringLiteral("HH:mm:ss"));
}

QString machine_answer_text(const MachineAnswer& a) {
    if (!a.error.isEmpty()) return QStringLiteral("error: ") + a.error;
    if (!a.value) return QStringLiteral("None");
    return *a.value ? QStringLiteral("True") : QStringLiteral("False");
}

QString work_machine_text(const MachineAnswer& domain, const MachineAnswer& cloud, std::optional<bool> verdict) {
    QStringList lines;
    lines << QStringLiteral("Joined to a domain: ") + machine_answer_text(domain);
    lines << QStringLiteral("Joined to Entra ID as a device: ") + machine_answer_text(cloud);
    lines << QString();
    const QString word = !verdict   ? QStringLiteral("could not tell")
                         : *verdict ? QStringLiteral("a WORK or SCHOOL machine")
                                    : QStringLiteral("a personal machine");
    lines << QStringLiteral("Verdict: ") + word + QStringLiteral(".");
    lines << QString();
    lines << QStringLiteral("Website blocking: ") +
                 (verdict == true ? QStringLiteral("OFF here") : QStringLiteral("on"));
    lines << QStringLiteral("DNS filter: ") + (verdict == false
                                                   ? QStringLiteral("on offer")
                                                   : QStringLiteral("declined (it treats could-not-tell as managed)"));
    return lines.join(QLatin1Char('\n'));
}

QString tools_list_text(const json& answer) {
    if (!answer.is_object() || !answer.contains("result") || !answer["result"].is_object() ||
        !answer["result"].contains("tools") || !answer["result"]["tools"].is_array())
        throw std::runtime_error("the answer holds no result.tools list");
    QStringList names;
    for (const json& tool : answer["result"]["tools"]) names << q(get_str(tool, "name"));
    return QStringLiteral("OK - ") + QString::number(names.size()) + QStringLiteral(" tools: ") +
           names.join(QStringLiteral(", "));
}

std::pair<QString, bool> mcp_roundtrip(int port, const std::string& token, int timeout_ms) {
    const QString failed = QStringLiteral("Roundtrip failed: ");
    try {
        http::Options o;
        o.connect_timeout_ms = timeout_ms;
        o.total_timeout_ms = timeout_ms;
        o.max_retries = 0;
        http::HttpClient client(o);
        http::Request r;
        r.method = "POST";
        r.url = "http://127.0.0.1:" + std::to_string(port) + "/mcp";
        r.headers = {{"Content-Type", "application/json"}, {"Authorization", "Bearer " + token}};
        r.body = json{{"jsonrpc", "2.0"}, {"id", 1}, {"method", "tools/list"}}.dump();
        const http::Response answer = client.send(r);
        if (answer.failure != http::Failure::None)
            return {failed + q(answer.error.empty() ? std::string("no answer") : answer.error), true};
        if (answer.status < 200 || answer.status >= 300) {
            // The server's own refusal, as it put it.
            std::string why = answer.body.substr(0, 300);
            return {failed + QStringLiteral("HTTP Error ") + QString::number(answer.status) +
                        (why.empty() ? QString() : QStringLiteral(": ") + q(why)),
                    true};
        }
        const json body = parse_or_discarded(answer.body);
        if (body.is_discarded()) return {failed + QStringLiteral("the answer is not JSON"), true};
        return {tools_list_text(body), false};
    } catch (const std::exception& e) {
        return {failed + QString::fromUtf8(e.what()), true};
    }
}

// ---------------------------------------------------------- the handlers

MonitorSources machine_sources() {
    MonitorSources s;
    s.is_offline = [] { return ai::net_state::is_offline(); };
    s.set_offline = [](bool offline) {
        if (offline) ai::net_state::mark_offline();
        else ai::net_state::mark_online();
    };
    s.domain_joined = []() -> std::optional<bool> {
        os::MachineChecks* m = os::platform().machine;
        return m ? m->domain_joined() : std::nullopt;
    };
    s.cloud_directory_joined = []() -> std::optional<bool> {
        os::MachineChecks* m = os::platform().machine;
        return m ? m->cloud_directory_joined() : std::nullopt;
    };
    // The verdict asked afresh, past its 600 s cache.
    s.managed_verdict = [] { return managed_machine::state(true); };
    s.in_call = [] { return call_state::is_in_call(); };
    s.set_in_call = [](bool on) { call_state::set_in_call(on); };
    return s;
}

MonitorReadouts::MonitorReadouts(controls::UiPorts& ui, MonitorSources sources, DevOutlets outlets, QObject* parent)
    : QObject(parent), ui_(ui), src_(std::move(sources)), out_(std::move(outlets)) {
    wiring::note("DevOutlets", out_);
    wiring::note("MonitorSources", src_);
}

void MonitorReadouts::busy_status() {
    try {
        std::optional<drift_holds::BusyStatus> s;
        if (src_.busy) s = src_.busy();
        out_.say_toast(busy_text(s));
    } catch (...) {
        log_caught("dev: busy status");
    }
}

void MonitorReadouts::immersion_status() {
    try {
        std::optional<drift_holds::ImmersionStatus> s;
        if (src_.immersion) s = src_.immersion();
        out_.say_toast(immersion_text(s));
    } catch (...) {
        log_caught("dev: immersion status");
    }
}

void MonitorReadouts::roadmap_focus_tokens() {
    try {
        std::set<std::string> words;
        if (src_.goal_words) words = src_.goal_words();
        out_.say_toast(goal_words_text(words));
    } catch (...) {
        log_caught("dev: goal focus words");
    }
}

void MonitorReadouts::dump_context_thread() {
    const QString title = QStringLiteral("Context thread");
    if (!src_.context_thread) {
        out_.say_result(title, QStringLiteral("Monitor not running."), true);
        return;
    }
    try {
        const std::vector<std::string> lines = src_.context_thread(60, 40);
        QStringList text;
        for (const std::string& l : lines) text << q(l);
        out_.say_result(QStringLiteral("Context thread (what the AI sees)"),
                        text.isEmpty() ? QStringLiteral("(empty - no app transitions recorded yet)")
                                       : text.join(QLatin1Char('\n')));
    } catch (const std::exception& e) {
        out_.say_result(title, QStringLiteral("Failed: ") + QString::fromUtf8(e.what()), true);
    }
}

void MonitorReadouts::start_away_test() {
    const QString title = QStringLiteral("Away mode");
    if (!src_.start_away) {
        out_.say_result(title, QStringLiteral("Monitor not running."), true);
        return;
    }
    try {
        const double ends = src_.start_away(1.0);
        out_.say_result(
            title, QStringLiteral("Away mode is ON with a 1 minute buffer (ends ") + clock_text(ends) +
                       QStringLiteral(").\n\nEverything is paused: nudges, focused/distracted stats, app timers, "
                                      "self-care counters. Movement during the buffer is ignored; the first "
                                      "mouse/keyboard input AFTER it resumes everything and shows the welcome-back "
                                      "capsule. Walk away (or just don't touch anything) for a minute to test."));
    } catch (const std::exception& e) {
        out_.say_result(title, QStringLiteral("Failed: ") + QString::fromUtf8(e.what()), true);
    }
}

void MonitorReadouts::away_status() {
    const QString title = QStringLiteral("Away mode");
    try {
        if (!src_.config) throw std::runtime_error("no configuration");
        if (!settings::away_active.get(*src_.config)) {
            out_.say_result(title, QStringLiteral("Away mode is OFF."));
            return;
        }
        const double until = settings::away_buffer_until.get(*src_.config);
        if (src_.end_away) src_.end_away("dev button");
        out_.say_result(title, QStringLiteral("Away mode WAS active (buffer end ") + clock_text(until) +
                                   QStringLiteral("). Resumed it now."));
    } catch (const std::exception& e) {
        out_.say_result(title, QStringLiteral("Failed: ") + QString::fromUtf8(e.what()), true);
    }
}

void MonitorReadouts::mcp_selftest() {
    const QString title = QStringLiteral("MCP self-test");
    if (!src_.mcp_connect_info) {
        out_.say_result(title, QStringLiteral("Hooks not wired (running headless?)."), true);
        return;
    }
    dashboard::AgentConnectInfo info;
    try {
        info = src_.mcp_connect_info();
    } catch (const std::exception& e) {
        out_.say_result(title, QStringLiteral("Roundtrip failed: ") + QString::fromUtf8(e.what()), true);
        return;
    }
    if (!info.running) {
        out_.say_result(title, QString::fromLatin1(MCP_NOT_RUNNING), true);
        return;
    }
    using Answer = std::pair<QString, bool>;
    const int port = info.port > 0 ? info.port : 8377;
    const std::string token = info.token;
    DevOutlets out = out_;
    last_worker_ = off_main<Answer>(
        this, "mcp-selftest", [port, token] { return mcp_roundtrip(port, token); },
        [](const QString& what) {
            return Answer{QStringLiteral("Roundtrip failed: ") + what, true};
        },
        [out, title](const Answer& a) { out.say_result(title, a.first, a.second); });
}

void MonitorReadouts::dns_filter_plan() {
    using Answer = std::pair<QString, bool>;
    if (!src_.dns_plan) {
        out_.say_result(QStringLiteral("Adult DNS filter"), QStringLiteral("Failed: no DNS filter in this build"),
                        true);
        return;
    }
    auto plan = src_.dns_plan;
    DevOutlets out = out_;
    // The query can take up to 30 s; the window keeps turning meanwhile.
    last_worker_ = off_main<Answer>(
        this, "dns-plan",
        [plan] {
            return Answer{q(plan()), false};
        },
        [](const QString& what) {
            return Answer{QStringLiteral("Failed: ") + what, true};
        },
        [out](const Answer& a) {
            out.say_result(a.second ? QStringLiteral("Adult DNS filter") : QStringLiteral("Adult DNS filter: the plan"),
                           a.first, a.second);
        });
}

void MonitorReadouts::managed_machine_check() {
    const auto ask = [](const std::function<std::optional<bool>()>& fn) {
        MachineAnswer a;
        try {
            if (fn) a.value = fn();
        } catch (const std::exception& e) {
            a.error = QString::fromUtf8(e.what());
        } catch (...) {
            a.error = QStringLiteral("unknown error");
        }
        return a;
    };
    const MachineAnswer domain = ask(src_.domain_joined);
    const MachineAnswer cloud = ask(src_.cloud_directory_joined);
    try {
        const std::optional<bool> verdict = src_.managed_verdict ? src_.managed_verdict() : std::nullopt;
        out_.say_result(QStringLiteral("Work machine check"), work_machine_text(domain, cloud, verdict));
    } catch (const std::exception& e) {
        out_.say_result(QStringLiteral("Work machine check"), QString::fromUtf8(e.what()), true);
    }
}

void MonitorReadouts::toggle_offline() {
    try {
        src_.set_offline(!src_.is_offline());
        if (src_.refresh_pills) src_.refresh_pills();
        out_.say_toast(src_.is_offline() ? QStringLiteral("Offline indicator on")
                                         : QStringLiteral("Offline indicator off"));
    } catch (const std::exception& e) {
        log::warningf("[DEV] toggle offline failed: %s", std::string(e.what()));
    }
}

void MonitorReadouts::toggle_call_state() {
    try {
        src_.set_in_call(!src_.in_call());
        if (src_.refresh_pills) src_.refresh_pills();
        out_.say_toast(src_.in_call() ? QStringLiteral("Auto-quiet: in a call")
                                      : QStringLiteral("Auto-quiet: not in a call"));
    } catch (...) {
        log_caught("dev: toggle call state");
    }
}

void MonitorReadouts::toggle_mute_all() {
    try {
        if (!src_.config) return;
        const bool on = !settings::dnd_all.get(*src_.config);
        settings::dnd_all.set(*src_.config, on);
        if (src_.refresh_dnd_button) src_.refresh_dnd_button();
        out_.say_toast(on ? QStringLiteral("All pop-ups muted (DND)") : QStringLiteral("Pop-ups un-muted"));
    } catch (...) {
        log_caught("dev: toggle mute all");
    }
}

void MonitorReadouts::ai_gate_report() {
    const QString title = QStringLiteral("All quiet: AI paths");
    try {
        if (!src_.ai_gate_report) throw std::runtime_error("no quiet gate in this build");
        out_.say_result(title, q(src_.ai_gate_report()));
    } catch (const std::exception& e) {
        out_.say_result(title, QStringLiteral("Failed: ") + QString::fromUtf8(e.what()), true);
    }
}

// ---------------------------------------------------------- the captures

QDialog* image_dialog(QWidget* parent, const QString& title, const QString& caption, const QByteArray& jpeg,
                      int scale_to) {
    QPixmap image;
    if (!image.loadFromData(jpeg, "JPEG")) throw std::invalid_argument("the image could not be decoded");
    auto* dialog = new QDialog(parent);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->setWindowTitle(title);
    auto* col = new QVBoxLayout(dialog);
    auto* words = new QLabel(caption, dialog);
    words->setObjectName(QStringLiteral("devShotCaption"));
    words->setTextFormat(Qt::PlainText);
    words->setWordWrap(true);
    theme::palettes::set_stylesheet(words, QStringLiteral("color: #A7ADB8; font-size: 12px;"));
    col->addWidget(words);
    auto* picture = new QLabel(dialog);
    picture->setObjectName(QStringLiteral("devShotImage"));
    picture->setPixmap(scale_to > 0 ? image.scaledToWidth(scale_to, Qt::SmoothTransformation) : image);
    col->addWidget(picture);
    dialog->setModal(false);
    dialog->show();
    return dialog;
}

std::function<Shot()> MonitorReadouts::capturer() {
    try {
        return src_.capturer ? src_.capturer() : nullptr;
    } catch (...) {
        log_caught("dev: capture engine");
        return nullptr;
    }
}

void MonitorReadouts::preview_judged_window() {
    std::function<Shot()> capture = capturer();
    if (!capture) {
        out_.say_toast(QStringLiteral("No AI engine wired, so there's nothing to capture with."));
        return;
    }
    struct Answer {
        Shot shot;
        QString error;  // the failure's text, empty when none
    };
    QPointer<MonitorReadouts> self(this);
    last_worker_ = off_main<Answer>(
        this, "dev-capture",
        [capture] {
            return Answer{capture(), QString()};
        },
        [](const QString& what) {
            return Answer{Shot{}, what.isEmpty() ? QStringLiteral("?") : what};
        },
        [self](const Answer& a) {
            if (!self) return;
            if (!a.error.isEmpty()) {
                self->out_.say_toast(QStringLiteral("Couldn't build the preview: ") + a.error);
                return;
            }
            if (!a.shot.image) {
                self->out_.say_toast(
                    QStringLiteral("No capture came back.  Screenshots may be off, or this context is private."));
                return;
            }
            try {
                const QString caption =
                    a.shot.highlighted
                        ? QStringLiteral("Green box = the window being judged.  Everything outside it is context only.")
                        : QStringLiteral(
                              "No box this time, so the prompt falls back to naming the active app and "
                              "window instead.");
                const QByteArray jpeg = QByteArray::fromBase64(QByteArray::fromStdString(*a.shot.image));
                if (self->judged_dialog_) self->judged_dialog_->close();
                self->judged_dialog_ =
                    image_dialog(self->src_.window, QStringLiteral("The window I'd judge"), caption, jpeg, 900);
            } catch (const std::exception& e) {
                self->out_.say_toast(QStringLiteral("Couldn't build the preview: ") + QString::fromUtf8(e.what()));
            }
        });
}

void MonitorReadouts::preview_sent_screenshot() {
    std::function<Shot()> capture = capturer();
    if (!capture) {
        out_.say_toast(QString::fromLatin1(SENT_SHOT_NO_ENGINE));
        return;
    }
    out_.say_toast(QString::fromLatin1(SENT_SHOT_COUNTDOWN));
    QPointer<MonitorReadouts> self(this);
    ui_.single_shot(SENT_SHOT_DELAY_MS, this, [self, capture] {
        if (self) self->show_sent_screenshot(capture);
    });
}

void MonitorReadouts::show_sent_screenshot(std::function<Shot()> capture) {
    struct Answer {
        Shot shot;
        QString kind;  // the failure's kind, empty when none
    };
    QPointer<MonitorReadouts> self(this);
    last_worker_ = off_main<Answer>(
        this, "dev-capture",
        [capture] {
            Answer a;
            try {
                a.shot = capture();
            } catch (...) {
                // The kind alone: the text could name a window.
                a.shot = Shot{};
                a.kind = QString::fromStdString(caught_kind());
            }
            return a;
        },
        [](const QString&) {
            return Answer{Shot{}, QStringLiteral("exception")};
        },
        [self](const Answer& a) {
            if (!self) return;
            if (!a.kind.isEmpty()) {
                self->out_.say_toast(QStringLiteral("Couldn't build the preview: ") + a.kind);
                return;
            }
            if (!a.shot.image) {
                self->out_.say_toast(QString::fromLatin1(SENT_SHOT_NOTHING));
                return;
            }
            try {
                // The bytes shown are the bytes the engine returned, unscaled.
                const QByteArray jpeg = QByteArray::fromBase64(QByteArray::fromStdString(*a.shot.image));
                QPixmap probe;
                if (!probe.loadFromData(jpeg, "JPEG")) throw std::invalid_argument("the image could not be decoded");
                const QString caption =
                    sent_screenshot_caption(a.shot.hidden, probe.width(), probe.height(), size_kb_of(jpeg.size()));
                if (self->sent_dialog_) self->sent_dialog_->close();
                self->sent_dialog_ =
                    image_dialog(self->src_.window, QString::fromLatin1(SENT_SHOT_TITLE), caption, jpeg, 0);
            } catch (...) {
                self->out_.say_toast(QStringLiteral("Couldn't build the preview: ") +
                                     QString::fromStdString(caught_kind()));
            }
        });
}

// ---------------------------------------------------------- the program's sources

MonitorSources monitor_sources(dashboard::Dashboard& window, std::shared_ptr<drift_holds::DriftHolds> holds) {
    MonitorSources s = machine_sources();
    s.window = &window;
    s.config = window.config();
    QPointer<dashboard::Dashboard> w(&window);
    if (holds) {
        s.busy = [holds] { return holds->busy_status(); };
        s.immersion = [holds] { return holds->immersion_status(); };
        s.goal_words = [holds] { return holds->roadmap_tokens(); };
    }
    if (window.monitor()) {
        s.context_thread = [w](int minutes, int limit) {
            if (!w || !w->monitor()) throw std::runtime_error("the monitor is gone");
            return w->monitor()->context_thread(minutes, limit);
        };
        s.start_away = [w](double minutes) {
            if (!w || !w->monitor()) throw std::runtime_error("the monitor is gone");
            return w->monitor()->start_away(minutes);
        };
        s.end_away = [w](const std::string& reason) {
            if (w && w->monitor()) w->monitor()->end_away(reason);
        };
    }
    if (window.agent_access())
        s.mcp_connect_info = [w]() -> dashboard::AgentConnectInfo {
            dashboard::AgentAccessLink* link = w ? w->agent_access() : nullptr;
            if (!link) throw std::runtime_error("the window is gone");
            return link->connect_info(false);
        };
    s.capturer = [w]() -> std::function<Shot()> {
        std::shared_ptr<ai::AIEngine> engine = w ? std::dynamic_pointer_cast<ai::AIEngine>(w->get_ai()) : nullptr;
        if (!engine) return nullptr;
        return [engine] {
            const ai::Capture c = engine->take_screenshot(0, true);
            Shot shot{c.image, c.highlighted, c.hidden};
            // The count the engine noted for that very image.
            if (c.image) shot.hidden = engine->hidden_in({*c.image});
            return shot;
        };
    };
    if (ConfigManager* config = window.config()) {
        s.dns_plan = [config] { return dns_apply::preview(*config); };
        s.ai_gate_report = [config] { return quiet::report(*config); };
    }
    s.refresh_pills = [w] {
        if (w) w->refresh_overview();
    };
    s.refresh_dnd_button = [w] {
        if (w) w->pause()._refresh_dnd_button();
    };
    return s;
}

}  // namespace orvane::gui::dev_probes
