// The question asked before sample data goes into the person's data: which
// configurations count as real, what the question says about sync, and that
// Enter or Escape on the real box write nothing.  Every data folder here is
// under the test program's private home.
#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <memory>

#include "core/config_manager.h"
#include "core/defaults.h"
#include "core/settings.h"
#include "core/store_files.h"
#include "fakes/developer_frame.h"
#include "fakes/program_ports.h"
#include "fakes/test_util.h"
#include "fakes/placeholder_pages.h"
#include "gui/toolkit/controls/modals.h"
#include "gui/window/dashboard/dashboard.h"
#include "gui/developer/dev_tools/dev_tools.h"
#include "gui/developer/dev_tools/sample_guard.h"
#include "fakes/pretend_system.h"
#include "oslayer/fake/fake_os.h"
#include "sync/consent.h"
#include "sync/sync_switch.h"

using namespace orvane;
using namespace orvane::gui::dashboard;
namespace dev = orvane::gui::dev_tools;

namespace {

struct GuardWindow {
    os::fake::ScopedFakePlatform platform;
    ConfigManager config;
    orvane::test::DeveloperFrame frame;
    std::unique_ptr<Dashboard> window;

    explicit GuardWindow(const std::string& config_path) : config(config_path, default_config()) {
        settings::dev_mode.set(config, true);
        window = std::make_unique<Dashboard>(orvane::test::program_ports(), frame, &config, false, WindowStores{}, orvane::test::placeholder_pages());
    }
    dev::DevTools& tools() const { return *dev::DevTools::of(*window); }
};

std::string real_root() { return app_data_root(); }

TEST(DevSampleGuard, RealDataIsTheDataFolderAndWhatLiesInsideIt) {
    test::TempDir elsewhere;
    const std::string root = real_root();
    QDir().mkpath(QString::fromStdString(root + "/profiles/work"));
    QDir().mkpath(QString::fromStdString(root + "-old"));
    struct Case {
        const char* name;
        std::string path;
        bool real;
    } cases[] = {
        {"the data folder itself", root + "/config.json", true},
        {"a folder inside it", root + "/profiles/work/config.json", true},
        {"the same folder spelled with dots", root + "/profiles/../config.json", true},
        {"no path at all", "", true},
        {"a scratch folder elsewhere", elsewhere.file("config.json"), false},
        {"a sibling whose name begins the same", root + "-old/config.json", false},
    };
    for (const auto& c : cases) {
        ConfigManager config(c.path, default_config());
        EXPECT_EQ(dev::config_on_real_data(&config), c.real) << c.name;
    }
    EXPECT_TRUE(dev::config_on_real_data(nullptr));
}

TEST(DevSampleGuard, TheDataFolderSpelledInOtherCaseIsRealWhereFileNamesIgnoreCase) {
    const QString root = QString::fromStdString(real_root());
    QDir().mkpath(root);
    const std::string shouted = (root.toUpper() + QStringLiteral("/config.json")).toStdString();
    ASSERT_NE(root, root.toUpper());
    for (const bool windows : {true, false}) {
        test::PretendWindows pretend(windows);
        ConfigManager config(shouted, default_config());
        EXPECT_EQ(dev::config_on_real_data(&config), windows) << (windows ? "Windows" : "Linux");
    }
}

TEST(DevSampleGuard, OutsideTheRealDataItWritesWithoutAsking) {
    test::TempDir scratch;
    GuardWindow w(scratch.file("config.json"));
    dev::ScopedSampleAnswers answers(w.tools(), false);
    EXPECT_FALSE(dev::dev_on_real_data(w.tools()));
    EXPECT_TRUE(dev::dev_confirm_samples(w.tools(), QStringLiteral("Sample tasks")));
    EXPECT_TRUE(answers.asked().empty());
}

TEST(DevSampleGuard, OnRealDataItAsksAndGoesByTheAnswer) {
    GuardWindow w(real_root() + "/config.json");
    ASSERT_TRUE(dev::dev_on_real_data(w.tools()));
    dev::ScopedSampleAnswers answers(w.tools(), false);
    EXPECT_FALSE(dev::dev_confirm_samples(w.tools(), QStringLiteral("Sample tasks")));
    ASSERT_EQ(answers.asked().size(), 1u);
    EXPECT_EQ(answers.last().question.title, "Sample tasks");
    EXPECT_EQ(answers.last().question.question, dev::kDefaultQuestion);
    EXPECT_EQ(answers.last().question.yes_label, dev::kDefaultYes);
    answers.set_answer(true);
    EXPECT_TRUE(dev::dev_confirm_samples(w.tools(), QStringLiteral("Sample tasks")));
    EXPECT_EQ(answers.asked().size(), 2u);

    // A configuration with no path counts as real too.
    GuardWindow pathless("");
    dev::ScopedSampleAnswers pathless_answers(pathless.tools(), false);
    EXPECT_FALSE(dev::dev_confirm_samples(pathless.tools(), QStringLiteral("Sample tasks")));
    EXPECT_EQ(pathless_answers.asked().size(), 1u);
}

TEST(DevSampleGuard, TheQuestionSaysWhatGoesWhereAndWhetherSyncCarriesIt) {
    GuardWindow w(real_root() + "/config.json");
    dev::ScopedSampleAnswers answers(w.tools(), false);
    dev::SampleQuestion q;
    q.title = QStringLiteral("Task mode: fill a sample day");
    q.writes = {QStringLiteral("Five sample tasks."), QStringLiteral("The task log records them.")};
    q.undo = QStringLiteral("Take them off Today.");

    // Sync off: the written text in full.
    dev::dev_confirm_samples(w.tools(), q);
    EXPECT_EQ(answers.last().text,
              QStringLiteral("There is no demo copy any more: this goes into your real Orvane data, beside your own."
                             "\n\n\u2022 Five sample tasks.\n\u2022 The task log records them.\n\n") +
                  dev::kSyncOff + QStringLiteral("\n\nTake them off Today."));

    // Switched on without consent is still off; with consent it is on.
    sync::SYNC_ENABLED.set(w.config, true);
    dev::dev_confirm_samples(w.tools(), q);
    EXPECT_TRUE(answers.last().text.contains(dev::kSyncOff));
    sync::record_consent(w.config);
    dev::dev_confirm_samples(w.tools(), q);
    EXPECT_TRUE(answers.last().text.contains(dev::kSyncOn));

    // A kind sync never carries says so whatever the switch; own lead, no undo.
    q.synced = false;
    q.undo.clear();
    q.lead = QStringLiteral("This changes your real settings.");
    dev::dev_confirm_samples(w.tools(), q);
    EXPECT_EQ(answers.last().text, QStringLiteral("This changes your real settings.\n\n\u2022 Five sample tasks.\n"
                                                  "\u2022 The task log records them.\n\n") +
                                       dev::kNotSynced);
}

// Runs the box modally and presses `key` on it once it is up; answers
// whether the go-ahead button was the answer.
bool answer_with_key(Qt::Key key) {
    dev::SampleQuestion q;
    q.title = QStringLiteral("Samples");
    q.yes_label = QStringLiteral("Write the page");
    std::unique_ptr<gui::controls::MessageDialog> box(dev::sample_question_box(nullptr, q, false));
    QTimer::singleShot(0, box.get(), [b = box.get(), key] { QTest::keyClick(b, key); });
    box->exec();
    return dev::sample_question_said_yes(*box);
}

TEST(DevSampleGuard, EnterAndEscapeOnTheBoxWriteNothing) {
    EXPECT_FALSE(answer_with_key(Qt::Key_Return));
    EXPECT_FALSE(answer_with_key(Qt::Key_Escape));

    dev::SampleQuestion q;
    q.yes_label = QStringLiteral("Write the page");
    std::unique_ptr<gui::controls::MessageDialog> box(dev::sample_question_box(nullptr, q, true));
    EXPECT_EQ(box->text(), dev::kDefaultQuestion);
    QPushButton *yes = nullptr, *cancel = nullptr;
    for (auto* b : box->buttons()) {
        if (b->text() == "Write the page") yes = b;
        if (b->text() == "Cancel") cancel = b;
    }
    ASSERT_NE(yes, nullptr);
    ASSERT_NE(cancel, nullptr);
    EXPECT_EQ(box->default_button(), cancel);
    EXPECT_EQ(box->escape_button(), cancel);
    QTimer::singleShot(0, yes, [yes] { yes->click(); });
    box->exec();
    EXPECT_TRUE(dev::sample_question_said_yes(*box));
}

}  // namespace
