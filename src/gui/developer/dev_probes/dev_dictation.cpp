#include "gui/developer/dev_probes/dev_dictation.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QStringList>
#include <QThread>
#include <chrono>
#include <cmath>
#include <stdexcept>

#include "core/caught.h"
#include "core/config_manager.h"
#include "core/log.h"
#include "core/slot_census.h"
#include "data/dictation_dictionary.h"
#include "dictation/backend_access.h"
#include "dictation/local_model.h"
#include "dictation/transcribe_client.h"
#include "gui/toolkit/controls/ui_ports.h"
#include "gui/developer/dev_probes/text_helpers.h"
#include "gui/anywhere/dictation/dictation_pill.h"
#include "gui/anywhere/dictation/gesture_readout.h"
#include "gui/anywhere/dictation/typing_pill.h"
#include "gui/anywhere/shortcuts/hotkey_table.h"
#include "gui/anywhere/shortcuts/tap_hold.h"
#include "oslayer/key_injection.h"
#include "oslayer/os.h"
#include "oslayer/system_names.h"

namespace orvane::gui::dev_probes {

const char16_t* const DEV_TYPING_SAMPLE =
    u"So the launch is next week, and the landing page must say in one line what the product does, with pricing "
    u"right there. Remind me to email the three beta users about the installer and to check an invoice before "
    u"Friday. Also the caf\u00e9 line, \u201cfocus that follows you\u201d, is not there yet, I do think so.";

namespace {

QString dash_if_empty(const std::string& s) { return s.empty() ? QStringLiteral("-") : q(s); }

}  // namespace

QString developer_tool_path(const QString& program_dir, const QString& name) {
    if (program_dir.isEmpty()) return {};
    const QString file = name + QString::fromStdString(os::executable_suffix());
    QDir dir(program_dir);
    for (int up = 0; up < 2; ++up) {
        const QFileInfo tool(dir.filePath(QStringLiteral("tools/") + file));
        if (tool.isFile() && tool.isExecutable()) return tool.absoluteFilePath();
        if (!dir.cdUp()) break;
    }
    return {};
}

json bench_settings(const ConfigManager* config) {
    json out = json::object();
    if (!config) return out;
    json settings = config->get({"settings"}, json::object());
    if (settings.is_object()) settings.erase("api_key");
    out["settings"] = settings.is_object() ? settings : json::object();
    for (const char* key : {"zuveve_backend_url", "hosted_backend_url"}) {
        const json v = config->get({key});
        if (!v.is_null()) out[key] = v;
    }
    return out;
}

QString bench_failure(const QString& standard_error) {
    const QString prefix = QStringLiteral("dictation_bench: ");
    const QStringList lines = standard_error.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    for (auto it = lines.rbegin(); it != lines.rend(); ++it)
        if (it->startsWith(prefix)) return it->mid(prefix.size()).trimmed();
    return QStringLiteral("?");
}

QString dev_stamp(double ts) {
    if (!std::isfinite(ts) || ts <= 0) return QStringLiteral("never");
    return QDateTime::fromMSecsSinceEpoch(static_cast<qint64>(ts * 1000.0))
        .toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
}

QString dictionary_dry_run(const DictationDictionary& dictionary, const QString& sample) {
    const std::string terms = dictionary.prompt_terms(PROMPT_BUDGET);
    const Substitution sub = dictionary.apply(sample.toStdString());
    QStringList lines;
    lines << QStringLiteral("Entries: ") + QString::number(dictionary.size());
    lines << QStringLiteral("Priming prompt, ") + QString::number(QString::fromStdString(terms).size()) +
                 QStringLiteral(" of ") + QString::number(PROMPT_BUDGET) + QStringLiteral(" chars: ") +
                 (terms.empty() ? QStringLiteral("(none)") : q(terms));
    lines << QString();
    lines << QStringLiteral("Sample in:  ") + sample;
    lines << QStringLiteral("Masked, what the AI cleanup pass would see:");
    lines << QStringLiteral("  ") + q(sub.text);
    lines << QStringLiteral("Restored, what would actually be typed:");
    lines << QStringLiteral("  ") + q(sub.restore());
    lines << QString();
    lines << QStringLiteral("Hits: ") + QString::number(sub.hits) +
                 QStringLiteral("   Fully resolved, skips the LLM: ") +
                 (sub.fully_resolved ? QStringLiteral("True") : QStringLiteral("False"));
    return lines.join(QLatin1Char('\n'));
}

QString cloud_status_text(const ::orvane::dictation::CloudFallbackState& s, const std::string& voice_backend,
                          bool local_loaded) {
    QStringList lines;
    if (s.billing_hits > 0) {
        lines << QStringLiteral("*** The transcription provider account has returned OUT OF CREDITS. ***");
        lines << QStringLiteral("    hits: ") + QString::number(s.billing_hits) + QStringLiteral(", first: ") +
                     dev_stamp(s.billing_first_seen_at) + QStringLiteral(", last: ") +
                     dev_stamp(s.billing_last_seen_at);
        lines << QStringLiteral(
            "    Top the OpenAI account up. Until then every dictation falls back to local Whisper.");
        lines << QStringLiteral("    Users are told the cloud is unreachable, never why.");
        lines << QString();
    } else if (s.last_reason == ::orvane::dictation::CLOUD_FALLBACK_BILLING_REASON) {
        lines << QStringLiteral("*** The last cloud failure was OUT OF CREDITS on the provider account. ***");
        lines << QString();
    }
    lines << QStringLiteral("voice_backend: ") + q(voice_backend);
    lines << QStringLiteral("local model loaded: ") +
                 (local_loaded ? QStringLiteral("YES") : QStringLiteral("no (cold)"));
    lines << QString();
    lines << QStringLiteral("consecutive cloud failures: ") + QString::number(s.consecutive_failures);
    lines << QStringLiteral("last cloud success: ") + dev_stamp(s.last_success_at);
    lines << QStringLiteral("last cloud failure: ") + dev_stamp(s.last_failure_at);
    lines << QStringLiteral("last reason: ") + dash_if_empty(s.last_reason) + QStringLiteral(" (code=") +
                 dash_if_empty(s.last_error_code) + QStringLiteral(", http=") + QString::number(s.last_http_status) +
                 QStringLiteral(")");
    lines << QString();
    lines << QStringLiteral("notices shown to the user: ") + QString::number(s.notices_shown);
    lines << QStringLiteral("last notice: ") + dev_stamp(s.last_notice_at) + QStringLiteral(" (") +
                 dash_if_empty(s.last_notice_reason) + QStringLiteral(")");
    lines << QStringLiteral("notice cooldown: ") +
                 QString::number(static_cast<int>(::orvane::dictation::CLOUD_FALLBACK_NOTICE_COOLDOWN_SEC / 60)) +
                 QStringLiteral(" min, and only on the first failure of a run");
    lines << QString();
    lines << QStringLiteral("fallback warms started: ") + QString::number(s.warms_started);
    lines << QStringLiteral("last warm: ") + dev_stamp(s.last_warm_at) + QStringLiteral(" (") +
                 QString::number(s.last_warm_secs, 'f', 1) + QStringLiteral("s)");
    lines << QString();
    lines << QStringLiteral("The sentence a user would read for the last reason:");
    if (s.last_reason.empty()) lines << QStringLiteral("  (nothing has failed yet)");
    else
        lines << QStringLiteral("  \"") + q(::orvane::dictation::cloud_fallback_message(s.last_reason)) +
                     QStringLiteral("\"");
    return lines.join(QLatin1Char('\n'));
}

SimulatedFailure simulated_failure(const std::string& kind) {
    static const SimulatedFailure rows[] = {
        {"no_credits", "upstream_error", 429,
         "OpenAI returned 429: \"You have no credits remaining. Add credits to continue.\""},
        {"offline", "network", 0, "[Errno 11001] getaddrinfo failed"},
        {"timeout", "unknown", 0, "The read operation timed out"},
    };
    for (const SimulatedFailure& r : rows)
        if (r.kind == kind) return r;
    return rows[0];
}

QString simulated_failure_text(const SimulatedFailure& sim, const ::orvane::dictation::FallbackOutcome& o) {
    QStringList lines;
    lines << QStringLiteral("simulated: ") + q(sim.kind) + QStringLiteral("  (code=") + q(sim.error_code) +
                 QStringLiteral(", http=") + QString::number(sim.http_status) + QStringLiteral(")");
    lines << QStringLiteral("reason it was classified as: ") + q(o.reason);
    lines << QStringLiteral("failures in a row now: ") + QString::number(o.streak);
    lines << QString();
    if (o.notified && o.delivered) {
        lines << QStringLiteral("told the user? YES, the capsule is on screen now:");
        lines << QStringLiteral("  \"") + q(o.message) + QStringLiteral("\"");
    } else if (o.notified) {
        lines << QStringLiteral("told the user? decided to speak, but there was nowhere to draw it");
    } else {
        lines << QStringLiteral("told the user? NO, held back (already in a failure run, or inside the cooldown)");
    }
    lines << QString();
    lines << QStringLiteral("started a background warm of the local model? ") +
                 (o.warmed ? QStringLiteral("YES") : QStringLiteral("no (already warm, or a warm is already running)"));
    return lines.join(QLatin1Char('\n'));
}

QString typing_result_text(const TypingRecord& r) {
    QString text = QString::number(r.characters) + QStringLiteral(" characters, ") + QString::number(r.keystrokes) +
                   QStringLiteral(" keystrokes, in ") + QString::number(r.calls) +
                   QStringLiteral(" SendInput call(s): ") + QString::number(std::llround(r.ms)) +
                   QStringLiteral(" ms.");
    const double per = r.ms / std::max(1, r.keystrokes);
    text += QStringLiteral("\n\nAbout ") + QString::number(per, 'f', 1) +
            QStringLiteral(
                " ms a keystroke.  Nearly all of that is Windows handing each keystroke to every keyboard "
                "hook on this machine in turn, and waiting for each; a keystroke nobody hooks costs about "
                "0.03 ms.  Orvane's own share is small now: one shared hook instead of fifteen, and it lets "
                "its own typing straight through.  The rest belongs to other apps and to Windows' own text "
                "input services.");
    if (r.stopped == "window changed")
        text += QStringLiteral(
            "\n\nIt stopped early because a different window came to the front, which is on "
            "purpose: the rest would have landed in the wrong app.");
    else if (!r.went_in)
        text += QStringLiteral(
            "\n\nNothing went in.  The window in front refused it (an elevated window does), which "
            "is when a dictation pastes instead.");
    return text;
}

QString dictation_backend_text(const BackendFacts& f) {
    int size_mb = 0;
    for (const auto& m : ::orvane::dictation::WHISPER_MODELS)
        if (f.model == m.name) size_mb = m.size_mb;
    const auto tell = [](const std::optional<bool>& v, const QString& yes, const QString& no) {
        return !v ? QStringLiteral("unknown") : *v ? yes : no;
    };
    const QString heard = QStringLiteral("the words you just said");
    QStringList lines;
    lines << QStringLiteral("WHO DOES THE TRANSCRIBING");
    lines << QStringLiteral("  setting (voice_backend): ") + q(f.voice_backend);
    lines << QStringLiteral("  cloud endpoint: ") +
                 (f.cloud_url.empty() ? QStringLiteral("(none)") : q(f.cloud_url) + QStringLiteral("/v1/transcribe"));
    lines << QStringLiteral("  signed in, so the cloud will answer: ") +
                 (f.signed_in ? QStringLiteral("yes") : QStringLiteral("NO, every dictation goes local"));
    lines << QStringLiteral("  cloud model: gpt-4o-mini-transcribe, via the Worker, capped at 100 a day");
    lines << QStringLiteral("  connection held open: ") +
                 tell(f.kept_alive, QStringLiteral("yes"), QStringLiteral("no, the next one dials"));
    lines << QStringLiteral("  last warm attempt failed recently: ") +
                 tell(f.warm_failed, QStringLiteral("YES, so the next dictation goes straight to local"),
                      QStringLiteral("no"));
    lines << QString();
    lines << QStringLiteral("THE LOCAL MODEL, WHICH IS THE FALLBACK ON THE CLOUD BACKEND");
    lines << QStringLiteral("  setting (voice_whisper_model): ") + q(f.model);
    lines << QStringLiteral("  downloaded to this machine: ") +
                 (f.downloaded ? QStringLiteral("yes")
                               : QStringLiteral("NO, first use fetches about ") + QString::number(size_mb) +
                                     QStringLiteral(" MB"));
    lines << QStringLiteral("  in memory right now: ") +
                 (f.loaded ? QStringLiteral("yes, a fallback would be quick") : QStringLiteral("no, it is cold"));
    lines << QStringLiteral("  int8 on the CPU, ") + QString::number(f.threads) + QStringLiteral(" threads");
    lines << QString();
    lines << QStringLiteral("HOW THE WORDS GET IN");
    lines << QStringLiteral("  key: ") + f.key;
    lines << QStringLiteral(
        "  tap it to start and again to stop, or hold it while you talk (0.40 s or longer is a hold)");
    lines << QStringLiteral("  typing available on this machine: ") +
                 (f.can_type ? QStringLiteral("yes") : QStringLiteral("no, it will paste"));
    lines << QStringLiteral("  a plain sentence like '") + heard + QStringLiteral("': ") +
                 (f.can_type && os::is_typeable(heard.toStdU16String()) ? QStringLiteral("typed, clipboard untouched")
                                                                        : QStringLiteral("pasted"));
    lines << QStringLiteral("  anything with a line break, or over ") + QString::number(os::MAX_TYPE_CHARS) +
                 QStringLiteral(" characters: pasted, and the clipboard is put back afterwards");
    return lines.join(QLatin1Char('\n'));
}

DictationMachine dictation_machine(ConfigManager* config) {
    DictationMachine m;
    m.can_type = [] { return os::can_type(); };
    m.own_window_in_front = [] {
        os::WindowStack* stack = os::platform().window_stack;
        const std::uint64_t front = os::foreground_window();
        if (!stack || !front) return false;
        const std::optional<std::int64_t> pid = stack->pid(front);
        return pid && *pid == QCoreApplication::applicationPid();
    };
    m.local_model_loaded = [config] { return ::orvane::dictation::local_model_is_loaded(config); };
    return m;
}

BackendFacts read_backend_facts(ConfigManager* config, const std::function<bool()>& signed_in,
                                const DictationMachine& machine) {
    namespace d = ::orvane::dictation;
    BackendFacts f;
    // Each fact that cannot be read keeps its fallback.
    const auto guard = [](const char* what, const std::function<void()>& fn) {
        try {
            fn();
        } catch (...) {
            log_caught(what);
        }
    };
    guard("dev: voice backend", [&] {
        if (!config) return;
        const json v = config->setting("voice_backend", "cloud");
        if (v.is_string()) f.voice_backend = QString::fromStdString(v.get<std::string>()).trimmed().toStdString();
    });
    guard("dev: cloud address", [&] { f.cloud_url = d::cloud_backend_url(config); });
    guard("dev: signed in", [&] { f.signed_in = signed_in && signed_in(); });
    guard("dev: warm verdict", [&] { f.warm_failed = d::recent_warm_failed(f.cloud_url); });
    guard("dev: model name", [&] { f.model = d::resolve_whisper_model_name(config); });
    guard("dev: model files", [&] { f.downloaded = d::model_is_downloaded(f.model); });
    guard("dev: model loaded", [&] { f.loaded = machine.local_model_loaded(); });
    guard("dev: threads", [&] { f.threads = d::decode_threads(); });
    guard("dev: key", [&] { f.key = shortcuts::pretty_for("dictation_hotkey", config); });
    guard("dev: can type", [&] { f.can_type = machine.can_type(); });
    return f;
}

// ---------------------------------------------------------- the handlers

DictationBench::DictationBench(controls::UiPorts& ui, DictationSources sources, DevOutlets outlets, QObject* parent)
    : QObject(parent), ui_(ui), src_(std::move(sources)), out_(std::move(outlets)) {
    wiring::note("DevOutlets", out_);
    wiring::note("DictationSources", src_);
    const DictationMachine& m = src_.machine;
    if (!m.can_type || !m.own_window_in_front || !m.local_model_loaded)
        throw std::invalid_argument("the dictation bench needs what it asks of this machine");
}

void DictationBench::open_dictation_dictionary() {
    const QString title = QStringLiteral("Dictation dictionary");
    DictationDictionary* dictionary = nullptr;
    try {
        if (src_.dictionary) dictionary = src_.dictionary();
    } catch (...) {
        log_caught("dev: dictation dictionary");
    }
    if (!dictionary) {
        out_.say_result(title, QStringLiteral("No dictionary store is registered yet."));
        return;
    }
    try {
        out_.say_result(title, dictionary_dry_run(*dictionary, QString::fromLatin1(DICTIONARY_SAMPLE)));
    } catch (const std::exception& e) {
        out_.say_result(title, QStringLiteral("Failed: ") + QString::fromUtf8(e.what()), true);
        return;
    }
    if (src_.open_dictionary_window) {
        try {
            src_.open_dictionary_window();
        } catch (...) {
            log_caught("dev: dictation dictionary window");
        }
    }
}

void DictationBench::dictation_backend() {
    BackendFacts facts;
    try {
        facts = read_backend_facts(src_.config, src_.signed_in, src_.machine);
    } catch (...) {
        log_caught("dev: dictation readout");
    }
    out_.say_result(QStringLiteral("Dictation: what is in use right now"), dictation_backend_text(facts));
}

void DictationBench::dictation_bench() {
    bool go = true;
    try {
        go = ui_.confirm(src_.window, QStringLiteral("Run the dictation bench?"),
                         QStringLiteral("I will say a sentence to myself, send it through the whole dictation "
                                        "path, and time each part. It takes about half a minute, uses one cloud "
                                        "transcription, and reads none of your own dictations."),
                         QStringLiteral("Run it"), QStringLiteral("Not now"));
    } catch (...) {
        // A question that could not be put is taken as a yes: the developer
        // pressed the button to run the bench.
        log_caught("dev: dictation bench confirm");
        go = true;
    }
    if (!go) return;
    const QString title = QStringLiteral("Dictation bench");
    const QString program = src_.bench_program;
    if (program.isEmpty() || !QFileInfo(program).isAbsolute() || !QFileInfo(program).isExecutable()) {
        out_.say_result(title,
                        QStringLiteral("Could not load tools/dictation_bench: it is not in the tools folder of the "
                                       "application's root"),
                        true);
        return;
    }
    // What the bench is handed: a copy of the settings dictation reads (the
    // model key left out) now, and the account's token, read on the
    // worker, all on the bench's standard input, never on its command line.
    const json settings = bench_settings(src_.config);
    const ::orvane::dictation::TokenSource token = src_.token;
    using Answer = std::pair<QString, bool>;
    DevOutlets out = out_;
    last_worker_ = off_main<Answer>(
        this, "dictation-bench",
        [program, settings, token] {
            json input = json::object();
            input["config"] = settings;
            input["token"] = ::orvane::dictation::access_token(token);
            QProcess bench;
            bench.setProgram(program);
            bench.setArguments(QStringList{QStringLiteral("--from-program"), QStringLiteral("--runs"),
                                           QString::number(BENCH_RUNS), QStringLiteral("--silence"),
                                           QString::number(BENCH_SILENCE_SECS, 'f', 1),
                                           QStringLiteral("--first-model-only")});
            bench.start();
            if (!bench.waitForStarted(10000)) return Answer{bench.errorString(), true};
            bench.write(QByteArray::fromStdString(input.dump()));
            bench.closeWriteChannel();
            if (!bench.waitForFinished(BENCH_LIMIT_MS)) {
                bench.kill();
                bench.waitForFinished(2000);
                return Answer{QStringLiteral("the bench did not finish within 3 minutes"), true};
            }
            const QString report = QString::fromUtf8(bench.readAllStandardOutput()).trimmed();
            if (bench.exitStatus() != QProcess::NormalExit || bench.exitCode() != 0) {
                return Answer{bench_failure(QString::fromUtf8(bench.readAllStandardError())), true};
            }
            return Answer{report + QStringLiteral("\n\nRun it again from a terminal for more: ") + program +
                              QStringLiteral(" --help"),
                          false};
        },
        [](const QString& what) {
            return Answer{what.isEmpty() ? QStringLiteral("?") : what, true};
        },
        [out, title](const Answer& a) { out.say_result(title, a.first, a.second); });
    out_.say_toast(QStringLiteral("Timing a dictation. This takes about half a minute; I will show you the numbers."));
}

void DictationBench::dictation_typing_test() {
    const QString title = QStringLiteral("Typing test");
    bool can = false;
    try {
        can = src_.machine.can_type();
    } catch (...) {
        can = false;
    }
    if (!can) {
        out_.say_result(title,
                        QStringLiteral("This machine cannot have keystrokes injected, so a dictation here would paste "
                                       "instead."),
                        true);
        return;
    }
    out_.say_toast(
        QStringLiteral("Click into a text field in another app. I will type a sample paragraph there in 5 seconds."));
    QPointer<DictationBench> self(this);
    ui_.single_shot(TYPING_COUNTDOWN_MS, this, [self] {
        if (self) self->type_now();
    });
}

void DictationBench::type_now() {
    const QString title = QStringLiteral("Typing test");
    bool own = true;
    try {
        own = src_.machine.own_window_in_front();
    } catch (...) {
        own = true;  // in doubt, type nothing into what may be our own window
    }
    if (own) {
        out_.say_result(title, QStringLiteral("Orvane was still in front, so I typed nothing. Press the button again "
                                              "and click into another app's text field during the countdown."));
        return;
    }
    const os::TypeOptions options = src_.typing_options;
    DevOutlets out = out_;
    last_worker_ = off_main<TypingRecord>(
        this, "dev-typing",
        [options] {
            const std::u16string sample(DEV_TYPING_SAMPLE);
            TypingRecord r;
            r.characters = static_cast<int>(os::code_points(sample));
            os::TypeStats stats;
            const auto started = std::chrono::steady_clock::now();
            r.went_in = os::type_text(sample, options, &stats);
            r.ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - started).count();
            r.keystrokes = stats.keystrokes;
            r.calls = stats.calls;
            r.stopped = stats.stopped;
            // Counts and the time only: the text never reaches the log.
            log::infof("dev: typing test %d keystrokes in %d calls, %d ms, stopped=%s", r.keystrokes, r.calls,
                       static_cast<int>(std::llround(r.ms)), r.stopped.empty() ? std::string("-") : r.stopped);
            return r;
        },
        [](const QString&) { return TypingRecord{}; },
        [out, title](const TypingRecord& r) { out.say_result(title, typing_result_text(r)); });
}

