// The Local AI settings section, offscreen: the status line, the pickers,
// installs and deletions, the switch to fully local mode and its finish
// from setup, the worker hop, the address question; over fake providers
// and recorded boxes, then end to end over the fake engine shim and the
// fake Ollama server, and reached from the main window.
#include <QAbstractButton>
#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <QToolButton>
#include <QVBoxLayout>
#include <QThread>
#include <atomic>
#include <filesystem>
#include <mutex>
#include <thread>

#include "ai/local/llm_engine.h"
#include "ai/local/model_catalog.h"
#include "core/config_manager.h"
#include "core/defaults.h"
#include "core/handover.h"
#include "core/settings.h"
#include "fakes/frame_parts.h"
#include "fakes/program_ports.h"
#include "fakes/fake_ollama_server.h"
#include "fakes/test_util.h"
#include "fakes/ui_ports.h"
#include "fakes/placeholder_pages.h"
#include "gui/toolkit/controls/modals.h"
#include "gui/window/dashboard/dashboard.h"
#include "ai/local/llamacpp_provider.h"
#include "gui/preferences/model_install/model_install_dialog.h"
#include "gui/preferences/settings/local_ai_section.h"
#include "gui/window/sidebar/sidebar_shell.h"
#include "gui/toolkit/surfaces/collapsible.h"

using namespace orvane;
using namespace orvane::gui::settings_page;
namespace fs = std::filesystem;
namespace st = orvane::settings;

namespace {

// A box the section showed: "alert", "ok_cancel" or "yes_no" (by its
// buttons), its title, its body as sent and that body read back as plain
// text.
struct Box {
    QString kind, title, text, body;
};

QString plain_of(QString html) {
    html.replace(QStringLiteral("<br>"), QStringLiteral("\n")).replace(QStringLiteral("&nbsp;"), QStringLiteral(" "));
    html.replace(QStringLiteral("&lt;"), QStringLiteral("<")).replace(QStringLiteral("&gt;"), QStringLiteral(">"));
    html.replace(QStringLiteral("&quot;"), QStringLiteral("\"")).replace(QStringLiteral("&amp;"), QStringLiteral("&"));
    return html;
}

// The one fake of the ports, its boxes kept as Boxes and answered from the
// rig's standing answers.
struct BoxPorts : test::FakeUiPorts {
    std::vector<Box>* boxes = nullptr;
    const bool* ok_answer = nullptr;
    const bool* yes_answer = nullptr;
    void alert(QWidget*, const QString& title, const QString& body, const QString&) override {
        boxes->push_back({"alert", title, plain_of(body), body});
    }
    bool confirm(QWidget*, const QString& title, const QString& body, const QString& ok, const QString& cancel, bool,
                 bool) override {
        const bool yes_no = ok == QStringLiteral("Yes") && cancel == QStringLiteral("No");
        EXPECT_TRUE(yes_no || (ok == QStringLiteral("OK") && cancel == QStringLiteral("Cancel"))) << ok.toStdString();
        boxes->push_back({yes_no ? "yes_no" : "ok_cancel", title, plain_of(body), body});
        return yes_no ? *yes_answer : *ok_answer;
    }
};

// A provider whose answers the test scripts; available only when local AI
// is on, a model is saved and `up` holds, as the real ones are.
struct Script {
    std::atomic<bool> up{true};
    json status = json{{"reachable", true}, {"models", json::array({"a", "b"})}, {"endpoint", "(embedded)"}};
    std::pair<bool, std::string> test{true, "hello"};
    std::vector<std::string> listed{"llama3.2:3b"};
    std::atomic<int> made{0};
    std::atomic<int> live{0};
    std::atomic<bool> released_off_gui{true};
    // While set, the worker waits before answering.
    std::atomic<bool> hold{false};
    // Calls inside the provider now, and the most there ever were at once.
    std::atomic<int> inside{0};
    std::atomic<int> most{0};
};

class FakeProvider final : public LocalProvider {
public:
    FakeProvider(Script& s, ConfigManager* c) : s_(s), c_(c) {
        ++s_.made;
        ++s_.live;
    }
    ~FakeProvider() override {
        if (QThread::currentThread() == qApp->thread()) s_.released_off_gui = false;
        --s_.live;
    }
    bool is_available() override {
        wait();
        return s_.up && st::local_ai_enabled.get(*c_) && !st::local_model_name.get(*c_).empty();
    }
    json status() override {
        wait();
        return s_.status;
    }
    std::vector<std::string> list_models() override { return s_.listed; }
    std::pair<bool, std::string> quick_test() override {
        wait();
        return s_.test;
    }

private:
    void wait() {
        const int now = ++s_.inside;
        for (int seen = s_.most; now > seen && !s_.most.compare_exchange_weak(seen, now);) {
        }
        while (s_.hold) std::this_thread::sleep_for(std::chrono::milliseconds(2));
        --s_.inside;
    }
    Script& s_;
    ConfigManager* c_;
};

ai::local::ModelEntry custom(const std::string& folder, const std::string& file) {
    ai::local::ModelEntry e;
    e.name = file;
    e.hf_repo = folder;
    e.gguf_filename = file;
    return e;
}

void put_file(const std::string& folder, const std::string& file) {
    fs::create_directories(fs::path(ai::local::models_root()) / folder);
    QFile f(QString::fromStdString((fs::path(ai::local::models_root()) / folder / file).string()));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("GGUF");
}

struct Rig {
    test::TempDir dir;
    ConfigManager config{dir.file("config.json"), default_config()};
    Script script;
    std::vector<Box> boxes;
    bool ok_answer = false;
    bool yes_answer = false;
    BoxPorts ui;
    std::optional<ai::local::ModelEntry> to_install;
    std::vector<std::string> to_delete;
    int installs = 0;
    int invalidations = 0;
    int privacy_refreshes = 0;
    QStringList tabs_opened;
    std::map<QString, QPointer<QAbstractButton>> mode_buttons;
    std::unique_ptr<gui::surfaces::CollapsibleSection> card;
    LocalAiSection* section = nullptr;

