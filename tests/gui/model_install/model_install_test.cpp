#include "fakes/event_wait.h"
#include "gui/preferences/model_install/model_install_dialog.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QProgressBar>
#include <QPushButton>
#include <QTest>

#include <atomic>
#include <filesystem>
#include <thread>

#include "fakes/fake_model_hub.h"
#include "fakes/ui_ports.h"

namespace orvane::gui::model_install {
namespace {

namespace fs = std::filesystem;
using ai::local::ModelEntry;
using namespace std::chrono_literals;

bool wait_for(const std::function<bool()>& pred, int ms = 10000) {
    QElapsedTimer t;
    t.start();
    while (!pred()) {
        if (t.elapsed() > ms) return false;
        orvane::test::run_events_once();
        std::this_thread::sleep_for(2ms);
    }
    return true;
}

class DialogTest : public ::testing::Test {
protected:
    void SetUp() override { fs::remove_all(ai::local::models_root()); }
    void TearDown() override { fs::remove_all(ai::local::models_root()); }
    Seams seams(std::optional<std::uint64_t> ram = 4096ull * 1048576u) {
        Seams s;
        s.available_ram = [ram] { return ram; };
        s.ui = &ui;
        s.download.base_url = hub.base();
        s.download.allow_loopback_http = true;
        return s;
    }
    static void put(const std::string& folder, const std::string& file, std::size_t bytes) {
        fs::create_directories(fs::path(ai::local::models_root()) / folder);
        QFile f(QString::fromStdString((fs::path(ai::local::models_root()) / folder / file).string()));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.resize(static_cast<qint64>(bytes));
    }
    // The boxes the dialogs asked for, in order ("confirm: title | body
    // [Yes/No]", "alert: title | body"); none scripted answers No.
    test::FakeUiPorts ui;
    test::FakeModelHub hub;
};

TEST_F(DialogTest, InstallerItemsMemoryLineAndVisionOnlyList) {
    put("moondream_moondream2-gguf", "moondream2-text-model-f16.gguf", 10);
    put("moondream_moondream2-gguf", "moondream2-mmproj-f16.gguf", 10);
    ModelInstallDialog all(nullptr, false, seams());
    ASSERT_EQ(all.list()->count(), 7);
    EXPECT_EQ(all.list()->item(0)->text(),
              QString::fromUtf8("Llama 3.2 1B Instruct\n        770 MB  ·  2 GB RAM  ·  Tiny - runs on almost any CPU, "
                                "fast but rough.  Good for short nudges."));
    EXPECT_EQ(all.list()->item(5)->text().section('\n', 0, 0),
              QString::fromUtf8("✓ INSTALLED  VISION  Moondream 2 (vision)"));
    EXPECT_TRUE(all.list()->item(5)->text().contains(QString::fromUtf8("        2.8 GB  ·  3 GB RAM  ·  ")));
    EXPECT_EQ(all.list()->item(5)->toolTip(), all.list()->item(5)->text());
    EXPECT_EQ(all.ram_label()->text(), "Available RAM: ~4,096 MB");
    EXPECT_FALSE(all.download_button()->isEnabled());
    EXPECT_TRUE(installer_item_text(*ai::local::custom_entry("o/n", "m.gguf"))
                    .endsWith(QString::fromUtf8("0 MB  ·   -   ·  Custom model (user-supplied URL).")));

    ModelInstallDialog vision(nullptr, true, seams(std::nullopt));
    ASSERT_EQ(vision.list()->count(), 2);
    EXPECT_TRUE(vision.list()->item(1)->text().startsWith("VISION  LLaVA"));
    EXPECT_EQ(vision.ram_label(), nullptr) << "no line when the memory cannot be read";
}

TEST_F(DialogTest, CustomFieldsEnableDownloadAndASelectionWins) {
    ModelInstallDialog d(nullptr, false, seams());
    d.repo_field()->setText(" o/n ");
    EXPECT_FALSE(d.download_button()->isEnabled());
    d.file_field()->setText("ok.gguf ");
    EXPECT_TRUE(d.download_button()->isEnabled());
    EXPECT_EQ(d.chosen_entry()->id(), "o_n/ok.gguf");
    d.mmproj_field()->setText("../../x.gguf");
    EXPECT_FALSE(d.download_button()->isEnabled()) << "a projector name that leaves the folder";
    d.mmproj_field()->clear();
    d.list()->setCurrentRow(1);
    EXPECT_EQ(d.chosen_entry()->name, "Llama 3.2 3B Instruct");

    // Low memory: the question, and no download without a yes.
    ModelInstallDialog low(nullptr, false, seams(1024ull * 1048576u + 5));
    low.list()->setCurrentRow(4);
    ui.confirms = {false};
    low.start_download();
    EXPECT_EQ(ui.boxes, std::vector<std::string>{"confirm: Low memory | This model recommends ~8192 MB free RAM but "
                                                 "only ~1024 MB is available.  Download anyway? [Yes/No]"});
    EXPECT_FALSE(low.downloading());
    EXPECT_TRUE(low.list()->isEnabled());
}

TEST_F(DialogTest, ADownloadInstallsAndCloses) {
    ModelInstallDialog d(nullptr, false, seams());
    d.repo_field()->setText("o/n");
    d.file_field()->setText("ok.gguf");
    d.start_download();
    EXPECT_EQ(d.close_button()->text(), "Cancel");
    EXPECT_FALSE(d.list()->isEnabled());
    EXPECT_FALSE(d.custom_group()->isEnabled());
    EXPECT_TRUE(d.progress_bar()->isVisibleTo(&d));
    ASSERT_TRUE(wait_for([&] { return !ui.boxes.empty(); }));
    EXPECT_EQ(ui.boxes, std::vector<std::string>{"alert: Model installed | o/n / ok.gguf is ready.<br><br>It is now "
                                                 "selectable in Settings, Account, Local AI."});
    EXPECT_EQ(d.result(), QDialog::Accepted);
    ASSERT_TRUE(d.installed_entry());
    EXPECT_TRUE(d.installed_entry()->is_installed());
}

TEST_F(DialogTest, EscapeDuringADownloadCancelsAndWaits) {
    ModelInstallDialog d(nullptr, false, seams());
    d.show();
    d.repo_field()->setText("o/n");
    d.file_field()->setText("slow.gguf");
    d.start_download();
    ASSERT_TRUE(wait_for([&] { return d.progress_bar()->value() > 0; }));
    EXPECT_TRUE(d.status_label()->text().startsWith("Downloading weights: 0.1 / 0.2 MB"))
        << d.status_label()->text().toStdString();
    const std::string part = ai::local::custom_entry("o/n", "slow.gguf")->gguf_path() + ".part";
    EXPECT_TRUE(fs::exists(part));
    QTest::keyClick(&d, Qt::Key_Escape);
    EXPECT_FALSE(d.downloading()) << "the worker ended within the wait";
    EXPECT_FALSE(d.isVisible());
    EXPECT_EQ(d.result(), QDialog::Rejected);
    EXPECT_FALSE(fs::exists(part));
    ASSERT_TRUE(wait_for([&] { return !ui.boxes.empty(); }));
    EXPECT_EQ(ui.boxes, std::vector<std::string>{"alert: Download problem | Canceled."});
    EXPECT_FALSE(d.installed_entry());
}

TEST_F(DialogTest, AWorkerOutlivingTheWaitKeepsTheHiddenDialogUntilItEnds) {
    Seams s = seams();
    s.cancel_wait_ms = 0;
    auto d = std::make_unique<ModelInstallDialog>(nullptr, false, s);
    d->show();
    d->repo_field()->setText("o/n");
    d->file_field()->setText("slow.gguf");
    d->start_download();
    ASSERT_TRUE(wait_for([&] { return d->progress_bar()->value() > 0; }));
    d->close();
    EXPECT_FALSE(d->isVisible());
    // Closed or not, the running worker is waited for, never destroyed.
    ASSERT_TRUE(wait_for([&] { return !d->downloading(); }));
    ASSERT_TRUE(wait_for([&] { return d->result() == QDialog::Rejected && !ui.boxes.empty(); }));
    d.reset();
}

TEST_F(DialogTest, DeleteDialogListsUnloadsFirstAndDeletes) {
    {
        ModelDeleteDialog empty(nullptr, {}, seams());
        ASSERT_EQ(empty.list()->count(), 1);
        EXPECT_EQ(empty.list()->item(0)->text(), "(no models installed yet)");
        EXPECT_FALSE(empty.list()->item(0)->flags().testFlag(Qt::ItemIsSelectable));
        EXPECT_FALSE(empty.delete_button()->isEnabled());
    }
    put("moondream_moondream2-gguf", "moondream2-text-model-f16.gguf", 2 * 1073741824ull);
    put("moondream_moondream2-gguf", "moondream2-mmproj-f16.gguf", 1048576);
    put("me_mine", "small.gguf", 5 * 1048576 + 1000);
    std::vector<std::string> unloaded;
    bool file_there_at_unload = false;
    const std::string small = ai::local::models_root() + "/me_mine/small.gguf";
    ModelDeleteDialog d(
        nullptr,
        [&](const std::string& id) {
            unloaded.push_back(id);
            file_there_at_unload = fs::exists(small);
        },
        seams());
    ASSERT_EQ(d.list()->count(), 2);
    EXPECT_EQ(d.list()->item(0)->text(),
              QString::fromUtf8("VISION  Moondream 2 (vision)\n        2.00 GB  ·  moondream/moondream2-gguf/"
                                "moondream2-text-model-f16.gguf  +  moondream2-mmproj-f16.gguf"));
    EXPECT_EQ(d.list()->item(1)->text(), QString::fromUtf8("me/mine/small.gguf\n        5 MB  ·  me/mine/small.gguf"));
    EXPECT_FALSE(d.delete_button()->isEnabled());
    d.list()->setCurrentRow(1);
    EXPECT_TRUE(d.delete_button()->isEnabled());

    d.delete_selected();
    // Rich text as it is, No the answer.
    EXPECT_EQ(ui.boxes, std::vector<std::string>{"confirm: Delete model? | Permanently delete <b>me/mine/small.gguf</b>?"
                                                 "<br><br>This removes ~5 MB from disk and cannot be undone.<br>"
                                                 "Re-installing later will re-download from HuggingFace. [Yes/No]"});
    EXPECT_TRUE(unloaded.empty());

    ui.confirms = {true};
    bool done = false;
    QObject::connect(&d, &ModelDeleteDialog::deletion_done, [&](bool) { done = true; });
    d.delete_selected();
    EXPECT_EQ(d.status_label()->text(), QString::fromUtf8("Deleting…"));
    EXPECT_FALSE(d.list()->isEnabled());
    ASSERT_TRUE(wait_for([&] { return done; }));
    EXPECT_EQ(unloaded, std::vector<std::string>{"me_mine/small.gguf"});
    EXPECT_TRUE(file_there_at_unload) << "the provider lets go before the file goes";
    EXPECT_FALSE(fs::exists(small));
    EXPECT_EQ(d.deleted_ids(), std::vector<std::string>{"me_mine/small.gguf"});
    EXPECT_EQ(d.status_label()->text(), "Deleted small.gguf.");
    EXPECT_FALSE(d.status_label()->styleSheet().contains("#e3525f"));
    EXPECT_EQ(d.list()->count(), 1);
}

TEST_F(DialogTest, DialogsWithoutTheirBoxesAreRefused) {
    Seams s = seams();
    s.ui = nullptr;
    EXPECT_THROW(ModelInstallDialog(nullptr, false, s), std::invalid_argument);
    EXPECT_THROW(ModelDeleteDialog(nullptr, {}, s), std::invalid_argument);
}

}  // namespace
}  // namespace orvane::gui::model_install