void DictationBench::dictation_stopped_notice() {
    static const char* const kinds[] = {"kept", "off", "private"};
    const QString kept = QString::fromLatin1(kinds[stopped_version_ % 3]);
    ++stopped_version_;
    try {
        auto holder = std::make_shared<::orvane::gui::dictation::TypingPill>(kept, src_.open_history);
        typing_pill_ = holder;
        holder->start();
        ui_.single_shot(STOPPED_NOTICE_MS, this, [holder] {
            try {
                holder->done(QStringLiteral("stopped"));
            } catch (...) {
                log_caught("dev: stopped notice");
            }
        });
    } catch (...) {
        log_caught("dev: stopped notice");
    }
}

void DictationBench::toggle_dictation() {
    if (!src_.toggle_dictation) {
        DevOutlets::hook_absent("dev: toggle dictation");
        return;
    }
    try {
        src_.toggle_dictation();
        out_.say_toast(QStringLiteral("Dictation anywhere switched, as its hotkey does."));
    } catch (const NotInThisWindow&) {
        DevOutlets::hook_absent("dev: toggle dictation");
    } catch (...) {
        log_caught("dev: toggle dictation");
    }
}

void DictationBench::dictation_gesture_readout() {
    shortcuts::TapOrHold* gesture = nullptr;
    try {
        if (src_.gesture) gesture = src_.gesture();
    } catch (...) {
        gesture = nullptr;
    }
    if (!gesture) {
        out_.say_result(QStringLiteral("Dictation key: tap or hold"),
                        QStringLiteral("Dictation anywhere is switched off, so the key is not bound. Turn it on in "
                                       "Settings, Voice input."),
                        true);
        return;
    }
    try {
        if (gesture_readout_) gesture_readout_->close();
        const QString key = src_.key_text ? src_.key_text() : QString();
        auto* readout = new ::orvane::gui::dictation::DictationGestureReadout(*gesture, key);
        readout->setAttribute(Qt::WA_DeleteOnClose);
        gesture_readout_ = readout;
        readout->show();
    } catch (...) {
        log_caught("dev: gesture readout");
    }
}