    Rig() { fs::remove_all(ai::local::models_root()); }
    ~Rig() {
        card.reset();
        // No worker may outlive the script it reads.
        EXPECT_TRUE(QTest::qWaitFor([&] { return (script.live.load()) == (0); }, 10000));
        fs::remove_all(ai::local::models_root());
    }

    LocalAiDialogs dialogs() {
        LocalAiDialogs d;
        d.install = [this](QWidget*, bool) {
            ++installs;
            return to_install;
        };
        d.remove = [this](QWidget*, std::function<void(const std::string&)>) { return to_delete; };
        return d;
    }

    // Fake providers unless `real` seams are given.
    LocalAiSection& build(std::optional<LocalAiSeams> real = std::nullopt) {
        ui.boxes = &boxes;
        ui.ok_answer = &ok_answer;
        ui.yes_answer = &yes_answer;
        LocalAiWindow w;
        w.config = &config;
        w.run_on_main = [](std::function<void()> fn) { orvane::queue_on(qApp, std::move(fn)); };
        w.invalidate_ai_clients = [this] { ++invalidations; };
        w.refresh_privacy_status = [this] { ++privacy_refreshes; };
        w.open_settings_category = [](const QString&) { return false; };
        w.switch_to_tab = [this](const QString& t) {
            tabs_opened << t;
            return true;
        };
        w.ai_mode_buttons = &mode_buttons;
        card = std::make_unique<gui::surfaces::CollapsibleSection>(QString::fromLatin1(kSectionTitle), nullptr,
                                                                   gui::surfaces::CollapsibleSection::Options{
                                                                       .duration_ms = 10});
        w.section = card.get();
        LocalAiSeams seams = real ? std::move(*real) : default_local_ai_seams(ui);
        if (!real)
            seams.make_provider = [this](ConfigManager* c, const std::string&) {
                return std::make_unique<FakeProvider>(script, c);
            };
        seams.dialogs = dialogs();
        section = new LocalAiSection(ui, std::move(w), std::move(seams), card.get());
        card->setContentLayout(section->_build_local_ai_body());
        return *section;
    }

    QString status_text() const { return section->_local_status_label->text(); }
    bool settled() const { return !section->busy(); }
    const Box* last(const QString& title) const {
        for (auto it = boxes.rbegin(); it != boxes.rend(); ++it)
            if (it->title == title) return &*it;
        return nullptr;
    }
};

}  // namespace

TEST(LocalAiStatus, LineFromSettings) {
    struct Case {
        bool enabled;
        std::string backend, endpoint, model, error;
        QStringList want;
        QStringList never;
    };
    const Case cases[] = {
        {false, "llamacpp", "", "m/x.gguf", "", {"Status: <span style='color:#A7ADB8'>disabled</span>"}, {}},
        {true, "llamacpp", "", "", "", {"<span style='color:#F2C230'>enabled but no model selected</span>"}, {}},
        {true, "llamacpp", "", "m/x.gguf", "",
         {"endpoint <span style='color:#F5F7FA'>embedded</span>", "model <span style='color:#18C8C8'>m/x.gguf</span>"},
         {"Last error"}},
        {true, "ollama", "http://127.0.0.1:11434", "llama3.2:3b", "",
         {"endpoint <span style='color:#F5F7FA'>http://127.0.0.1:11434</span>"}, {}},
        {true, "llamacpp", "", "m/x.gguf", "load failed",
         {"<br><span style='color:#e3525f'>Last error: load failed</span>"}, {}},
        // Outside text cannot bring its own markup or links.
        {true, "ollama", "http://h/<a href='x'>", "<b>m</b>", "<img src=x>",
         {"http://h/&lt;a href='x'&gt;", "&lt;b&gt;m&lt;/b&gt;", "Last error: &lt;img src=x&gt;"},
         {"<b>m", "<img", "<a "}},
    };
    for (const auto& c : cases) {
        test::TempDir dir;
        ConfigManager config{dir.file("config.json"), default_config()};
        st::local_ai_enabled.set(config, c.enabled);
        st::local_ai_backend.set(config, c.backend);
        st::local_ai_endpoint.set(config, c.endpoint);
        st::local_model_name.set(config, c.model);
        st::local_ai_last_error.set(config, c.error);
        const QString html = local_status_html(config);
        for (const auto& w : c.want) EXPECT_TRUE(html.contains(w)) << html.toStdString() << " lacks " << w.toStdString();
        for (const auto& n : c.never) EXPECT_FALSE(html.contains(n)) << html.toStdString();
    }
}

