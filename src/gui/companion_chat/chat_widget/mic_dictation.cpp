#include "gui/companion_chat/chat_widget/mic_dictation.h"

#include <QAbstractButton>
#include <QDeadlineTimer>
#include <QThread>
#include <QTimer>
#include <algorithm>
#include <cmath>
#include <mutex>

#include "core/caught.h"
#include "core/slot_census.h"
#include "dictation/microphones.h"
#include "dictation/speech_worker.h"
// The pulser's header names orvane::dictation from inside orvane::gui: it
// comes before anything declares orvane::gui::dictation.
#include "gui/anywhere/speech/mic_pulser.h"
#include "gui/anywhere/dictation/dictation_anywhere.h"
#include "gui/theme/palettes.h"
#include "gui/theme/sounds/sounds.h"

namespace orvane::gui::chat {

using ::orvane::dictation::SpeechOptions;
using ::orvane::dictation::SpeechWorker;

// ------------------------------------------------------------------ the click

std::vector<float> mic_click_samples(bool starting) {
    const double freq = starting ? 880.0 : 520.0;
    // Whole samples of 85 or 115 ms, counted in integers (0.085 × 44100
    // sits on a half and would round either way in floating point).
    const int n = kClickRate * (starting ? 85 : 115) / 1000;
    constexpr int kRamp = 220;  // 5 ms
    std::vector<float> out(static_cast<std::size_t>(n));
    for (int i = 0; i < n; ++i) {
        const double t = static_cast<double>(i) / kClickRate;
        double env = std::exp(-22.0 * t);
        if (i < kRamp) env *= static_cast<double>(i) / kRamp;
        out[static_cast<std::size_t>(i)] = static_cast<float>(0.22 * env * std::sin(2.0 * M_PI * freq * t));
    }
    return out;
}

void play_mic_click(bool starting) {
    static const std::vector<float> start = mic_click_samples(true);
    static const std::vector<float> stop = mic_click_samples(false);
    theme::sounds::play_samples(starting ? "mic_start.wav" : "mic_stop.wav", starting ? start : stop, kClickRate);
}

// ------------------------------------------------------------------ workers

namespace {

std::shared_ptr<SpeechWorker> make_worker(const MicDictation::WorkerFactory& f, const SpeechOptions& options) {
    if (f) return f(options);
    return gui::dictation::thread_handle(new SpeechWorker(options));
}

}  // namespace

MicDictation::MicDictation(QAbstractButton* button, ConfigManager* config, Hooks hooks, QObject* parent)
    : QObject(parent), button_(button), config_(config), hooks_(std::move(hooks)) {
    wiring::note("MicDictation::Hooks", hooks_);
    hold_ = new QTimer(this);
    hold_->setSingleShot(true);
    hold_->setInterval(kNoSpeechPlaceholderMs);
    connect(hold_, &QTimer::timeout, this, [this] {
        if (hooks_.set_placeholder && !recording()) hooks_.set_placeholder(hooks_.rest_placeholder);
    });
    if (button_) {
        button_->setCheckable(true);
        button_->setToolTip(QString::fromUtf8(kMicTip));
        connect(button_, &QAbstractButton::toggled, this, [this](bool on) {
            play_mic_click(on);
            toggle(on);
        });
    }
}

// The surface is going: nothing it would write into remains, so a running
// recording is cancelled; its thread is released, never destroyed.
void MicDictation::set_speech(::orvane::dictation::SpeechServices speech) {
    speech_ = std::move(speech);
}

MicDictation::~MicDictation() {
    try {
        if (worker_ && worker_->isRunning()) worker_->cancel();
    } catch (...) {
    }
}

bool MicDictation::recording() const { return worker_ && worker_->isRunning(); }

speech::MicPulser* MicDictation::pulser() const { return pulser_.data(); }

void MicDictation::toggle(bool checked) {
    if (checked) start();
    else stop();
}

void MicDictation::mark_sent() {
    if (worker_) sent_ = worker_id_;
}

void MicDictation::start() {
    if (worker_ && worker_->isRunning()) return;
    try {
        if (button_) button_->setToolTip(QString::fromUtf8(kMicListeningTip));
        hold_->stop();
        if (hooks_.set_placeholder) hooks_.set_placeholder(QString::fromUtf8(kListeningPlaceholder));
        Take take;
        take.id = ++next_id_;
        if (hooks_.keep_text_before && hooks_.input_text) {
            QString current = hooks_.input_text();
            if (!current.trimmed().isEmpty()) {
                while (!current.isEmpty() && current.back().isSpace()) current.chop(1);
                take.before = current + QLatin1Char(' ');
            }
        }
        before_ = take.before;
        SpeechOptions options;
        options.device_index = orvane::dictation::resolve_input_device(config_);
        options.config = config_;
        options.services = speech_;
        std::shared_ptr<SpeechWorker> worker = make_worker(hooks_.make_worker, options);
        if (!worker) throw std::runtime_error("no speech worker");
        // A worker that was current and still runs is held to its end.
        if (worker_ && worker_->isRunning()) held_.emplace_back(worker_id_, worker_);
        connect(worker.get(), &SpeechWorker::text_ready, this,
                [this, take](const QString& text) { on_result(take, text); });
        connect(worker.get(), &SpeechWorker::partial_text, this,
                [this, take](const QString& text) { on_partial(take, text); });
        connect(worker.get(), &SpeechWorker::error_occurred, this, [this, id = take.id](const QString& text) {
            if (id == worker_id_) on_error(text);
        });
        connect(worker.get(), &QThread::finished, this, [this, id = take.id] { on_finished(id); });
        worker_ = worker;
        worker_id_ = take.id;
        if (button_) {
            std::optional<QIcon> icon;
            if (!hooks_.rest_icon.isNull()) icon = hooks_.rest_icon;
            pulser_ = new speech::MicPulser(button_, worker.get(), icon, hooks_.rest_stylesheet);
        }
        worker->start();
    } catch (...) {
        log_caught("companion microphone: start");
        reset();
    }
}

void MicDictation::stop() {
    if (worker_ && worker_->isRunning()) {
        try {
            worker_->stop_recording();
            // The GUI waits this long at most; what was said still arrives.
            worker_->wait(QDeadlineTimer(kStopWaitMs));
        } catch (...) {
            log_caught("companion microphone: stop");
        }
    }
    reset();
}

void MicDictation::on_partial(const Take& take, const QString& text) {
    if (text.isEmpty() || stale(take.id)) return;
    if (hooks_.set_input) hooks_.set_input(hooks_.keep_text_before ? take.before + text : text);
}

void MicDictation::on_result(const Take& take, const QString& text) {
    speech_.keep(text.toStdString());
    if (!stale(take.id)) {
        if (hooks_.set_input) hooks_.set_input(hooks_.keep_text_before ? take.before + text : text);
        if (hooks_.focus_input) hooks_.focus_input();
    }
    if (take.id == worker_id_) reset();
}

void MicDictation::on_error(const QString& text) {
    const QLatin1String marker(orvane::dictation::kSoftMissMarker);
    if (hooks_.soft_miss_placeholder && text.startsWith(marker)) {
        reset();
        QString said = text.mid(marker.size()).trimmed();
        if (said.isEmpty()) said = QString::fromUtf8(kNoSpeechFallback);
        if (hooks_.set_placeholder) hooks_.set_placeholder(said);
        hold_->start();
        return;
    }
    try {
        if (hooks_.on_error) hooks_.on_error(text);
    } catch (...) {
        log_caught("companion microphone: error");
    }
    reset();
}

void MicDictation::on_finished(int id) {
    held_.erase(std::remove_if(held_.begin(), held_.end(), [id](const auto& h) { return h.first == id; }),
                held_.end());
    if (id == worker_id_) reset();
}

void MicDictation::reset() {
    if (pulser_) pulser_->stop();
    if (button_) {
        const QSignalBlocker quiet(button_);
        button_->setChecked(false);
        if (!hooks_.rest_icon.isNull()) button_->setIcon(hooks_.rest_icon);
        if (!hooks_.rest_stylesheet.isEmpty()) theme::palettes::set_stylesheet(button_, hooks_.rest_stylesheet);
        button_->setToolTip(QString::fromUtf8(kMicTip));
    }
    before_.clear();
    if (hooks_.set_placeholder && !hold_->isActive()) hooks_.set_placeholder(hooks_.rest_placeholder);
}

}  // namespace orvane::gui::chat
