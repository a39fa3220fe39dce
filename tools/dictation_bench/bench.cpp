#include "bench.h"

#include <QByteArray>
#include <QString>
#include <QtGlobal>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <sstream>
#include <stdexcept>

#include "core/config_manager.h"
#include "core/settings.h"
#include "core/text.h"
#include "data/dictation_dictionary.h"
#include "dictation/local_model.h"
#include "dictation/polish_worker.h"
#include "dictation/recording_path.h"
#include "dictation/speech_engine.h"
#include "dictation/speech_text.h"
#include "dictation/speech_worker.h"
#include "oslayer/audio_input.h"
#include "oslayer/text_typing.h"

#ifdef ORVANE_HAVE_ESPEAK_NG
#include <espeak-ng/speak_lib.h>
#endif

namespace orvane::tools::dictation_bench {

namespace d = ::orvane::dictation;

namespace {

using Clock = std::chrono::steady_clock;

constexpr char kVoice[] = "en-us";
constexpr int kWordsPerMinute = 150;

double ms_since(Clock::time_point t) { return std::chrono::duration<double, std::milli>(Clock::now() - t).count(); }

#ifdef ORVANE_HAVE_ESPEAK_NG
// espeak-ng hands its audio to this callback block by block; a zero count
// with the end event closes the sentence.
int collect_samples(short* wav, int count, espeak_EVENT* events) {
    auto* out = events ? static_cast<std::vector<std::int16_t>*>(events->user_data) : nullptr;
    if (out && wav && count > 0) out->insert(out->end(), wav, wav + count);
    return 0;
}
#endif

// The clip, then the room's silence for as long as the recorder reads on.
class ClipStream final : public os::AudioStream {
public:
    ClipStream(const std::vector<std::int16_t>& samples, int rate) : samples_(samples), rate_(rate) {}
    void read(std::vector<std::int16_t>& out, int frames) override {
        out.assign(static_cast<std::size_t>(std::max(0, frames)), 0);
        for (std::size_t i = 0; i < out.size() && at_ < samples_.size(); ++i) out[i] = samples_[at_++];
    }
    void close() override {}
    int rate() const override { return rate_; }

private:
    const std::vector<std::int16_t>& samples_;
    int rate_;
    std::size_t at_ = 0;
};

std::vector<std::int16_t> with_silence(const Clip& clip, double silence_secs) {
    const auto quiet = [&](double secs) { return static_cast<std::size_t>(std::max(0.0, secs) * clip.rate); };
    std::vector<std::int16_t> out(quiet(kLeadSilenceSecs), 0);
    out.insert(out.end(), clip.samples.begin(), clip.samples.end());
    out.resize(out.size() + quiet(silence_secs), 0);
    return out;
}

std::vector<std::string> words_of(const std::string& text) {
    std::vector<std::string> out;
    std::string word;
    for (const char c : text) {
        const unsigned char u = static_cast<unsigned char>(c);
        if (std::isalnum(u) || c == '\'' || u >= 0x80) {
            word += static_cast<char>(std::tolower(u));
        } else if (!word.empty()) {
            out.push_back(word);
            word.clear();
        }
    }
    if (!word.empty()) out.push_back(word);
    return out;
}

std::string style_of(const ConfigManager* config) {
    if (!config) return "cleanup";
    try {
        return settings::dictation_style.get(*config);
    } catch (...) {
        return "cleanup";
    }
}

// Why the cloud is not asked, or empty when it is set up.
std::string cloud_skipped(const ConfigManager* config, const std::string& token) {
    if (!config) return "skipped, no configuration";
    if (d::backend_name(config) == "local") return "skipped, the voice backend is local";
    if (d::cloud_backend_url(config).empty()) return "skipped, no backend address";
    if (token.empty()) return "skipped, not signed in";
    return {};
}

std::string fixed(double v, int decimals) {
    char buf[64];
    std::snprintf(buf, sizeof buf, "%.*f", decimals, v);
    return buf;
}

std::string quoted(const std::string& s) { return "\"" + s + "\""; }

}  // namespace

const std::vector<std::string>& default_models() {
    static const std::vector<std::string> models = {"small.en", "base.en", "tiny.en"};
    return models;
}

Clip speak_with_espeak(const std::string& sentence) {
#ifndef ORVANE_HAVE_ESPEAK_NG
    (void)sentence;
    throw std::runtime_error("this build has no speech synthesiser (scripts/setup installs libespeak-ng-dev)");
#else
    // Its audio comes back to the callback, never to a sound device; yet
    // espeak-ng opens one at start all the same.  With its sound server
    // pointed at nothing, that reaches no server and leaves no link in the
    // person's ~/.config/pulse.  This process plays no sound of its own.
    qputenv("PULSE_SERVER", QByteArrayLiteral("unix:/dev/null"));
    const int rate = espeak_Initialize(AUDIO_OUTPUT_SYNCHRONOUS, 0, nullptr, 0);
    if (rate <= 0) throw std::runtime_error("espeak-ng could not start (is espeak-ng-data installed?)");
    Clip clip;
    clip.rate = rate;
    espeak_SetSynthCallback(collect_samples);
    const bool voiced = espeak_SetVoiceByName(kVoice) == EE_OK;
    espeak_SetParameter(espeakRATE, kWordsPerMinute, 0);
    const espeak_ERROR said = voiced ? espeak_Synth(sentence.c_str(), sentence.size() + 1, 0, POS_CHARACTER, 0,
                                                    espeakCHARS_UTF8, nullptr, &clip.samples)
                                     : EE_NOT_FOUND;
    espeak_Synchronize();
    espeak_Terminate();
    if (!voiced) throw std::runtime_error(std::string("espeak-ng has no voice ") + kVoice);
    if (said != EE_OK || clip.samples.empty()) throw std::runtime_error("espeak-ng said nothing");
    return clip;
#endif
}

WordErrors word_errors(const std::string& said, const std::string& heard) {
    const std::vector<std::string> a = words_of(said), b = words_of(heard);
    std::vector<int> row(b.size() + 1);
    for (std::size_t j = 0; j <= b.size(); ++j) row[j] = static_cast<int>(j);
    for (std::size_t i = 1; i <= a.size(); ++i) {
        int diagonal = row[0];
        row[0] = static_cast<int>(i);
        for (std::size_t j = 1; j <= b.size(); ++j) {
            const int above = row[j];
            row[j] = std::min({row[j] + 1, row[j - 1] + 1, diagonal + (a[i - 1] == b[j - 1] ? 0 : 1)});
            diagonal = above;
        }
    }
    return {row[b.size()], static_cast<int>(a.size())};
}

BenchResult run_bench(const BenchOptions& o) {
    BenchResult r;
    r.runs = std::max(1, o.runs);
    r.silence_secs = std::max(0.0, o.silence_secs);
    r.said = o.sentence;
    r.models = o.models.empty() ? default_models() : o.models;

    const auto spoken_at = Clock::now();
    const Clip clip = o.speak(o.sentence);
    r.speak_ms = ms_since(spoken_at);
    // Made once; every run hears the very same clip.
    const std::vector<std::int16_t> fed = with_silence(clip, r.silence_secs);
    r.clip_secs = static_cast<double>(fed.size()) / clip.rate;

    // The local engine and the models it will decode with.
    struct Local {
        std::string name;
        std::shared_ptr<d::SpeechModel> model;
        std::string note;
    };
    std::vector<Local> locals;
    std::shared_ptr<d::SpeechEngine> engine = d::speech_engine();
    StageTimes load{"local model load", std::vector<std::optional<double>>(r.runs), {}};
    if (!engine || !d::local_engine_available()) {
        r.engine = "none: no local speech engine here (the plug-in beside the program did not load)";
    } else {
        const bool own_model = !engine->uses_hub_models();
        const std::string said = engine->describe();
        r.engine = said.empty() ? std::string("the installed local speech engine") : said;
        const std::vector<std::string> names = own_model ? std::vector<std::string>{r.models.front()} : r.models;
        double load_ms = 0;
        for (const std::string& name : names) {
            Local l;
            l.name = own_model ? std::string("its own model") : name;
            if (!own_model && !d::model_is_downloaded(name)) {
                l.note = "not downloaded; the bench never downloads";
            } else {
                const auto t = Clock::now();
                try {
                    l.model = d::get_model(name);
                } catch (const std::exception& e) {
                    l.note = std::string("would not load: ") + e.what();
                }
                load_ms += ms_since(t);
            }
            locals.push_back(std::move(l));
        }
        if (own_model) r.engine += " (model names are ignored)";
        load.ms[0] = load_ms;
        load.note = "once, then kept in memory";
    }

    // An empty dictionary of the bench's own: the person's is not read.
    DictationDictionary dictionary("");
    const std::string prompt = d::vocab_prompt(&dictionary, o.config);
    const std::string token = d::access_token(o.token);
    const std::string skipped = cloud_skipped(o.config, token);
    r.cloud = skipped.empty() ? std::string("asked once, on the first run") : skipped;
    d::SpeechServices services;
    services.dictionary = &dictionary;
    services.token = o.token;
    const std::string style = style_of(o.config);

    const auto stage = [&r](const std::string& name) {
        return StageTimes{name, std::vector<std::optional<double>>(r.runs), {}};
    };
    StageTimes vad = stage("voice activity (room level, end of speech)");
    StageTimes conditioning = stage("audio conditioning (16 kHz, trim, gain, edges)");
    std::vector<StageTimes> local_stages;
    for (const Local& l : locals) {
        local_stages.push_back(stage("local transcription (" + l.name + ")"));
        local_stages.back().note = l.note;
        r.heard.push_back({"local (" + l.name + ")", std::vector<std::optional<std::string>>(r.runs)});
    }
    StageTimes cloud = stage("cloud transcription");
    cloud.note = skipped;
    const std::size_t cloud_heard = r.heard.size();
    r.heard.push_back({"the cloud", std::vector<std::optional<std::string>>(r.runs)});
    StageTimes dict = stage("dictionary");
    dict.note = "0 entries: the bench's own, yours is not read";
    StageTimes cleanup = stage("clean-up");
    StageTimes way_in = stage("the way words get in");

    const bool auto_gain = d::auto_gain_on(o.config);
    for (int run = 0; run < r.runs; ++run) {
        ClipStream stream(fed, clip.rate);
        const int block = d::block_size_for(clip.rate);
        const d::RecordingLimits limits = d::recording_limits(r.silence_secs, d::NO_SPEECH_SECS, d::MAX_SECONDS,
                                                              clip.rate, block, skipped.empty());
        auto t = Clock::now();
        d::Capture capture = d::capture_speech(stream, block, limits);
        vad.ms[run] = ms_since(t);

        t = Clock::now();
        const d::Conditioned ready = d::condition_recording(std::move(capture), auto_gain);
        conditioning.ms[run] = ms_since(t);
        if (ready.notice) {
            r.notices.push_back("run " + std::to_string(run + 1) + ": " + ready.notice);
            continue;
        }

        std::optional<std::string> words;
        for (std::size_t i = 0; i < locals.size(); ++i) {
            if (!locals[i].model) continue;
            t = Clock::now();
            try {
                const auto heard = d::local_words(*locals[i].model, ready.audio, prompt);
                local_stages[i].ms[run] = ms_since(t);
                r.heard[i].words[run] = heard ? *heard : std::string();
                if (!words) words = heard;
            } catch (const std::exception& e) {
                local_stages[i].note = std::string("failed: ") + e.what();
            }
        }
        if (run == 0 && skipped.empty()) {
            t = Clock::now();
            const auto heard = d::cloud_words(ready.audio, o.config, services);
            cloud.ms[run] = ms_since(t);
            if (heard) {
                r.heard[cloud_heard].words[run] = *heard;
                words = heard;  // a dictation takes the cloud's words when it answers
            } else {
                cloud.note = "failed, a dictation would have gone local";
            }
        }
        const std::string text = words ? trim(*words) : std::string();

        t = Clock::now();
        const Substitution sub = dictionary.apply(text);
        dict.ms[run] = ms_since(t);

        t = Clock::now();
        const bool to_ai = d::wants_ai_cleanup(style, sub);
        cleanup.ms[run] = ms_since(t);
        cleanup.note = to_ai ? "style " + style + ": would go to the AI, not asked here"
                             : "style " + style + ": skipped (short, or resolved by the dictionary)";

        t = Clock::now();
        const std::u16string units = QString::fromStdString(sub.restore()).toStdU16String();
        if (units.empty()) {
            way_in.note = "nothing heard, nothing to put in";
        } else if (os::is_typeable(units) && os::can_type()) {
            os::TypeStats stats;
            os::type_text(units, os::TypeOptions{.dry_run = true}, &stats);
            way_in.note = "typed, " + std::to_string(stats.keystrokes) + " keystrokes (a dry run: none sent)";
        } else {
            way_in.note = "pasted, the clipboard given back (not here)";
        }
        way_in.ms[run] = ms_since(t);
    }

    r.stages.push_back(vad);
    r.stages.push_back(conditioning);
    if (!locals.empty()) r.stages.push_back(load);
    for (const StageTimes& s : local_stages) r.stages.push_back(s);
    r.stages.push_back(cloud);
    r.stages.push_back(dict);
    r.stages.push_back(cleanup);
    r.stages.push_back(way_in);
    if (!skipped.empty()) r.heard.erase(r.heard.begin() + static_cast<std::ptrdiff_t>(cloud_heard));
    return r;
}

std::string report(const BenchResult& r) {
    std::ostringstream out;
    out << "Dictation bench: " << r.runs << (r.runs == 1 ? " run, " : " runs, ") << fixed(r.silence_secs, 1)
        << " s of silence after the sentence\n";
    out << "Said: " << quoted(r.said) << "\n";
    out << "  spoken once, in " << fixed(r.speak_ms, 0) << " ms; the clip fed is "
        << fixed(r.clip_secs, 1) << " s\n";
    out << "Local engine: " << r.engine << "\n";
    std::string models;
    for (const std::string& m : r.models) models += (models.empty() ? "" : ", ") + m;
    out << "Models: " << models << "\n";
    out << "Cloud: " << r.cloud << "\n\n";

    std::size_t width = std::string("total").size();
    for (const StageTimes& s : r.stages) width = std::max(width, s.name.size());
    const auto pad = [](std::string s, std::size_t n) {
        if (s.size() < n) s.append(n - s.size(), ' ');
        return s;
    };
    const auto cell = [](const std::optional<double>& ms) {
        std::string s = ms ? fixed(*ms, 1) + " ms" : std::string("-");
        if (s.size() < 12) s.insert(0, 12 - s.size(), ' ');
        return s;
    };
    out << pad("stage, milliseconds per run", width);
    for (int i = 0; i < r.runs; ++i) {
        std::string h = "run " + std::to_string(i + 1);
        h.insert(0, 12 - std::min<std::size_t>(12, h.size()), ' ');
        out << h;
    }
    out << "\n";
    std::vector<double> total(static_cast<std::size_t>(r.runs), 0.0);
    for (const StageTimes& s : r.stages) {
        out << pad(s.name, width);
        for (int i = 0; i < r.runs; ++i) {
            const auto& ms = i < static_cast<int>(s.ms.size()) ? s.ms[i] : std::optional<double>();
            out << cell(ms);
            if (ms) total[i] += *ms;
        }
        if (!s.note.empty()) out << "   " << s.note;
        out << "\n";
    }
    out << pad("total", width);
    for (const double t : total) out << cell(t);
    out << "\n";

    for (const Heard& h : r.heard) {
        out << "\nHeard by " << h.by << ":\n";
        for (int i = 0; i < static_cast<int>(h.words.size()); ++i) {
            if (!h.words[i]) continue;
            const WordErrors e = word_errors(r.said, *h.words[i]);
            out << "  run " << i + 1 << ": " << quoted(*h.words[i]) << "  (" << e.errors << " word error"
                << (e.errors == 1 ? "" : "s") << " in " << e.words << " words said)\n";
        }
    }
    if (!r.notices.empty()) {
        out << "\nNot written up:\n";
        for (const std::string& n : r.notices) out << "  " << n << "\n";
    }
    std::string text = out.str();
    while (!text.empty() && text.back() == '\n') text.pop_back();
    return text;
}

}  // namespace orvane::tools::dictation_bench