TEST(LocalAiSection, BuiltFromSettingsAndNeverWritesTheLastError) {
    Rig r;
    st::local_ai_enabled.set(r.config, true);
    st::local_model_name.set(r.config, "m/x.gguf");
    st::local_ai_last_error.set(r.config, "boom");
    auto& s = r.build();
    EXPECT_TRUE(s._local_enabled_cb->isChecked());
    EXPECT_TRUE(r.status_text().contains("Last error: boom"));
    s._local_enabled_cb->setChecked(false);
    EXPECT_FALSE(st::local_ai_enabled.get(r.config));
    EXPECT_EQ(r.invalidations, 1);
    EXPECT_TRUE(r.status_text().contains("disabled"));
    s._test_local_model();
    EXPECT_TRUE(QTest::qWaitFor([&] { return r.settled(); }, 5000));
    EXPECT_EQ(st::local_ai_last_error.get(r.config), "boom");
}

TEST(LocalAiPickers, SavedMissingModelStaysSelectedAndCustomInstallsAreListed) {
    Rig r;
    put_file("me_text", "t.gguf");  // a custom install
    st::local_model_name.set(r.config, "gone_repo/gone.gguf");
    auto& s = r.build();
    auto* combo = s._local_model_combo;
    EXPECT_EQ(combo->currentText(), QStringLiteral("gone_repo/gone.gguf    - (file missing)"));
    EXPECT_EQ(combo->currentData().toString(), QStringLiteral("gone_repo/gone.gguf"));
    EXPECT_EQ(st::local_model_name.get(r.config), "gone_repo/gone.gguf");
    const int custom_at = combo->findData(QStringLiteral("me_text/t.gguf"));
    ASSERT_GE(custom_at, 0);
    EXPECT_FALSE(combo->itemText(custom_at).contains("file missing"));
    // Choosing the custom install saves it, and it is listed plainly after.
    combo->setCurrentIndex(custom_at);
    EXPECT_EQ(st::local_model_name.get(r.config), "me_text/t.gguf");
    s._populate_local_model_combo();
    EXPECT_EQ(combo->currentData().toString(), QStringLiteral("me_text/t.gguf"));
    EXPECT_EQ(combo->findText(QStringLiteral("gone_repo/gone.gguf    - (file missing)")), -1);
}

TEST(LocalAiPickers, NothingSavedShowsAnEmptyChoiceAndPrimaryVisionSavesEmpty) {
    Rig r;
    put_file("me_text", "t.gguf");
    st::local_vision_model_name.set(r.config, "old/v.gguf");
    auto& s = r.build();
    EXPECT_EQ(s._local_model_combo->currentText(), QString::fromLatin1(kPickModel));
    EXPECT_EQ(s._local_model_combo->currentData().toString(), QString());
    EXPECT_EQ(st::local_model_name.get(r.config), "");
    // The saved vision model is not installed: the first item stays.
    EXPECT_EQ(s._local_vision_combo->currentIndex(), 0);
    EXPECT_EQ(s._local_vision_combo->itemText(0), QString::fromLatin1(kUsePrimary));
    // Choosing it (from another item) saves the empty id.
    s._local_vision_combo->addItem("other", "x/y.gguf");
    s._local_vision_combo->setCurrentIndex(1);
    s._local_vision_combo->setCurrentIndex(0);
    EXPECT_EQ(st::local_vision_model_name.get(r.config), "");
}

TEST(LocalAiPickers, OllamaBackendListsTheServersModels) {
    Rig r;
    st::local_ai_backend.set(r.config, "ollama");
    st::local_model_name.set(r.config, "llama3.2:3b");
    put_file("me_text", "t.gguf");
    r.script.listed = {"llama3.2:1b", "llama3.2:3b"};
    auto& s = r.build();
    EXPECT_TRUE(QTest::qWaitFor([&] { return (s._local_model_combo->count()) == (2); }, 5000));
    EXPECT_EQ(s._local_model_combo->currentData().toString(), QStringLiteral("llama3.2:3b"));
    EXPECT_EQ(s._local_model_combo->findData(QStringLiteral("me_text/t.gguf")), -1);
}

