// The dictation bench over the program's own dictionary, cloud fallback and
// typing: the dry run of an empty dictionary, the fallback readout before
// any failure, the offline failure simulated twice and after a reset, the
// speed bench's question (a failed one counts as yes), where it finds the
// bench and what it hands it, the built bench itself, the typing test on a
// machine that cannot type or while our own window is in front, and the
// transcriber readout over what it reads.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

#include <fstream>

#include "core/clock.h"
#include "core/config_manager.h"
#include "core/defaults.h"
#include "data/dictation_dictionary.h"
#include "dev_outlets_rig.h"
#include "dictation/cloud_fallback.h"
#include "dictation/local_model.h"
#include "dictation/speech_engine.h"
#include "core/worker_threads.h"
#include "fakes/fake_backend.h"
#include "fakes/test_util.h"
#include "fakes/ui_ports.h"
#include "gui/developer/dev_probes/dev_dictation.h"
#include "gui/anywhere/dictation/dictation_pill.h"
#include "gui/anywhere/dictation/typing_pill.h"
#include "gui/anywhere/shortcuts/hotkey_table.h"

namespace orvane::test {
namespace {

using namespace gui::dev_probes;
namespace fallback = ::orvane::dictation;

TEST(DevDictationWords, TheSampleAndTheStamps) {
    const std::u16string sample(DEV_TYPING_SAMPLE);
    EXPECT_EQ(os::code_points(sample), 296u);
    EXPECT_NE(sample.find(u'\u00e9'), std::u16string::npos);
    EXPECT_NE(sample.find(u'\u201c'), std::u16string::npos);
    EXPECT_NE(sample.find(u'\u201d'), std::u16string::npos);
    EXPECT_TRUE(os::is_typeable(sample));
    for (double never : {0.0, -3.0, std::nan("")}) EXPECT_EQ(dev_stamp(never), "never");
    EXPECT_TRUE(QRegularExpression(QStringLiteral("^\\d{4}-\\d\\d-\\d\\d \\d\\d:\\d\\d:\\d\\d$"))
                    .match(dev_stamp(1'765'000'000.0))
                    .hasMatch());
}

TEST(DevDictationWords, TheTypingResultSaysWhyItStopped) {
    TypingRecord r{296, 592, 2, "window changed", true, 1234.4};
    const QString stopped = typing_result_text(r);
    EXPECT_TRUE(
        stopped.startsWith("296 characters, 592 keystrokes, in 2 SendInput call(s): 1234 ms.\n\nAbout 2.1 ms a "
                           "keystroke."));
    EXPECT_TRUE(
        stopped.endsWith("\n\nIt stopped early because a different window came to the front, which is on "
                         "purpose: the rest would have landed in the wrong app."));
    r = TypingRecord{296, 0, 1, "refused", false, 3.0};
    EXPECT_TRUE(typing_result_text(r).contains("About 3.0 ms a keystroke."));  // the count taken as at least 1
    EXPECT_TRUE(typing_result_text(r).endsWith("which is when a dictation pastes instead."));
    r = TypingRecord{296, 592, 2, "", true, 10.0};
    EXPECT_FALSE(typing_result_text(r).contains("stopped early"));
    EXPECT_FALSE(typing_result_text(r).contains("Nothing went in"));
}

// The readout's text over facts given outright.
TEST(DevDictationWords, TheTranscriberReadoutNamesWhatIsInUse) {
    BackendFacts facts;
    facts.cloud_url = "https://api.example.com";
    facts.warm_failed = true;
    facts.model = "base.en";
    facts.threads = 4;
    facts.key = QStringLiteral("Ctrl + Alt + D");
    facts.can_type = true;
    const QStringList lines = dictation_backend_text(facts).split('\n');
    ASSERT_EQ(lines.size(), 20);
    EXPECT_EQ(lines[0], "WHO DOES THE TRANSCRIBING");
    EXPECT_EQ(lines[2], "  cloud endpoint: https://api.example.com/v1/transcribe");
    EXPECT_EQ(lines[3], "  signed in, so the cloud will answer: NO, every dictation goes local");
    EXPECT_EQ(lines[5], "  connection held open: unknown");
    EXPECT_EQ(lines[6], "  last warm attempt failed recently: YES, so the next dictation goes straight to local");
    EXPECT_EQ(lines[8], "THE LOCAL MODEL, WHICH IS THE FALLBACK ON THE CLOUD BACKEND");
    EXPECT_EQ(lines[10], "  downloaded to this machine: NO, first use fetches about 141 MB");
    EXPECT_EQ(lines[12], "  int8 on the CPU, 4 threads");
    EXPECT_EQ(lines[15], "  key: Ctrl + Alt + D");
    EXPECT_EQ(lines[18], "  a plain sentence like 'the words you just said': typed, clipboard untouched");
    EXPECT_EQ(lines[19],
              "  anything with a line break, or over 4000 characters: pasted, and the clipboard is put back "
              "afterwards");
    facts.can_type = false;
    facts.cloud_url.clear();
    const QString without = dictation_backend_text(facts);
    EXPECT_TRUE(without.contains("  cloud endpoint: (none)\n"));
    EXPECT_TRUE(without.contains("': pasted\n"));
}

// A box that could not be put up.
struct NoScreenForABox : FakeUiPorts {
    bool confirm(QWidget*, const QString&, const QString&, const QString&, const QString&, bool, bool) override {
        throw std::runtime_error("no screen for a box");
    }
};

struct Bench : ::testing::Test {
    ManualClock clock{1'765'000'000.0};
    ScopedClock scoped{clock};
    OutletRecorder rec;
    TempDir dir;
    FakeUiPorts ui;
    DictationSources sources;
    std::unique_ptr<DictationBench> bench;
    std::vector<std::string> notices;

    Bench() {
        fallback::reset_cloud_fallback_state();
        fallback::set_speech_engine(nullptr);
        fallback::clear_model_cache();
        sources.notices = [this](const std::string& m, const std::string&, int) {
            notices.push_back(m);
            return true;
        };
        sources.machine.can_type = [] { return false; };
        sources.machine.own_window_in_front = [] { return true; };
        sources.machine.local_model_loaded = [] { return false; };
    }
    ~Bench() override {
        fallback::wait_for_fallback_warm();
        fallback::reset_cloud_fallback_state();
    }
    DictationBench& make() {
        bench = std::make_unique<DictationBench>(ui, sources, rec.outlets());
        return *bench;
    }
};

TEST_F(Bench, AnEmptyDictionaryDryRunChangesNothingAndThenOpensItsWindow) {
    DictationDictionary dictionary(dir.file("dictation_dictionary.json"));
    int opened = 0;
    sources.dictionary = [&] { return &dictionary; };
    sources.open_dictionary_window = [&] { ++opened; };
    make().open_dictation_dictionary();
    ASSERT_EQ(rec.seen.size(), 1u);
    EXPECT_EQ(rec.last().title, "Dictation dictionary");
    EXPECT_FALSE(rec.last().error);
    const QString sample = QString::fromLatin1(DICTIONARY_SAMPLE);
    EXPECT_EQ(rec.last().text.split('\n'),
              QStringList({"Entries: 0", "Priming prompt, 0 of 300 chars: (none)", "", "Sample in:  " + sample,
                           "Masked, what the AI cleanup pass would see:", "  " + sample,
                           "Restored, what would actually be typed:", "  " + sample, "",
                           "Hits: 0   Fully resolved, skips the LLM: False"}));
    EXPECT_EQ(opened, 1);

    // An entry that masks part of the sample: the restored line gives it back.
    dictionary.add("my email", "me@example.org");
    make().open_dictation_dictionary();
    const QStringList lines = rec.last().text.split('\n');
    EXPECT_EQ(lines[0], "Entries: 1");
    EXPECT_EQ(lines[1], "Priming prompt, 8 of 300 chars: my email");
    EXPECT_FALSE(lines[5].contains("my email"));
    EXPECT_EQ(lines[7], "  me@example.org and my address, then some ordinary words");
    EXPECT_EQ(lines[9], "Hits: 1   Fully resolved, skips the LLM: False");

    sources.dictionary = [] { return nullptr; };
    make().open_dictation_dictionary();
    EXPECT_EQ(rec.last().text, "No dictionary store is registered yet.");
    EXPECT_FALSE(rec.last().error);
    EXPECT_EQ(opened, 2);
}

TEST_F(Bench, TheStatusBeforeAnyFailureSaysNeverEverywhere) {
    make().cloud_transcribe_status();
    ASSERT_EQ(rec.seen.size(), 1u);
    EXPECT_EQ(rec.last().what, "box");
    EXPECT_EQ(rec.last().title, "Cloud transcribe: fallback status");
    const QString text = rec.last().text;
    EXPECT_TRUE(text.startsWith("voice_backend: cloud\nlocal model loaded: no (cold)\n")) << text.toStdString();
    EXPECT_TRUE(text.endsWith("\n  (nothing has failed yet)"));
    for (const char* line :
         {"last cloud success: never", "last cloud failure: never", "last notice: never (-)", "last warm: never (0.0s)",
          "last reason: - (code=-, http=0)", "notice cooldown: 30 min, and only on the first failure of a run"})
        EXPECT_TRUE(text.contains(line)) << line;
}

TEST_F(Bench, OfflineTwiceSpeaksOnceAndAfterTheResetSpeaksAgain) {
    make().sim_cloud_transcribe_failure("offline");
    EXPECT_EQ(rec.last().title, "Cloud transcribe: simulated failure");
    QStringList lines = rec.last().text.split('\n');
    EXPECT_EQ(lines[0], "simulated: offline  (code=network, http=0)");
    EXPECT_EQ(lines[1], "reason it was classified as: offline");
    EXPECT_EQ(lines[2], "failures in a row now: 1");
    EXPECT_EQ(lines[4], "told the user? YES, the capsule is on screen now:");
    ASSERT_EQ(notices.size(), 1u);
    EXPECT_EQ(lines[5], "  \"" + QString::fromStdString(notices[0]) + "\"");

    bench->sim_cloud_transcribe_failure("offline");
    lines = rec.last().text.split('\n');
    EXPECT_EQ(lines[2], "failures in a row now: 2");
    EXPECT_EQ(lines[4], "told the user? NO, held back (already in a failure run, or inside the cooldown)");
    EXPECT_EQ(notices.size(), 1u);

    bench->reset_cloud_transcribe_state();
    EXPECT_EQ(rec.last().title, "Cloud transcribe");
    EXPECT_TRUE(rec.last().text.startsWith("Cleared. The next simulated (or real) cloud failure will speak up again."));
    bench->sim_cloud_transcribe_failure("offline");
    EXPECT_EQ(rec.last().text.split('\n')[4], "told the user? YES, the capsule is on screen now:");
    EXPECT_EQ(notices.size(), 2u);

    // An unknown kind takes the first row; the readout now names a reason.
    bench->sim_cloud_transcribe_failure("gremlins");
    EXPECT_TRUE(rec.last().text.startsWith("simulated: no_credits  (code=upstream_error, http=429)"));
    bench->cloud_transcribe_status();
    EXPECT_TRUE(rec.last().text.startsWith("*** The transcription provider account has returned OUT OF CREDITS. ***"));
    EXPECT_FALSE(rec.last().text.contains("(nothing has failed yet)"));
}

TEST_F(Bench, TheSpeedBenchAsksFirstAndAQuestionThatCannotBePutCountsAsYes) {
    make().dictation_bench();
    ASSERT_EQ(ui.boxes.size(), 1u);
    EXPECT_EQ(ui.boxes[0].rfind("confirm: Run the dictation bench? | ", 0), 0u) << ui.boxes[0];
    EXPECT_TRUE(QString::fromStdString(ui.boxes[0]).endsWith("[Run it/Not now]")) << ui.boxes[0];
    EXPECT_TRUE(rec.seen.empty()) << "Not now runs nothing";

    const QString missing =
        "Could not load tools/dictation_bench: it is not in the tools folder of the application's root";
    NoScreenForABox no_screen;
    DictationBench failing(no_screen, sources, rec.outlets());
    failing.dictation_bench();
    ASSERT_EQ(rec.seen.size(), 1u) << "a question that failed is a yes";
    EXPECT_EQ(rec.last().title, "Dictation bench");
    EXPECT_EQ(rec.last().text, missing);
    EXPECT_TRUE(rec.last().error);

    ui.confirms = {true};
    sources.bench_program = QStringLiteral("tools/dictation_bench");  // not an absolute path
    make().dictation_bench();
    EXPECT_EQ(rec.last().text, missing);
    EXPECT_EQ(bench->last_worker(), nullptr);
}

// The tools folder of the application's root, for the build tree and for
// an installed layout.
TEST_F(Bench, TheBenchIsFoundInTheToolsFolderBesideTheProgramsFolder) {
    const QString root = QString::fromStdString(dir.path());
    QDir(root).mkpath(QStringLiteral("app/sub"));
    QDir(root).mkpath(QStringLiteral("tools"));
    QFile tool(root + QStringLiteral("/tools/dictation_bench"));
    ASSERT_TRUE(tool.open(QIODevice::WriteOnly));
    tool.write("#!/bin/sh\n");
    tool.close();
    EXPECT_EQ(developer_tool_path(root + QStringLiteral("/app"), QStringLiteral("dictation_bench")), QString())
        << "a file that does not run is no tool";
    tool.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    const QString found = QFileInfo(tool).absoluteFilePath();
    EXPECT_EQ(developer_tool_path(root + QStringLiteral("/app"), QStringLiteral("dictation_bench")), found);
    EXPECT_EQ(developer_tool_path(root, QStringLiteral("dictation_bench")), found);
    EXPECT_EQ(developer_tool_path(root + QStringLiteral("/app/sub"), QStringLiteral("dictation_bench")), QString());
    EXPECT_EQ(developer_tool_path(root + QStringLiteral("/app"), QStringLiteral("other_tool")), QString());
}

TEST_F(Bench, TheSpeedBenchRunsOnAHeldThreadAndIsHandedTheSettingsAndTokenOnItsInput) {
    ConfigManager config(dir.file("config.json"), default_config());
    config.set({"settings", "api_key"}, "sk-not-for-the-bench");
    config.set({"zuveve_backend_url"}, "http://127.0.0.1:9");
    sources.config = &config;
    sources.token = [] { return std::string("session-token"); };
    ui.confirms = {true, true, true};
    const auto script = [&](const std::string& name, const std::string& body) {
        const std::string path = dir.file(name);
        QFile f(QString::fromStdString(path));
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(("#!/bin/sh\n" + body).c_str());
        f.close();
        f.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
        return QString::fromStdString(path);
    };
    // This bench answers only once the test lets it go (it gives up after
    // ten seconds): a press that waited for it on the GUI thread would
    // never come back to let it go.
    const std::string go = dir.file("go");
    sources.bench_program = script("bench_ok", "i=0; while [ ! -e '" + go +
                                                   "' ]; do i=$((i+1)); [ $i -gt 200 ] && exit 9; sleep 0.05; done\n"
                                                   "echo \"args: $*\"\ncat\necho\necho 'cloud 812 ms'\n");
    make().dictation_bench();
    EXPECT_EQ(rec.last().text, "Timing a dictation. This takes about half a minute; I will show you the numbers.");
    ASSERT_TRUE(bench->last_worker());
    EXPECT_EQ(bench->last_worker()->objectName(), "dictation-bench");
    EXPECT_TRUE(workers::held(bench->last_worker()));
    std::ofstream(go).put('\n');
    ASSERT_TRUE(spin_until([&] { return rec.last().what == "result"; }));
    EXPECT_EQ(rec.last().title, "Dictation bench");
    EXPECT_FALSE(rec.last().error);
    const QStringList lines = rec.last().text.split('\n');
    ASSERT_GE(lines.size(), 5);
    EXPECT_EQ(lines[0], "args: --from-program --runs 2 --silence 1.0 --first-model-only");
    const json handed = json::parse(lines[1].toStdString(), nullptr, false);
    ASSERT_TRUE(handed.is_object()) << lines[1].toStdString();
    EXPECT_EQ(handed.value("token", ""), "session-token");
    EXPECT_EQ(handed["config"].value("zuveve_backend_url", ""), "http://127.0.0.1:9");
    EXPECT_EQ(handed["config"]["settings"].value("voice_backend", ""), "cloud");
    EXPECT_FALSE(handed["config"]["settings"].contains("api_key"));
    EXPECT_EQ(lines[2], "cloud 812 ms");
    EXPECT_TRUE(rec.last().text.endsWith("\n\nRun it again from a terminal for more: " + sources.bench_program +
                                         " --help"))
        << rec.last().text.toStdString();

    // A failure says the bench's own reason, without its log lines.
    sources.bench_program = script("bench_fails",
                                   "echo '2026-12-29 [INFO] vardenne: a log line' >&2\n"
                                   "echo 'dictation_bench: no model to time' >&2\nexit 3\n");
    make().dictation_bench();
    ASSERT_TRUE(spin_until([&] { return rec.last().what == "result"; }));
    EXPECT_TRUE(rec.last().error);
    EXPECT_EQ(rec.last().text, "no model to time");
    sources.bench_program = script("bench_mute", "exit 1\n");
    make().dictation_bench();
    ASSERT_TRUE(spin_until([&] { return rec.last().what == "result"; }));
    EXPECT_EQ(rec.last().text, "?");
}

// The real tool of this build, as "Dictation: time it" runs it: the real
// voice and local engine, and the cloud stage against a loopback backend,
// asked once for both runs.
TEST_F(Bench, TheBuiltBenchTimesADictationAndAsksTheCloudOnce) {
    const QString build = qEnvironmentVariable("ORVANE_BINARY_DIR");
    sources.bench_program = developer_tool_path(build + QStringLiteral("/app"), QStringLiteral("dictation_bench"));
    ASSERT_FALSE(sources.bench_program.isEmpty()) << "no tools/dictation_bench beside " << build.toStdString();
    if (!QFileInfo::exists(QStringLiteral("/usr/share/pocketsphinx/model/en-us/en-us/mdef")))
        GTEST_SKIP() << "the pocketsphinx model is not installed";
    FakeBackend backend;
    backend.add_transcript("the meeting starts at nine in the morning");
    ConfigManager config(dir.file("config.json"), default_config());
    config.set({"zuveve_backend_url"}, backend.base_url());
    sources.config = &config;
    sources.token = [] { return std::string("session-token"); };
    ui.confirms = {true};
    make().dictation_bench();
    ASSERT_TRUE(spin_until([&] { return rec.last().what == "result"; }, 120000));
    const QString text = rec.last().text;
    if (text.contains("no speech synthesiser")) GTEST_SKIP() << "this build has no espeak-ng";
    ASSERT_FALSE(rec.last().error) << text.toStdString();
    EXPECT_EQ(backend.count("POST /v1/transcribe"), 1);
    for (const char* line : {"Dictation bench: 2 runs, 1.0 s of silence after the sentence\n",
                             "\nCloud: asked once, on the first run\n", "\nLocal engine: pocketsphinx",
                             "\nModels: small.en\n", "\nHeard by local (its own model):\n  run 1: \"",
                             "\nHeard by the cloud:\n  run 1: \"the meeting starts at nine in the morning\"  (0 word "
                             "errors in 8 words said)"})
        EXPECT_TRUE(text.contains(QString::fromUtf8(line))) << line << "\n" << text.toStdString();
    EXPECT_TRUE(text.endsWith(" --help"));
}

TEST_F(Bench, TheTypingTestTypesNothingWhereItCannotOrWhileOurWindowIsInFront) {
    make().dictation_typing_test();
    EXPECT_EQ(rec.last().text,
              "This machine cannot have keystrokes injected, so a dictation here would paste instead.");
    EXPECT_TRUE(rec.last().error);

    sources.machine.can_type = [] { return true; };
    sources.machine.own_window_in_front = [] { return true; };
    make().dictation_typing_test();
    EXPECT_EQ(rec.last().what, "toast");
    EXPECT_EQ(rec.last().text,
              "Click into a text field in another app. I will type a sample paragraph there in 5 seconds.");
    EXPECT_EQ(ui.timer_delays(), std::vector<int>{5000});
    EXPECT_EQ(ui.run_timers(), 1);
    EXPECT_EQ(rec.last().title, "Typing test");
    EXPECT_EQ(rec.last().text,
              "Orvane was still in front, so I typed nothing. Press the button again and click into "
              "another app's text field during the countdown.");
    EXPECT_EQ(bench->last_worker(), nullptr);
}

TEST_F(Bench, TheStoppedNoticeStepsThroughItsThreeWordings) {
    make();
    for (const char* kept : {"kept", "off", "private", "kept"}) {
        bench->dictation_stopped_notice();
        auto* pill = bench->typing_pill();
        ASSERT_NE(pill, nullptr);
        EXPECT_EQ(pill->kept(), kept);
        EXPECT_EQ(pill->state(), "typing");
        EXPECT_EQ(ui.timer_delays(), std::vector<int>{1500});
        EXPECT_EQ(ui.run_timers(), 1);
        EXPECT_EQ(pill->state(), "stopped") << kept;
    }
    EXPECT_TRUE(rec.seen.empty()) << "nothing is typed, stored or reported";
}

// The readout reads the configuration, the account and the machine it is
// handed when it is pressed; a fact that cannot be read keeps its fallback.
TEST_F(Bench, TheTranscriberReadoutReadsWhatTheBenchIsHanded) {
    ConfigManager config(dir.file("config.json"), default_config());
    config.set({"settings", "voice_backend"}, " local ");
    sources.config = &config;
    bool signed_in = true;
    sources.signed_in = [&] { return signed_in; };
    sources.machine.can_type = [] { return true; };
    sources.machine.local_model_loaded = [] { return true; };
    make().dictation_backend();
    EXPECT_EQ(rec.last().title, "Dictation: what is in use right now");
    EXPECT_FALSE(rec.last().error);
    QStringList lines = rec.last().text.split('\n');
    ASSERT_EQ(lines.size(), 20);
    EXPECT_EQ(lines[1], "  setting (voice_backend): local");
    EXPECT_EQ(lines[3], "  signed in, so the cloud will answer: yes");
    EXPECT_EQ(lines[11], "  in memory right now: yes, a fallback would be quick");
    EXPECT_EQ(lines[15], "  key: " + gui::shortcuts::pretty_for("dictation_hotkey", &config));
    EXPECT_EQ(lines[17], "  typing available on this machine: yes");

    signed_in = false;
    sources.machine.can_type = []() -> bool { throw std::runtime_error("no display"); };
    sources.machine.local_model_loaded = []() -> bool { throw std::runtime_error("no cache"); };
    make().dictation_backend();
    lines = rec.last().text.split('\n');
    ASSERT_EQ(lines.size(), 20);
    EXPECT_EQ(lines[3], "  signed in, so the cloud will answer: NO, every dictation goes local");
    EXPECT_EQ(lines[11], "  in memory right now: no, it is cold");
    EXPECT_EQ(lines[17], "  typing available on this machine: no, it will paste");
}

// What the bench asks of the machine is handed in whole.
TEST_F(Bench, ABenchHandedAMachineWithAnEmptySlotIsRefused) {
    const std::pair<const char*, std::function<bool()> DictationMachine::*> rows[] = {
        {"can type", &DictationMachine::can_type},
        {"own window in front", &DictationMachine::own_window_in_front},
        {"local model loaded", &DictationMachine::local_model_loaded},
    };
    for (const auto& [name, slot] : rows) {
        SCOPED_TRACE(name);
        DictationSources s = sources;
        s.machine.*slot = {};
        EXPECT_THROW(DictationBench(ui, std::move(s), rec.outlets()), std::invalid_argument);
    }
}

}  // namespace
}  // namespace orvane::test