::orvane::gui::dictation::HandsFreeBubble* DictationBench::preview_hands_free_bubble() {
    namespace ui = ::orvane::gui::dictation;
    try {
        ui::DictationIndicator* real = src_.real_pill ? src_.real_pill() : nullptr;
        if (real && real->isVisible()) return real->show_hands_free_bubble();
        if (hands_free_pill_) hands_free_pill_->close();
        // A pill that records nothing, only there to carry the bubble; the
        // tip's seen mark is neither read nor written.
        auto* pill = new ui::DictationIndicator();
        hands_free_pill_ = pill;
        QObject::connect(pill, &ui::DictationIndicator::cancelled, pill, &QWidget::close);
        QObject::connect(pill, &ui::DictationIndicator::confirmed, pill, &QWidget::close);
        pill->show_bottom();
        ui::HandsFreeBubble* bubble = pill->show_hands_free_bubble();
        QPointer<ui::DictationIndicator> held(pill);
        ui_.single_shot(static_cast<int>(ui::HandsFreeBubble::SECONDS * 1000) + 400, this, [held] {
            if (held) held->close();
        });
        return bubble;
    } catch (...) {
        log_caught("dev: hands-free bubble");
        return nullptr;
    }
}

void DictationBench::cloud_transcribe_status() {
    std::string backend = "cloud";
    if (src_.config) {
        const json v = src_.config->setting("voice_backend", "cloud");
        if (v.is_string()) backend = v.get<std::string>();
    }
    bool loaded = false;
    try {
        loaded = src_.machine.local_model_loaded();
    } catch (...) {
        loaded = false;
    }
    out_.say_box(QStringLiteral("Cloud transcribe: fallback status"),
                 cloud_status_text(::orvane::dictation::cloud_fallback_state(), backend, loaded));
}

void DictationBench::sim_cloud_transcribe_failure(const std::string& kind) {
    const SimulatedFailure sim = simulated_failure(kind);
    ::orvane::dictation::FallbackOutcome outcome;
    try {
        outcome = ::orvane::dictation::note_cloud_transcribe_failed(sim.error_code, sim.http_status, sim.error_message,
                                                                    src_.config, src_.notices);
    } catch (const std::exception& e) {
        out_.say_box(QStringLiteral("Cloud transcribe"),
                     QStringLiteral("Could not simulate: ") + QString::fromUtf8(e.what()), true);
        return;
    }
    out_.say_box(QStringLiteral("Cloud transcribe: simulated failure"), simulated_failure_text(sim, outcome));
}

void DictationBench::reset_cloud_transcribe_state() {
    ::orvane::dictation::reset_cloud_fallback_state();
    out_.say_box(QStringLiteral("Cloud transcribe"),
                 QStringLiteral("Cleared. The next simulated (or real) cloud failure will speak up again.\n\nThis does "
                                "not unload the local Whisper model: once it is warm it stays warm for the life of the "
                                "process."));
}

}  // namespace orvane::gui::dev_probes