TEST(LocalAiInstall, InstallWhileOllamaMovesToEmbeddedAndSelectsTheModel) {
    Rig r;
    st::local_ai_backend.set(r.config, "ollama");
    auto& s = r.build();
    put_file("me_new", "n.gguf");
    r.to_install = custom("me_new", "n.gguf");
    s.install_button->click();
    EXPECT_EQ(st::local_ai_backend.get(r.config), "llamacpp");
    EXPECT_EQ(st::local_model_name.get(r.config), "me_new/n.gguf");
    EXPECT_TRUE(st::local_ai_enabled.get(r.config));
    EXPECT_EQ(s._backend_combo->currentData().toString(), QStringLiteral("llamacpp"));
    EXPECT_EQ(s._local_model_combo->currentData().toString(), QStringLiteral("me_new/n.gguf"));
    EXPECT_TRUE(s._local_enabled_cb->isChecked());
    EXPECT_GE(r.invalidations, 1);
    // A vision install fills the vision model only.
    r.to_install = custom("me_new", "n.gguf");
    s.install_vision_button->click();
    EXPECT_EQ(st::local_vision_model_name.get(r.config), "me_new/n.gguf");
    // Nothing installed: nothing changes.
    r.to_install.reset();
    st::local_ai_backend.set(r.config, "ollama");
    s.install_button->click();
    EXPECT_EQ(st::local_ai_backend.get(r.config), "ollama");
}

TEST(LocalAiDelete, DeletingTheSelectedModelEmptiesIt) {
    Rig r;
    put_file("me_text", "t.gguf");
    st::local_ai_enabled.set(r.config, true);
    st::local_model_name.set(r.config, "me_text/t.gguf");
    st::local_vision_model_name.set(r.config, "keep/v.gguf");
    auto& s = r.build();
    r.to_delete = {"me_text/t.gguf"};
    fs::remove_all(fs::path(ai::local::models_root()) / "me_text");
    s.delete_button->click();
    EXPECT_EQ(st::local_model_name.get(r.config), "");
    EXPECT_EQ(st::local_vision_model_name.get(r.config), "keep/v.gguf");
    EXPECT_TRUE(r.status_text().contains("enabled but no model selected"));
    EXPECT_EQ(s._local_model_combo->currentText(), QString::fromLatin1(kPickModel));
}

// The program's installer and deleter run through the UI ports, and the
// deleter's question too: a yes deletes the model and its id comes back, a
// dialog closed at once installs and deletes nothing.
TEST(LocalAiDelete, TheProgramsDialogsRunThroughThePorts) {
    Rig r;  // a models folder of its own
    put_file("me_text", "t.gguf");
    test::FakeUiPorts ui;
    const LocalAiDialogs dialogs = default_local_ai_dialogs(ui);

    EXPECT_EQ(dialogs.install(nullptr, false), std::nullopt);
    EXPECT_EQ(dialogs.remove(nullptr, {}), std::vector<std::string>{});
    EXPECT_EQ(ui.dialogs, (std::vector<QString>{"Install a local model", "Delete a local model"}));
    EXPECT_TRUE(ui.boxes.empty());

    std::vector<std::string> unloaded;
    ui.confirms = {true};
    ui.dialog_with = [](QDialog& dialog) {
        auto* deleter = qobject_cast<gui::model_install::ModelDeleteDialog*>(&dialog);
        if (!deleter || deleter->list()->count() != 1) return int(QDialog::Rejected);
        bool done = false;
        QObject::connect(deleter, &gui::model_install::ModelDeleteDialog::deletion_done, [&](bool) { done = true; });
        deleter->list()->setCurrentRow(0);
        deleter->delete_selected();
        EXPECT_TRUE(QTest::qWaitFor([&] { return done; }, 10000));
        return int(QDialog::Accepted);
    };
    EXPECT_EQ(dialogs.remove(nullptr, [&](const std::string& id) { unloaded.push_back(id); }),
              std::vector<std::string>{"me_text/t.gguf"});
    EXPECT_EQ(unloaded, std::vector<std::string>{"me_text/t.gguf"});
    ASSERT_EQ(ui.boxes.size(), 1u);
    EXPECT_EQ(ui.boxes[0].rfind("confirm: Delete model? | ", 0), 0u) << ui.boxes[0];
    EXPECT_NE(ui.boxes[0].find("[Yes/No]"), std::string::npos) << ui.boxes[0];
    EXPECT_FALSE(fs::exists(fs::path(ai::local::models_root()) / "me_text" / "t.gguf"));
}

