#include "gui/anywhere/dictation/dictation_anywhere.h"

#include <QCoreApplication>
#include <QMetaObject>
#include <QThread>

#include <algorithm>
#include <stdexcept>

#include "core/config_manager.h"
#include "core/log.h"
#include "core/settings.h"
#include "core/worker_threads.h"
#include "data/dictation_history.h"
#include "dictation/dictation_turns.h"
#include "dictation/microphones.h"
#include "dictation/polish_worker.h"
#include "gui/anywhere/dictation/dictation_pill.h"
#include "gui/anywhere/dictation/typing_pill.h"
#include "gui/toolkit/controls/ui_ports.h"
#include "gui/toolkit/surfaces/say.h"
#include "monitor/privacy.h"
#include "oslayer/key_injection.h"
#include "oslayer/text_typing.h"

namespace orvane::gui::dictation {

using orvane::dictation::SpeechOptions;
using orvane::dictation::SpeechWorker;

namespace {

std::string fixed2(double v) { return QString::number(v, 'f', 2).toStdString(); }

// A message as Python's repr would show it in a log line.
std::string quoted(const QString& message) { return "'" + message.left(80).toStdString() + "'"; }

}  // namespace

void release_thread(QThread* thread) {
    if (!thread) return;
    if (thread->isRunning()) {
        QObject::connect(thread, &QThread::finished, thread, &QObject::deleteLater);
        // It may have ended between the question and the connection.
        if (!thread->isRunning()) thread->deleteLater();
        return;
    }
    thread->deleteLater();
}

DictationAnywhere::DictationAnywhere(controls::UiPorts& ui, DictationServices services, QObject* parent)
    : QObject(parent), ui_(ui), services_(std::move(services)) {
    // A quit lets go of a running dictation at once, as this object's end
    // would: its threads then end within the way out's bounded wait, and
    // none is left running to the process's end.
    if (auto* app = QCoreApplication::instance())
        connect(app, &QCoreApplication::aboutToQuit, this, [this] { cancel_dictation(); });
}

DictationAnywhere::~DictationAnywhere() {
    alive_.reset();
    orvane::dictation::abandon(state_);
    reset_dictation();
    for (const auto& t : state_.abandoned)
        if (t) t->wait(3000);
}

void DictationAnywhere::post(std::function<void()> fn) { services_.run_on_main(std::move(fn)); }

void DictationAnywhere::later(int ms, std::function<void()> fn) { ui_.single_shot(ms, this, std::move(fn)); }

void DictationAnywhere::show_message(const QString& text) { ui_.say(nullptr, text, surfaces::SayOptions{}); }

DictationIndicator* DictationAnywhere::active_pill() const { return state_.active ? state_.ind.data() : nullptr; }

// ------------------------------------------------------------------- the key

void DictationAnywhere::toggle_dictation() {
    if (state_.active) {
        confirm_dictation();
        return;
    }
    start_dictation();
    if (state_.ind && state_.active) show_hands_free_tip_once(state_.ind.data(), services_.config);
}

void DictationAnywhere::start_dictation() {
    if (state_.active) return;
    if (orvane::dictation::in_flight(state_)) {
        log::info("dictation: not starting; the last one is still being written up");
        show_message(QString::fromUtf8(orvane::dictation::STILL_FINISHING));
        return;
    }
    state_.hwnd = os::foreground_window();
    state_.sensitive = dictation_context_is_sensitive();

    std::shared_ptr<SpeechWorker> worker;
    try {
        SpeechOptions options;
        options.device_index = orvane::dictation::resolve_input_device(services_.config);
        options.config = services_.config;
        options.services = services_.speech;
        options.silence_secs = 30.0;
        options.no_speech_secs = 15.0;
        options.max_secs = 180.0;
        options.emit_partials = false;
        // A window that looked private keeps the words on this computer
        // where a local model is ready.
        options.local_first = state_.sensitive;
        worker = services_.make_worker(std::move(options));
        if (!worker) throw std::runtime_error("no speech worker");
    } catch (const std::exception& e) {
        log::infof("dictation-anywhere start failed: %s", std::string(e.what()));
        return;
    }

    SpeechWorker* w = worker.get();
    using orvane::dictation::only_if_current;
    const auto stale = [] { log::info("dictation: dropped a result from an earlier recording"); };
    auto on_writing = only_if_current<>(state_, w, [this] { dictation_writing_up(); });
    auto on_text = only_if_current<QString>(state_, w, [this](QString t) { on_dictation_text(t); }, stale);
    auto on_error = only_if_current<QString>(state_, w, [this](QString m) { on_dictation_error(m); }, stale);
    auto on_lvl = only_if_current<double>(state_, w, [this](double l) { on_level(l); });

    // Each signal comes from the worker's thread and is handed to the GUI
    // thread before anything is touched; a controller gone by then is left be.
    const auto run = services_.run_on_main;
    const std::weak_ptr<bool> alive = alive_;
    connect(
        w, &SpeechWorker::transcribing_started, w,
        [run, alive, on_writing] {
            run([alive, on_writing] {
                if (alive.lock()) on_writing();
            });
        },
        Qt::DirectConnection);
    connect(
        w, &SpeechWorker::text_ready, w,
        [run, alive, on_text](const QString& t) {
            run([alive, on_text, t] {
                if (alive.lock()) on_text(t);
            });
        },
        Qt::DirectConnection);
    connect(
        w, &SpeechWorker::error_occurred, w,
        [run, alive, on_error](const QString& m) {
            run([alive, on_error, m] {
                if (alive.lock()) on_error(m);
            });
        },
        Qt::DirectConnection);
    connect(
        w, &SpeechWorker::level_update, w,
        [run, alive, on_lvl](double l) {
            run([alive, on_lvl, l] {
                if (alive.lock()) on_lvl(l);
            });
        },
        Qt::DirectConnection);

    state_.worker = worker;
    // It reads the configuration while it records: the way out counts it.
    if (w->objectName().isEmpty()) w->setObjectName(QStringLiteral("dictation-record"));
    workers::watch(w);
    w->start();
    state_.active = true;

    auto* pill = new DictationIndicator;
    state_.ind = pill;
    state_.lvl_seen = false;
    state_.lvl_max = 0.0;
    state_.style_override.clear();
    if (services_.pill_made) {
        try {
            services_.pill_made(pill);
        } catch (...) {
        }
    }
    try {
        connect(pill, &DictationIndicator::confirmed, this, &DictationAnywhere::confirm_dictation);
        connect(pill, &DictationIndicator::cancelled, this, &DictationAnywhere::cancel_dictation);
        connect(pill, &DictationIndicator::style_chosen, this,
                [this](const QString& key) { state_.style_override = key; });
        connect(pill, &DictationIndicator::dictionary_requested, this, &DictationAnywhere::open_dictionary_from_pill);
        connect(pill, &DictationIndicator::history_requested, this, &DictationAnywhere::open_history_from_pill);
    } catch (...) {
    }
    pill->show_bottom();
}

void DictationAnywhere::on_level(double level) {
    if (!state_.lvl_seen) {
        state_.lvl_seen = true;
        log::infof("dictation: receiving mic levels (first=%.2f)", fixed2(level));
    }
    if (level > state_.lvl_max) state_.lvl_max = level;
    if (state_.ind) state_.ind->set_level(level);
}

void DictationAnywhere::confirm_dictation() {
    if (state_.worker && state_.worker->isRunning())
        QMetaObject::invokeMethod(state_.worker.get(), "stop_recording", Qt::DirectConnection);
    dictation_writing_up();
}

void DictationAnywhere::dictation_writing_up() { writing_up(state_); }

void DictationAnywhere::cancel_dictation() {
    const bool pending = state_.polish != nullptr;
    const auto abandoned = orvane::dictation::abandon(state_);
    if (abandoned || pending) log::info("dictation: cancelled; nothing typed");
    reset_dictation();
}

void DictationAnywhere::reset_dictation() {
    if (QPointer<DictationIndicator> pill = state_.ind) {
        try {
            pill->close();
        } catch (...) {
        }
    }
    state_.ind = nullptr;
    state_.active = false;
}

// ----------------------------------------------------------------- the words

void DictationAnywhere::on_dictation_error(const QString& message) {
    log::infof("dictation: error=%r peak_level=%.2f", quoted(message), fixed2(state_.lvl_max));
    reset_dictation();
    QString text = message;
    text.replace(QString::fromLatin1(orvane::dictation::kSoftMissMarker), QString());
    text = text.trimmed();
    show_message(text.isEmpty() ? QString::fromUtf8(NO_TEXT_TEXT) : text);
}

QString DictationAnywhere::style_for_this_one() const {
    // Words aimed at a window that looked private never go to the clean-up.
    if (state_.sensitive) return QStringLiteral("off");
    if (!state_.style_override.isEmpty()) return state_.style_override;
    if (!services_.config) return QStringLiteral("cleanup");
    try {
        return QString::fromStdString(settings::dictation_style.get(*services_.config));
    } catch (...) {
        return QStringLiteral("cleanup");
    }
}

void DictationAnywhere::on_dictation_text(const QString& raw) {
    const QString text = raw.trimmed();
    log::infof("dictation: result len=%d peak_level=%.2f", static_cast<int>(text.size()), fixed2(state_.lvl_max));
    if (text.isEmpty()) {
        reset_dictation();
        show_message(state_.lvl_max < NO_AUDIO_LEVEL ? QString::fromUtf8(NO_AUDIO_TEXT)
                                                     : QString::fromUtf8(CLOSER_TEXT));
        return;
    }
    try {
        if (services_.track) services_.track("dictation_used");
    } catch (...) {
    }
    const Substitution sub = apply_dictation_dictionary(text);
    const QString style = style_for_this_one();
    std::string custom;
    if (services_.config) {
        try {
            custom = settings::dictation_style_custom.get(*services_.config);
        } catch (...) {
        }
    }
    if (!orvane::dictation::wants_ai_cleanup(style.toStdString(), sub)) {
        finish_dictation(QString::fromStdString(sub.restore()));
        return;
    }

    if (state_.ind) state_.ind->set_polishing();
    try {
        std::shared_ptr<ai::CaptureEngine> engine = services_.engine ? services_.engine() : nullptr;
        auto* pass = new orvane::dictation::PolishWorker(sub.text, style.toStdString(), custom, services_.config,
                                                         std::move(engine));
        const std::uint64_t turn = ++next_polish_turn_;
        state_.polish = thread_handle<QThread>(pass);
        state_.polish_turn = turn;
        const auto run = services_.run_on_main;
        const std::weak_ptr<bool> alive = alive_;
        connect(
            pass, &ai::OneShotWorker::done, pass,
            [this, run, alive, turn, sub](const QString& out) {
                run([this, alive, turn, sub, out] {
                    if (!alive.lock()) return;
                    if (!state_.polish || state_.polish_turn != turn) {
                        log::info("dictation: dropped a clean-up result that was cancelled");
                        return;
                    }
                    state_.polish.reset();
                    finish_dictation(QString::fromStdString(sub.restore(out.toStdString())));
                });
            },
            Qt::DirectConnection);
        if (pass->objectName().isEmpty()) pass->setObjectName(QStringLiteral("dictation-polish"));
        workers::watch(pass);
        pass->start();
    } catch (...) {
        state_.polish.reset();
        finish_dictation(QString::fromStdString(sub.restore()));
    }
}

Substitution DictationAnywhere::apply_dictation_dictionary(const QString& text) {
    Substitution untouched;
    untouched.text = text.toStdString();
    try {
        if (const DictationDictionary* dictionary = services_.speech.dictionary) {
            Substitution sub = dictionary->apply(untouched.text);
            if (sub.hits > 0)
                log::infof("dictation: dictionary hits=%d resolved=%s", sub.hits, sub.fully_resolved);
            return sub;
        }
    } catch (...) {
    }
    return untouched;
}

void DictationAnywhere::finish_dictation(const QString& raw) {
    reset_dictation();
    const QString text = raw.trimmed();
    if (text.isEmpty()) return;
    const QString kept = remember_dictation(text);
    if (os::focus_window(state_.hwnd)) {
        const std::weak_ptr<bool> alive = alive_;
        later(os::FOCUS_SETTLE_MS, [this, alive, text, kept] {
            if (alive.lock()) deliver(text, kept);
        });
        return;
    }
    // No window to type into: the words on a card.  Nothing goes on the
    // clipboard unless the person presses Copy.
    log::infof("dictation: no field to type into; the words are on a card (chars=%d)", static_cast<int>(text.size()));
    try {
        auto* card = new DictationResult(text, 8.0, kept);
        connect(card, &DictationResult::history_requested, this, &DictationAnywhere::show_history);
        state_.result = card;
        card->show_bottom();
    } catch (...) {
        show_message(kept == QLatin1String(KEPT) ? QString::fromUtf8(NO_FIELD_KEPT_TEXT)
                                                 : QString::fromUtf8(NO_FIELD_TEXT));
    }
}

void DictationAnywhere::deliver(const QString& text, const QString& kept) {
    const std::weak_ptr<bool> alive = alive_;
    auto pill = std::make_shared<TypingPill>(kept, [this, alive] {
        if (alive.lock()) show_history();
    });
    state_.typing_pill = pill;
    pill->start();
    // The "Typing…" card is painted before the first key lands.
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);

