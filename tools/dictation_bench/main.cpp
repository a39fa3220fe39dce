// tools/dictation_bench: times a dictation through the whole path and prints
// the report.  The developer section of the program runs it with its live
// configuration and the signed-in account's token on standard input
// (--from-program); from a terminal it runs on the defaults, or on a
// config.json it is pointed at, without the cloud.  It writes nothing but
// its report: log lines go to the standard error stream only.
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cstdio>
#include <iostream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "bench.h"
#include "core/config_manager.h"
#include "core/json_parse.h"
#include "core/log.h"
#include "core/store_files.h"
#include "core/worker_threads.h"
#include "dictation/cloud_fallback.h"
#include "dictation/speech_plugin.h"

namespace {

using namespace orvane;
namespace bench = orvane::tools::dictation_bench;

constexpr char kUsage[] =
    "Usage: dictation_bench [--runs N] [--silence SECONDS] [--model NAME]... [--first-model-only]\n"
    "                       [--config FILE] [--from-program] [--help]\n"
    "\n"
    "Says a known sentence to itself with espeak-ng, feeds it, followed by a stretch of silence, through\n"
    "the stages a dictation goes through, and prints a report: the milliseconds of each stage run by\n"
    "run (the voice activity, the audio conditioning, the local model's load and decode, the cloud\n"
    "transcription, the dictionary, the clean-up rule and the way the words get in), the words each\n"
    "transcriber heard against the words said, and the engine and model used.\n"
    "\n"
    "  --runs N            how many times the clip goes through (default 2)\n"
    "  --silence SECONDS   the silence after the sentence, which is also the pause that ends the\n"
    "                      recording (default 1.0)\n"
    "  --model NAME        a local model to decode with (repeatable; default small.en, base.en,\n"
    "                      tiny.en); an engine that brings its own model ignores the names\n"
    "  --first-model-only  only the first of the models\n"
    "  --config FILE       read the settings of this config.json (it is only read)\n"
    "  --from-program      read the configuration and the signed-in account's token as one JSON\n"
    "                      object on standard input, as the program's developer section hands them\n"
    "  --help              this text\n"
    "\n"
    "The cloud is asked once at most, on the first run, when a cloud transcriber is set up (a backend\n"
    "address and a signed-in account, which only --from-program brings); it costs one cloud\n"
    "transcription.  The bench reads none of your dictations and writes nothing: the clip stays in\n"
    "memory, its dictionary is an empty one of its own, the configuration is a copy, and the typing is\n"
    "a dry run.  The local engine is the speech plug-in of the program this tool sits beside.\n";

[[noreturn]] void fail(const std::string& why, int code = 1) {
    std::fprintf(stderr, "dictation_bench: %s\n", why.c_str());
    std::fflush(stderr);
    std::exit(code);
}

// Copies the handed settings over the defaults of a configuration that is
// never saved (no path).
void take_settings(ConfigManager& config, const json& tree) {
    if (!tree.is_object()) return;
    config.update([&tree](json& t) {
        for (auto it = tree.begin(); it != tree.end(); ++it) {
            if (it.key() == "settings" && it->is_object() && t["settings"].is_object()) {
                for (auto s = it->begin(); s != it->end(); ++s) t["settings"][s.key()] = *s;
            } else {
                t[it.key()] = *it;
            }
        }
    });
}

// The speech plug-in of the program beside this tool: the tools folder
// sits in the application's root, which holds the program itself (an
// installed layout) or its folder ("app" in a build tree, "bin" in a
// prefix).
void install_engine() {
    const QDir root = QFileInfo(QCoreApplication::applicationDirPath()).dir();
    for (const QString& sub : {QString(), QStringLiteral("app"), QStringLiteral("bin")}) {
        const QString dir = sub.isEmpty() ? root.absolutePath() : root.absoluteFilePath(sub);
        const std::string path = dictation::default_speech_plugin_path(dir.toStdString());
        if (!QFileInfo::exists(QString::fromStdString(path))) continue;
        std::string why;
        if (auto engine = dictation::load_speech_plugin(path, &why)) {
            dictation::set_speech_engine(std::move(engine));
            return;
        }
        log::infof("dictation bench: the speech plug-in would not load (%s)", why);
    }
}

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    log::console_only();

    bench::BenchOptions options;
    std::string config_file;
    bool from_program = false, first_only = false;
    const QStringList args = QCoreApplication::arguments();
    for (int i = 1; i < args.size(); ++i) {
        const QString a = args[i];
        const auto value = [&]() -> QString {
            if (i + 1 >= args.size()) fail("missing a value after " + a.toStdString() + "\n" + kUsage, 2);
            return args[++i];
        };
        bool ok = true;
        if (a == QLatin1String("--help") || a == QLatin1String("-h")) {
            std::fputs(kUsage, stdout);
            return 0;
        } else if (a == QLatin1String("--runs")) {
            options.runs = value().toInt(&ok);
            ok = ok && options.runs >= 1 && options.runs <= 20;
        } else if (a == QLatin1String("--silence")) {
            options.silence_secs = value().toDouble(&ok);
            ok = ok && options.silence_secs >= 0.1 && options.silence_secs <= 10.0;
        } else if (a == QLatin1String("--model")) {
            options.models.push_back(value().trimmed().toStdString());
            ok = !options.models.back().empty();
        } else if (a == QLatin1String("--first-model-only")) {
            first_only = true;
        } else if (a == QLatin1String("--config")) {
            config_file = value().toStdString();
        } else if (a == QLatin1String("--from-program")) {
            from_program = true;
        } else {
            fail("unknown option " + a.toStdString() + "\n" + kUsage, 2);
        }
        if (!ok) fail("a bad value for " + a.toStdString() + "\n" + kUsage, 2);
    }
    if (options.models.empty()) options.models = bench::default_models();
    if (first_only) options.models.resize(1);

    // The configuration: a copy in memory, never saved.
    ConfigManager config{std::string()};
    std::string token;
    if (!config_file.empty()) {
        const StoreFile f = read_plain_file(config_file, 4 * 1024 * 1024);
        std::string why;
        const json tree = f.state == FileState::Plain ? parse_checked(f.text, &why) : json();
        if (!tree.is_object()) fail("could not read the configuration " + config_file);
        take_settings(config, tree);
    }
    if (from_program) {
        const std::string input((std::istreambuf_iterator<char>(std::cin)), std::istreambuf_iterator<char>());
        const json handed = parse_checked(input);
        if (!handed.is_object()) fail("--from-program: standard input held no JSON object");
        take_settings(config, handed.value("config", json::object()));
        if (const auto it = handed.find("token"); it != handed.end() && it->is_string()) token = it->get<std::string>();
    }
    options.config = &config;
    if (!token.empty()) options.token = [token] { return token; };

    install_engine();
    int code = 0;
    try {
        const bench::BenchResult result = bench::run_bench(options);
        std::fputs((bench::report(result) + "\n").c_str(), stdout);
        std::fflush(stdout);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "dictation_bench: %s\n", e.what());
        code = 1;
    }
    // A warm-up of the local model a failed cloud call started ends first.
    dictation::wait_for_fallback_warm();
    workers::wait(std::chrono::seconds(10));
    return code;
}