TEST(LocalAiFullyLocal, SwitchWithLocalAiOffAsksEvenWithAModelAndCancelKeepsTheMode) {
    Rig r;
    put_file("me_text", "t.gguf");
    st::local_model_name.set(r.config, "me_text/t.gguf");
    st::privacy_mode.set(r.config, "balanced");
    auto& s = r.build();
    r.ok_answer = false;
    s.fully_local_button->click();
    EXPECT_TRUE(QTest::qWaitFor([&] { return r.last("Switch to Fully local mode?"); }, 5000));
    EXPECT_TRUE(QTest::qWaitFor([&] { return r.settled(); }, 5000));
    EXPECT_EQ(r.last("Switch to Fully local mode?")->text,
              "A local model isn't set up yet.  Orvane installs one now.  Cancel to stay on the current mode.");
    EXPECT_EQ(st::privacy_mode.get(r.config), "balanced");
    EXPECT_EQ(r.installs, 0);

    // OK: the installer runs; once a model is ready the mode switches.
    r.ok_answer = true;
    r.to_install = custom("me_text", "t.gguf");
    auto* radio = new QRadioButton;
    r.mode_buttons[QStringLiteral("fully_local")] = radio;
    s.fully_local_button->click();
    EXPECT_TRUE(QTest::qWaitFor([&] { return r.last("Switched"); }, 5000));
    EXPECT_EQ(r.installs, 1);
    EXPECT_EQ(r.last("Switched")->text, "Orvane is in Fully local mode now.");
    EXPECT_EQ(st::privacy_mode.get(r.config), "fully_local");
    EXPECT_TRUE(radio->isChecked());
    EXPECT_EQ(r.privacy_refreshes, 1);
    delete radio;
}

TEST(LocalAiFullyLocal, FinishFromSetup) {
    struct Case {
        const char* mode;
        bool button, ticked;
        bool want;
        bool ensured;
    };
    const Case cases[] = {
        {"fully_local", true, true, false, false},   // chosen in Settings before
        {"balanced", false, false, false, false},    // another mode saved
        {"fully_local", true, false, true, false},   // ticking runs that section's handler
        {"fully_local", false, false, true, true},   // no button: the ensure path
    };
    for (const auto& c : cases) {
        Rig r;
        st::privacy_mode.set(r.config, c.mode);
        auto& s = r.build();
        std::unique_ptr<QRadioButton> radio;
        if (c.button) {
            radio = std::make_unique<QRadioButton>();
            radio->setChecked(c.ticked);
            r.mode_buttons[QStringLiteral("fully_local")] = radio.get();
        }
        EXPECT_EQ(s.apply_fully_local_choice_from_setup(), c.want) << c.mode;
        if (radio) {
            EXPECT_TRUE(radio->isChecked() || !c.want);
        }
        if (c.ensured) {
            EXPECT_TRUE(st::local_ai_enabled.get(r.config));
            EXPECT_TRUE(QTest::qWaitFor([&] { return r.last("Install a local model?"); }, 5000));
        } else {
            EXPECT_FALSE(st::local_ai_enabled.get(r.config)) << c.mode;
        }
        EXPECT_TRUE(QTest::qWaitFor([&] { return r.settled(); }, 5000));
    }
}

TEST(LocalAiFullyLocal, EnsureWithAvailableAndUnavailableProvider) {
    {  // Available: the box, then the set-up opens and checks the status.
        Rig r;
        put_file("me_text", "t.gguf");
        st::local_model_name.set(r.config, "me_text/t.gguf");
        auto& s = r.build();
        s._ensure_local_model_for_fully_local_mode();
        EXPECT_TRUE(st::local_ai_enabled.get(r.config));
        EXPECT_TRUE(s._local_enabled_cb->isChecked());
        EXPECT_EQ(r.invalidations, 1);
        EXPECT_TRUE(QTest::qWaitFor([&] { return r.last("Local AI status"); }, 5000));
        const Box* on = r.last("Fully local mode");
        ASSERT_TRUE(on);
        EXPECT_EQ(on->text, "Fully local mode is on.  All AI calls stay on your computer, dictation included.");
        EXPECT_EQ(r.tabs_opened, QStringList{"Settings"});
        EXPECT_TRUE(r.card->is_expanded());
        EXPECT_EQ(r.installs, 0);
    }
    {  // Unavailable (the server does not answer): offered the installer.
        Rig r;
        st::local_model_name.set(r.config, "llama3.2:3b");
        r.script.up = false;
        r.ok_answer = true;
        auto& s = r.build();
        s._ensure_local_model_for_fully_local_mode();
        EXPECT_TRUE(QTest::qWaitFor([&] { return (r.installs) == (1); }, 5000));
        const Box* ask = r.last("Install a local model?");
        ASSERT_TRUE(ask);
        EXPECT_TRUE(ask->text.startsWith("Fully local mode keeps every AI call on your computer.\n\n"));
        EXPECT_FALSE(r.last("Fully local mode"));
    }
}