    orvane::dictation::InsertOptions options;
    options.log = [](const std::string& line) { log::info(line); };
    const auto run = services_.run_on_main;
    const int chars = static_cast<int>(text.size());
    const std::weak_ptr<TypingPill> target = pill;
    options.on_done = [run, alive, target, chars](const QString& outcome) {
        run([alive, target, chars, outcome] {
            if (!alive.lock()) return;
            log::infof("dictation: inserted by %s (chars=%d)", outcome.toStdString(), chars);
            if (auto p = target.lock()) p->done(outcome);
        });
    };
    try {
        services_.insert(text, std::move(options));
    } catch (...) {
        if (auto p = target.lock()) p->done(QStringLiteral("failed"));
    }
}

QString DictationAnywhere::remember_dictation(const QString& text) {
    if (state_.sensitive) return QString::fromLatin1(PRIVATE);
    try {
        DictationHistory* history = services_.speech.history;
        if (!history) return {};
        if (!history->enabled()) return QString::fromLatin1(HISTORY_OFF);
        const std::string words = text.trimmed().toStdString();
        if (history->add(words)) return QString::fromLatin1(KEPT);
        // The store declines a repeat of its newest entry: the words are there.
        const auto newest = history->items(1);
        if (!newest.empty() && newest.front().text == words) return QString::fromLatin1(KEPT);
    } catch (...) {
    }
    return {};
}

bool DictationAnywhere::dictation_context_is_sensitive() {
    try {
        const auto context = services_.active_context();
        if (!context) return false;
        json apps = json::array(), keywords = json::array();
        if (services_.config) {
            apps = settings::sensitive_app_exclusions.get(*services_.config);
            keywords = settings::sensitive_title_keywords.get(*services_.config);
        }
        return privacy::detect_sensitive_context(context->first, context->second, apps, keywords).sensitive;
    } catch (...) {
        return false;
    }
}

// ------------------------------------------------------------ pill menu items

void DictationAnywhere::open_dictionary_from_pill() {
    cancel_dictation();
    try {
        services_.open_dictionary();
    } catch (...) {
    }
}

void DictationAnywhere::open_history_from_pill() {
    cancel_dictation();
    show_history();
}

void DictationAnywhere::show_history() {
    try {
        services_.open_history();
    } catch (...) {
    }
}

}  // namespace orvane::gui::dictation
