// The dictation bench over the program's own dictionary, cloud fallback and
// typing: the dry run of an empty dictionary, the fallback readout before
// any failure, the offline failure simulated twice and after a reset, the
// speed bench's question (a failed one counts as no), and the typing test
// on a machine that cannot type or while our own window is in front.
#include <gtest/gtest.h>

#include <QFile>
#include <QRegularExpression>

#include "core/clock.h"
#include "data/dictation_dictionary.h"
#include "dev_outlets_rig.h"
#include "dictation/cloud_fallback.h"
#include "dictation/local_model.h"
#include "dictation/speech_engine.h"
#include "fakes/test_util.h"
#include "gui/toolkit/controls/modals.h"
#include "gui/developer/dev_probes/dev_dictation.h"
#include "gui/anywhere/dictation/dictation_pill.h"
#include "gui/anywhere/dictation/typing_pill.h"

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

struct Bench : ::testing::Test {
    ManualClock clock{1'765'000'000.0};
    ScopedClock scoped{clock};
    OutletRecorder rec;
    TempDir dir;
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
        sources.local_model_loaded = [] { return false; };
    }
    ~Bench() override {
        fallback::wait_for_fallback_warm();
        fallback::reset_cloud_fallback_state();
    }
    DictationBench& make() {
        bench = std::make_unique<DictationBench>(sources, rec.outlets());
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

TEST_F(Bench, TheSpeedBenchRunsOnlyOnAYes) {
    int asked = 0;
    gui::controls::ModalPresenter answers;
    std::function<bool()> answer = [] { return false; };
    answers.confirm = [&](QWidget*, const QString& title, const QString&, const QString& ok, const QString& cancel,
                          bool) {
        ++asked;
        EXPECT_EQ(title, "Run the dictation bench?");
        EXPECT_EQ(ok, "Run it");
        EXPECT_EQ(cancel, "Not now");
        return answer();
    };
    gui::controls::ScopedModalPresenter scoped(answers);
    make().dictation_bench();
    EXPECT_EQ(asked, 1);
    EXPECT_TRUE(rec.seen.empty());
    answer = []() -> bool { throw std::runtime_error("no screen for a box"); };
    bench->dictation_bench();
    EXPECT_TRUE(rec.seen.empty()) << "a question that failed is a no";
    EXPECT_EQ(bench->last_worker(), nullptr);
    answer = [] { return true; };
    sources.bench_program = QStringLiteral("tools/dictation_bench");  // not an absolute path
    make().dictation_bench();
    ASSERT_EQ(rec.seen.size(), 1u);
    EXPECT_EQ(rec.last().title, "Dictation bench");
    EXPECT_EQ(rec.last().text, "Could not load tools/dictation_bench: not part of this build");
    EXPECT_TRUE(rec.last().error);
    EXPECT_EQ(bench->last_worker(), nullptr);
}

TEST_F(Bench, TheSpeedBenchIsASeparateProgramRunOffTheGuiThread) {
    gui::controls::ModalPresenter yes;
    yes.confirm = [](QWidget*, const QString&, const QString&, const QString&, const QString&, bool) { return true; };
    gui::controls::ScopedModalPresenter scoped(yes);
    const auto script = [&](const std::string& name, const std::string& body) {
        const std::string path = dir.file(name);
        QFile f(QString::fromStdString(path));
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(("#!/bin/sh\n" + body).c_str());
        f.close();
        f.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
        return QString::fromStdString(path);
    };
    sources.bench_program = script("bench_ok", "echo \"runs=$2 silence=$4 $5\"\necho 'cloud 812 ms'\n");
    make().dictation_bench();
    EXPECT_EQ(rec.last().text, "Timing a dictation. This takes about half a minute; I will show you the numbers.");
    ASSERT_TRUE(bench->last_worker());
    EXPECT_EQ(bench->last_worker()->objectName(), "dictation-bench");
    ASSERT_TRUE(spin_until([&] { return rec.last().what == "result"; }));
    EXPECT_EQ(rec.last().title, "Dictation bench");
    EXPECT_FALSE(rec.last().error);
    EXPECT_TRUE(rec.last().text.startsWith("runs=2 silence=1.0 --first-model-only\ncloud 812 ms\n\n"))
        << rec.last().text.toStdString();
    EXPECT_TRUE(rec.last().text.endsWith(" --help"));

    sources.bench_program = script("bench_fails", "echo 'no model to time' >&2\nexit 3\n");
    make().dictation_bench();
    ASSERT_TRUE(spin_until([&] { return rec.last().what == "result"; }));
    EXPECT_TRUE(rec.last().error);
    EXPECT_EQ(rec.last().text, "no model to time");
}

TEST_F(Bench, TheTypingTestTypesNothingWhereItCannotOrWhileOurWindowIsInFront) {
    sources.can_type = [] { return false; };
    make().dictation_typing_test();
    EXPECT_EQ(rec.last().text,
              "This machine cannot have keystrokes injected, so a dictation here would paste instead.");
    EXPECT_TRUE(rec.last().error);

    std::vector<std::pair<int, std::function<void()>>> timers;
    sources.can_type = [] { return true; };
    sources.own_window_in_front = [] { return true; };
    sources.single_shot = [&](int ms, std::function<void()> fn) { timers.emplace_back(ms, std::move(fn)); };
    make().dictation_typing_test();
    EXPECT_EQ(rec.last().what, "toast");
    EXPECT_EQ(rec.last().text,
              "Click into a text field in another app. I will type a sample paragraph there in 5 seconds.");
    ASSERT_EQ(timers.size(), 1u);
    EXPECT_EQ(timers[0].first, 5000);
    timers[0].second();
    EXPECT_EQ(rec.last().title, "Typing test");
    EXPECT_EQ(rec.last().text,
              "Orvane was still in front, so I typed nothing. Press the button again and click into "
              "another app's text field during the countdown.");
    EXPECT_EQ(bench->last_worker(), nullptr);
}

TEST_F(Bench, TheStoppedNoticeStepsThroughItsThreeWordings) {
    std::vector<std::pair<int, std::function<void()>>> timers;
    sources.single_shot = [&](int ms, std::function<void()> fn) { timers.emplace_back(ms, std::move(fn)); };
    make();
    for (const char* kept : {"kept", "off", "private", "kept"}) {
        timers.clear();
        bench->dictation_stopped_notice();
        auto* pill = bench->typing_pill();
        ASSERT_NE(pill, nullptr);
        EXPECT_EQ(pill->kept(), kept);
        EXPECT_EQ(pill->state(), "typing");
        ASSERT_EQ(timers.size(), 1u);
        EXPECT_EQ(timers[0].first, 1500);
        timers[0].second();
        EXPECT_EQ(pill->state(), "stopped") << kept;
    }
    EXPECT_TRUE(rec.seen.empty()) << "nothing is typed, stored or reported";
}

TEST_F(Bench, TheTranscriberReadoutNamesWhatIsInUse) {
    BackendFacts facts;
    facts.cloud_url = "https://api.example.com";
    facts.warm_failed = true;
    facts.model = "base.en";
    facts.threads = 4;
    facts.key = QStringLiteral("Ctrl + Alt + D");
    facts.can_type = true;
    sources.backend_facts = [&] { return facts; };
    make().dictation_backend();
    EXPECT_EQ(rec.last().title, "Dictation: what is in use right now");
    EXPECT_FALSE(rec.last().error);
    const QStringList lines = rec.last().text.split('\n');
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
    bench->dictation_backend();
    EXPECT_TRUE(rec.last().text.contains("  cloud endpoint: (none)\n"));
    EXPECT_TRUE(rec.last().text.contains("': pasted\n"));
}

}  // namespace
}  // namespace orvane::test