// With the embedded engine missing, a model on disk is no help: the switch
// says what is missing instead of offering the installer, and a switch
// that still cannot finish after the installer says why.
TEST(LocalAiFullyLocal, AMissingEngineIsSaidAndNoInstallerIsOffered) {
    const json missing = {{"reachable", false},
                          {"models", json::array({"me_text/t.gguf"})},
                          {"endpoint", "(embedded)"},
                          {"error", std::string(ai::local::ENGINE_MISSING_PREFIX) +
                                        " (liborvane_llm.so was not found beside the program)."}};
    {  // From the AI MODE radio: the mode is on, the AI is off, and it says so.
        Rig r;
        put_file("me_text", "t.gguf");
        st::local_model_name.set(r.config, "me_text/t.gguf");
        r.script.up = false;
        r.script.status = missing;
        auto& s = r.build();
        s._ensure_local_model_for_fully_local_mode();
        EXPECT_TRUE(QTest::qWaitFor([&] { return r.last("Local AI can't run in this copy"); }, 5000));
        const Box* said = r.last("Local AI can't run in this copy");
        EXPECT_EQ(said->kind, "alert");
        EXPECT_TRUE(said->text.contains("liborvane_llm.so was not found beside the program")) << said->text.toStdString();
        EXPECT_FALSE(said->text.contains("don't have a local model"));
        EXPECT_FALSE(r.last("Install a local model?"));
        EXPECT_EQ(r.installs, 0);
    }
    {  // From the section's button: the mode stays as it was.
        Rig r;
        put_file("me_text", "t.gguf");
        st::local_ai_enabled.set(r.config, true);
        st::local_model_name.set(r.config, "me_text/t.gguf");
        st::privacy_mode.set(r.config, "balanced");
        r.script.up = false;
        r.script.status = missing;
        auto& s = r.build();
        s.fully_local_button->click();
        EXPECT_TRUE(QTest::qWaitFor([&] { return r.last("Local AI can't run in this copy"); }, 5000));
        EXPECT_TRUE(r.last("Local AI can't run in this copy")->text.contains("stays on its current mode"));
        EXPECT_FALSE(r.last("Switch to Fully local mode?"));
        EXPECT_EQ(st::privacy_mode.get(r.config), "balanced");
    }
    {  // The installer ran and the model still cannot answer: said, not silent.
        Rig r;
        st::privacy_mode.set(r.config, "balanced");
        r.script.up = false;
        r.script.status = json{{"reachable", true}, {"models", json::array()}, {"error", "No model selected."}};
        r.ok_answer = true;
        auto& s = r.build();
        s.fully_local_button->click();
        EXPECT_TRUE(QTest::qWaitFor([&] { return r.last("Local model not ready"); }, 5000));
        EXPECT_EQ(r.installs, 1);
        EXPECT_TRUE(r.last("Local model not ready")->text.contains("No model selected."));
        EXPECT_EQ(st::privacy_mode.get(r.config), "balanced");
        EXPECT_TRUE(QTest::qWaitFor([&] { return r.settled(); }, 5000));
    }
}

// A second check asked for while one runs (the AI MODE radio while Check
// Status works) waits for the first: never two at once.
TEST(LocalAiWorker, ASecondCheckWaitsForTheFirst) {
    Rig r;
    put_file("me_text", "t.gguf");
    st::local_model_name.set(r.config, "me_text/t.gguf");
    auto& s = r.build();
    r.script.hold = true;
    s._check_local_ai_status();
    s._ensure_local_model_for_fully_local_mode();
    QTest::qWait(50);
    EXPECT_EQ(r.script.inside.load(), 1) << "the second check started beside the first";
    r.script.hold = false;
    EXPECT_TRUE(QTest::qWaitFor([&] { return r.last("Fully local mode"); }, 5000));
    EXPECT_TRUE(QTest::qWaitFor([&] { return r.settled(); }, 5000));
    EXPECT_EQ(r.script.most.load(), 1);
    // Each answered, in the order asked.
    int status_boxes = 0;
    for (const Box& b : r.boxes) status_boxes += b.title == "Local AI status";
    EXPECT_GE(status_boxes, 1);
    EXPECT_LT(std::find_if(r.boxes.begin(), r.boxes.end(), [](const Box& b) { return b.title == "Local AI status"; }),
              std::find_if(r.boxes.begin(), r.boxes.end(), [](const Box& b) { return b.title == "Fully local mode"; }));
}

TEST(LocalAiWorker, BusyWhileCheckingAndDroppedOnceGone) {
    Rig r;
    auto& s = r.build();
    r.script.hold = true;
    s.check_button->click();
    EXPECT_TRUE(s.busy());
    EXPECT_EQ(r.status_text(), QString::fromUtf8(kChecking));
    for (auto* b : {s.install_button, s.delete_button, s.test_button, s.check_button, s.fully_local_button})
        EXPECT_FALSE(b->isEnabled());
    r.script.hold = false;
    EXPECT_TRUE(QTest::qWaitFor([&] { return r.last("Local AI status"); }, 5000));
    EXPECT_TRUE(s.check_button->isEnabled());
    EXPECT_EQ(r.last("Local AI status")->text, "Backend: (embedded)\nInstalled models: 2\n  \u2022 a\n  \u2022 b");
    // The provider went on the worker.
    EXPECT_TRUE(r.script.released_off_gui);

    // A test whose section goes away meanwhile reports nothing.
    r.boxes.clear();
    r.script.hold = true;
    r.section->test_button->click();
    r.card.reset();
    r.script.hold = false;
    EXPECT_TRUE(QTest::qWaitFor([&] { return (r.script.live.load()) == (0); }, 5000));
    QTest::qWait(50);
    EXPECT_TRUE(r.boxes.empty());
}

TEST(LocalAiWorker, StatusAndTestBoxes) {
    Rig r;
    auto& s = r.build();
    r.script.status = json{{"reachable", false}, {"models", json::array()}, {"error", nullptr}};
    s._check_local_ai_status();
    EXPECT_TRUE(QTest::qWaitFor([&] { return r.last("Local AI not ready"); }, 5000));
    EXPECT_TRUE(r.last("Local AI not ready")->text.startsWith("Reason: unknown\n\nIf you're using the embedded"));
    EXPECT_EQ(r.last("Local AI not ready")->kind, "alert");
    r.script.status = json{{"reachable", true}, {"models", json::array()}};
    s._check_local_ai_status();
    EXPECT_TRUE(QTest::qWaitFor([&] { return r.last("Local AI status"); }, 5000));
    EXPECT_TRUE(r.last("Local AI status")->text.endsWith("Installed models: 0\n  (none - click 'Install model\u2026' to download one)"));
    r.script.test = {false, "Pick a model first."};
    s._test_local_model();
    EXPECT_TRUE(QTest::qWaitFor([&] { return r.last("Local model test failed"); }, 5000));
    EXPECT_EQ(r.last("Local model test failed")->text, "Couldn't get a response.\n\nReason: Pick a model first.");
}

TEST(LocalAiEndpoint, AnotherComputerIsAskedAboutFirst) {
    Rig r;
    st::local_ai_enabled.set(r.config, true);
    st::local_ai_backend.set(r.config, "ollama");
    st::local_model_name.set(r.config, "llama3.2:3b");
    auto& s = r.build();
    auto* field = s._local_endpoint_input;
    field->setText("  http://192.168.1.20:11434  ");
    r.yes_answer = false;
    emit field->editingFinished();
    ASSERT_TRUE(r.last("Send to another computer?"));
    EXPECT_EQ(r.last("Send to another computer?")->text,
              "Your activity, questions and screen text would be sent to 192.168.1.20.");
    EXPECT_EQ(st::local_ai_endpoint.get(r.config), "http://127.0.0.1:11434");
    EXPECT_EQ(field->text(), QStringLiteral("http://127.0.0.1:11434"));
    r.yes_answer = true;
    field->setText("http://192.168.1.20:11434");
    emit field->editingFinished();
    EXPECT_EQ(st::local_ai_endpoint.get(r.config), "http://192.168.1.20:11434");
    EXPECT_TRUE(r.status_text().contains("192.168.1.20"));
    // This computer needs no question.
    r.boxes.clear();
    field->setText("http://localhost:11500");
    emit field->editingFinished();
    EXPECT_TRUE(r.boxes.empty());
    EXPECT_EQ(st::local_ai_endpoint.get(r.config), "http://localhost:11500");
    EXPECT_TRUE(QTest::qWaitFor([&] { return r.settled(); }, 5000));
}

TEST(LocalAiTexts, AddressesAndOllamaHelp) {
    for (const char* a : {"http://localhost:11434", "127.0.0.1:11434", "http://[::1]:11434", "http://127.3.4.5"})
        EXPECT_TRUE(loopback_address(a)) << a;
    for (const char* a : {"http://192.168.1.2:11434", "http://localhost.evil.com", "http://127.0.0.1.nip.io", ""})
        EXPECT_FALSE(loopback_address(a)) << a;
    const QStringList win = ollama_help_text(true).split('\n');
    const QStringList other = ollama_help_text(false).split('\n');
    ASSERT_EQ(win.size(), 18);
    ASSERT_EQ(other.size(), 18);
    EXPECT_EQ(win[4], "3. Open Command Prompt or PowerShell and run:");
    EXPECT_EQ(other[4], "3. Open a terminal and run:");
    // Elsewhere nothing speaks of Windows or its tray installer.
    EXPECT_EQ(win[0], "Ollama is the simplest way to run a local model on Windows:");
    for (const QString& line : other) {
        EXPECT_FALSE(line.contains("Windows")) << line.toStdString();
        EXPECT_FALSE(line.contains("installer")) << line.toStdString();
    }
    EXPECT_EQ(win[5], "       ollama pull llama3.2:3b");
    EXPECT_EQ(win[17], "    Settings, Companion, AI mode to keep all activity local.");
}

TEST(LocalAiTexts, BoxBodiesAreEscapedWithTheirLinesAndIndentsKept) {
    EXPECT_EQ(local_box_html("Reason: <img src=x>\n  indented"), "Reason: &lt;img src=x&gt;<br>&nbsp;&nbsp;indented");
    EXPECT_EQ(local_box_html("a & b"), "a &amp; b");
    // The section's boxes carry outside text (a server's error) that way.
    Rig r;
    auto& s = r.build();
    r.script.status = json{{"reachable", false}, {"models", json::array()}, {"error", "<img src=x>"}};
    s._check_local_ai_status();
    EXPECT_TRUE(QTest::qWaitFor([&] { return r.last("Local AI not ready"); }, 5000));
    EXPECT_TRUE(r.last("Local AI not ready")->body.startsWith("Reason: &lt;img src=x&gt;<br><br>"))
        << r.last("Local AI not ready")->body.toStdString();
}

// ------------------------------------------------------------ end to end

TEST(LocalAiEndToEnd, QuickTestOverTheFakeEngineShim) {
    Rig r;
    put_file("me_text", "t.gguf");
    st::local_ai_enabled.set(r.config, true);
    st::local_model_name.set(r.config, "me_text/t.gguf");
    auto& s = r.build(default_local_ai_seams(r.ui, ai::local::open_llm_shim(ORVANE_FAKE_LLM_SHIM)));
    s.test_button->click();
    EXPECT_TRUE(QTest::qWaitFor([&] { return r.last("Local model test passed"); }, 10000));
    EXPECT_EQ(r.last("Local model test passed")->text, "The model responded:\n\nshim says hi");
}

TEST(LocalAiEndToEnd, StatusOverTheFakeOllamaServer) {
    Rig r;
    auto server = std::make_unique<test::FakeOllamaServer>();
    server->set_tags(200, json{{"models", json::array({json{{"name", "llama3.2:3b"}}, json{{"name", "qwen2.5:7b"}}})}});
    st::local_ai_enabled.set(r.config, true);
    st::local_ai_backend.set(r.config, "ollama");
    st::local_ai_endpoint.set(r.config, server->base_url());
    st::local_model_name.set(r.config, "qwen2.5:7b");
    auto& s = r.build(default_local_ai_seams(r.ui));
    s.check_button->click();
    EXPECT_TRUE(QTest::qWaitFor([&] { return r.last("Local AI status"); }, 10000));
    EXPECT_EQ(r.last("Local AI status")->text.toStdString(),
              "Backend: " + server->base_url() + "\nInstalled models: 2\n  \u2022 llama3.2:3b\n  \u2022 qwen2.5:7b");
    EXPECT_EQ(s._local_model_combo->count(), 2);
    EXPECT_EQ(s._local_model_combo->currentData().toString(), QStringLiteral("qwen2.5:7b"));
    server.reset();
    EXPECT_TRUE(QTest::qWaitFor([&] { return r.settled(); }, 5000));
    s.check_button->click();
    EXPECT_TRUE(QTest::qWaitFor([&] { return r.last("Local AI not ready"); }, 10000));
    EXPECT_TRUE(r.last("Local AI not ready")->text.startsWith("Reason: "));
}

// ------------------------------------------------------------ the window

TEST(LocalAiWindow, SettingsPageHoldsTheSectionAndSetupOpensIt) {
    test::TempDir dir;
    ConfigManager config{dir.file("config.json"), default_config()};
    test::FakeUiPorts ui;
    gui::dashboard::Dashboard w(ui, orvane::test::bare_frame(), &config, false, gui::dashboard::WindowStores{}, orvane::test::placeholder_pages());
    auto* section = w.local_section();
    ASSERT_TRUE(section);
    EXPECT_EQ(section->header()->text(), QStringLiteral("  LOCAL AI (EXPERIMENTAL)"));
    const int settings_at = w.tab_labels().indexOf("Settings");
    ASSERT_GE(settings_at, 0);
    EXPECT_TRUE(w.tabs()->widget(settings_at)->isAncestorOf(section));
    EXPECT_EQ(w.build_local_ai_section(nullptr), section);

    LocalAiSeams seams;
    seams.make_provider = [](ConfigManager*, const std::string&) -> std::unique_ptr<LocalProvider> {
        struct Down final : LocalProvider {
            bool is_available() override { return false; }
            json status() override { return json{{"reachable", false}, {"error", "no engine"}}; }
            std::vector<std::string> list_models() override { return {}; }
            std::pair<bool, std::string> quick_test() override { return {false, "no engine"}; }
        };
        return std::make_unique<Down>();
    };
    w.local_ai()->set_seams(std::move(seams));
    w.tabs()->setCurrentIndex(0);
    w.show_local_ai_setup();
    EXPECT_EQ(w.tabs()->currentIndex(), settings_at);
    EXPECT_TRUE(section->is_expanded());
    EXPECT_TRUE(QTest::qWaitFor([&] { return (ui.boxes.size()) == (1u); }, 5000));
    EXPECT_EQ(ui.boxes[0].rfind("alert: Local AI not ready | Reason: no engine<br><br>", 0), 0u) << ui.boxes[0];

    // Setup's fully local choice goes through the AI mode button when there is one.
    st::privacy_mode.set(config, "fully_local");
    QRadioButton radio;
    w.ai_mode_buttons()[QStringLiteral("fully_local")] = &radio;
    EXPECT_TRUE(w.apply_fully_local_choice_from_setup());
    EXPECT_TRUE(radio.isChecked());
    EXPECT_FALSE(w.apply_fully_local_choice_from_setup());
    EXPECT_TRUE(QTest::qWaitFor([&] { return !w.local_ai()->busy(); }, 5000));
}
