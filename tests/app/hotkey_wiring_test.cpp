// The start-up's global hotkeys on the fake hotkeys through the real hotkey
// manager: which register under which switches and in which order, what
// each chord runs, the log lines, the free chords of tools this build does
// not have, and the notices about the dictation key.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QWidget>
#include <memory>
#include <mutex>
#include <stdexcept>

#include "core/config_manager.h"
#include "core/log.h"
#include "core/settings.h"
#include "fakes/test_util.h"
#include "fakes/ui_ports.h"
#include "gui/anywhere/shortcuts/hotkey_manager.h"
#include "gui/toolkit/surfaces/say.h"
#include "hotkey_wiring.h"
#include "oslayer/fake/fake_hotkeys.h"

namespace orvane::app {
namespace {

// The log lines of the hotkeys, in order.
class HotkeyLog {
public:
    HotkeyLog()
        : id_(log::add_sink([this](log::Level, const std::string& m) {
              if (m.find(" hotkey ") == std::string::npos) return;
              std::lock_guard lock(mu_);
              lines_.push_back(m);
          })) {}
    ~HotkeyLog() { log::remove_sink(id_); }
    std::vector<std::string> lines() const {
        std::lock_guard lock(mu_);
        return lines_;
    }

private:
    mutable std::mutex mu_;
    std::vector<std::string> lines_;
    int id_;
};

// The manager as the wiring sees it, noting each registration in `events`
// and throwing for one key when asked.
class NotingHotkeys final : public HotkeyService {
public:
    NotingHotkeys(HotkeyService& inner, std::vector<std::string>& events) : inner_(inner), events_(events) {}
    std::string throw_for;
    bool register_hotkey(const std::string& k, const std::string& d, std::function<void()> a) override {
        events_.push_back(k);
        if (k == throw_for) throw std::runtime_error("boom");
        return inner_.register_hotkey(k, d, std::move(a));
    }
    bool register_gesture(const std::string& k, const std::string& d, std::function<void()> a,
                          HotkeyGesture* g) override {
        events_.push_back(k);
        return inner_.register_gesture(k, d, std::move(a), g);
    }
    std::string current(const std::string& k, const std::string& d) override { return inner_.current(k, d); }
    bool is_registered(const std::string& k) override { return inner_.is_registered(k); }
    bool rebind(const std::string& k, const std::string& c) override { return inner_.rebind(k, c); }
    void stop_all() override { inner_.stop_all(); }

private:
    HotkeyService& inner_;
    std::vector<std::string>& events_;
};

class Gesture final : public HotkeyGesture {
public:
    explicit Gesture(std::vector<std::string>& ran) : ran_(ran) {}
    void pressed() override { ran_.push_back("dictation pressed"); }
    void released(double) override { ran_.push_back("dictation released"); }
    void aborted() override { ran_.push_back("dictation aborted"); }

private:
    std::vector<std::string>& ran_;
};

class HotkeyWiringTest : public ::testing::Test {
protected:
    HotkeyWiringTest() : manager_(&config_, &fake_), noting_(manager_, events_), gesture_(ran_) {}

    void switch_all(bool on) {
        for (const GlobalHotkey& h : global_hotkeys())
            if (h.feature) h.feature->set(config_, on);
    }
    std::function<void()> recorder(const std::string& name) {
        return [this, name] { ran_.push_back(name); };
    }
    void fill_every_slot() {
        AnywhereTools& t = in_.tools;
        t.show_quick_capture = recorder("quick capture");
        t.show_quick_add = recorder("quick add");
        t.start_screenshot_assist = recorder("screenshot assist");
        t.show_clipboard = recorder("clipboard");
        t.show_text_transform = recorder("text transform");
        t.start_write_into_field = recorder("write into field");
        t.start_rewrite_selection = recorder("rewrite selection");
        t.start_selection_actions = recorder("selection actions");
        t.smart_paste = recorder("smart paste");
        t.show_snippet_picker = recorder("snippet picker");
    }
    HotkeysWired wire() {
        in_.config = &config_;
        in_.hotkeys = &noting_;
        in_.helm = recorder("helm");
        in_.teleprompter = recorder("teleprompter");
        in_.companion = recorder("companion");
        in_.dictation_toggle = recorder("dictation toggle");
        in_.dictation_gesture = &gesture_;
        in_.after_screenshot_assist = [this] { events_.push_back("clipboard watch"); };
        in_.after_snippet_picker = [this] { events_.push_back("snippet expansion"); };
        in_.window = &window_;
        return wire_hotkeys(ui_, in_);
    }
    static std::vector<std::string> names(const HotkeysWired& w) {
        std::vector<std::string> out;
        for (const auto& [name, ok] : w.registered) out.push_back(name);
        return out;
    }

    test::TempDir dir_;
    ConfigManager config_{dir_.file("config.json")};
    os::fake::FakeHotkeys fake_;
    gui::shortcuts::HotkeyManager manager_;
    std::vector<std::string> events_;
    NotingHotkeys noting_;
    std::vector<std::string> ran_;
    Gesture gesture_;
    HotkeyWiring in_;
    QWidget window_;
    test::FakeUiPorts ui_;
    HotkeyLog log_;
};

TEST_F(HotkeyWiringTest, EverySwitchOffLeavesTheTeleprompterAndTheCompanion) {
    switch_all(false);
    fill_every_slot();
    const HotkeysWired w = wire();
    EXPECT_EQ(names(w), (std::vector<std::string>{"Teleprompter", "Companion"}));
    EXPECT_EQ(fake_.bound(), (std::vector<os::Chord>{*os::parse_chord("<ctrl>+<alt>+p"),
                                                      *os::parse_chord("<ctrl>+<alt>+c")}));
    EXPECT_EQ(log_.lines(), (std::vector<std::string>{"Teleprompter hotkey registered: True",
                                                      "Companion hotkey registered: True"}));
    // The steps between the keys still run (each decides by its own switch).
    EXPECT_EQ(events_, (std::vector<std::string>{"clipboard watch", "snippet expansion", "teleprompter_hotkey",
                                                 "companion_hotkey"}));
    EXPECT_TRUE(ui_.timer_delays().empty());
    // The dictation chord reaches nobody.
    EXPECT_FALSE(fake_.tap("<ctrl>+<shift>+<cmd>"));
}

TEST_F(HotkeyWiringTest, EverySwitchOnBindsFourteenInOrderAndEachChordRunsItsAction) {
    switch_all(true);
    fill_every_slot();
    const HotkeysWired w = wire();
    const std::vector<std::string> order = {
        "Quick-capture",    "Quick-add",          "Screenshot-assist", "Clipboard",   "Text-transform",
        "Write-into-field", "Rewrite-selection",  "Selection-actions", "Smart-paste", "Snippet-picker",
        "Dictation-anywhere", "Rera",             "Teleprompter",      "Companion"};
    EXPECT_EQ(names(w), order);
    std::vector<std::string> lines;
    for (const std::string& n : order) lines.push_back(n + " hotkey registered: True");
    EXPECT_EQ(log_.lines(), lines);
    EXPECT_EQ(events_, (std::vector<std::string>{
                           "quick_capture_hotkey", "quick_add_hotkey", "screenshot_assist_hotkey", "clipboard watch",
                           "clipboard_hotkey", "text_transform_hotkey", "write_field_hotkey", "rewrite_hotkey",
                           "selection_actions_hotkey", "smart_paste_hotkey", "snippet_picker_hotkey",
                           "snippet expansion", "dictation_hotkey", "helm_hotkey", "teleprompter_hotkey",
                           "companion_hotkey"}));
    EXPECT_TRUE(ui_.timer_delays().empty());  // a fresh installation hears nothing of its dictation key

    // The default chords, and what each one runs (on the GUI thread).
    const std::vector<std::pair<const char*, std::vector<std::string>>> chords = {
        {"<ctrl>+<alt>+a", {"quick capture"}},
        {"<ctrl>+<alt>+t", {"quick add"}},
        {"<ctrl>+<alt>+s", {"screenshot assist"}},
        {"<ctrl>+<alt>+v", {"clipboard"}},
        {"<ctrl>+<alt>+x", {"text transform"}},
        {"<ctrl>+<alt>+w", {"write into field"}},
        {"<ctrl>+<alt>+r", {"rewrite selection"}},
        {"<ctrl>+<alt>+g", {"selection actions"}},
        {"<ctrl>+<alt>+<shift>+v", {"smart paste"}},
        {"<ctrl>+<alt>+j", {"snippet picker"}},
        {"<ctrl>+<shift>+<cmd>", {"dictation pressed", "dictation released"}},
        {"<ctrl>+<alt>+h", {"helm"}},
        {"<ctrl>+<alt>+p", {"teleprompter"}},
        {"<ctrl>+<alt>+c", {"companion"}},
    };
    EXPECT_EQ(fake_.bound().size(), chords.size());
    for (const auto& [chord, want] : chords) {
        SCOPED_TRACE(chord);
        ran_.clear();
        ASSERT_TRUE(fake_.tap(chord));
        QCoreApplication::processEvents();
        EXPECT_EQ(ran_, want);
    }
}

TEST_F(HotkeyWiringTest, AToolNothingWasWiredForLeavesItsChordFree) {
    switch_all(true);
    const HotkeysWired w = wire();
    EXPECT_EQ(names(w), (std::vector<std::string>{"Dictation-anywhere", "Rera", "Teleprompter", "Companion"}));
    const std::vector<std::string> lines = log_.lines();
    ASSERT_EQ(lines.size(), 14u);
    EXPECT_EQ(lines[0], "Quick-capture hotkey not registered: nothing was wired to answer it");
    EXPECT_EQ(lines[9], "Snippet-picker hotkey not registered: nothing was wired to answer it");
    EXPECT_EQ(lines[10], "Dictation-anywhere hotkey registered: True");
    for (const char* chord : {"<ctrl>+<alt>+a", "<ctrl>+<alt>+t", "<ctrl>+<alt>+v", "<ctrl>+<alt>+j"})
        EXPECT_FALSE(fake_.tap(chord)) << chord;
}

TEST_F(HotkeyWiringTest, AFailingRegistrationIsLoggedAndTheRestGoesOn) {
    switch_all(true);
    fill_every_slot();
    noting_.throw_for = "rewrite_hotkey";
    const HotkeysWired w = wire();
    EXPECT_EQ(w.registered.size(), 13u);
    const std::vector<std::string> lines = log_.lines();
    ASSERT_EQ(lines.size(), 14u);
    EXPECT_EQ(lines[6], "Rewrite-selection hotkey wiring failed: boom");
    EXPECT_EQ(lines[7], "Selection-actions hotkey registered: True");
}

// A refused dictation chord says so 7 s after the wiring; a chord this
// launch moved off the old default says where it went 5 s after; a fresh
// installation, dictation switched off, or a desktop where no hotkey at all
// binds (the chord is not what was refused there) hears nothing.
TEST(DictationKeyNotice, WhenAndWhat) {
    const QString refused = QStringLiteral(
        "Ctrl + Shift + Super could not be taken for dictation. Something else on this machine has it. Pick another one "
        "in Settings, Keyboard shortcuts.");
    const QString moved = QStringLiteral(
        "Dictation moved to Ctrl + Shift + Super. Tap it to start and tap again to stop, or hold it while you talk. It "
        "used to be Ctrl + Alt + D, which was a stretch for the one you press most. You can change it in Settings, "
        "Keyboard shortcuts.");
    struct Row {
        const char* name;
        bool existing_with_old_default;
        bool refuse;
        bool dictation_on;
        bool nothing_binds;
        int delay;  // 0: no notice
        QString text, kind, position;
        const char* line;
    };
    const std::vector<Row> rows = {
        {"fresh installation", false, false, true, false, 0, {}, {}, {}, "Dictation-anywhere hotkey registered: True"},
        {"refused", false, true, true, false, 7000, refused, "warning", "bottom-right",
         "Dictation-anywhere hotkey registered: False"},
        {"moved off the old default", true, false, true, false, 5000, moved, "info", "top",
         "Dictation-anywhere hotkey registered: True"},
        {"moved, then refused", true, true, true, false, 7000, refused, "warning", "bottom-right",
         "Dictation-anywhere hotkey registered: False"},
        {"dictation off", true, true, false, false, 0, {}, {}, {}, nullptr},
        {"no hotkey binds on this desktop", true, true, true, true, 0, {}, {}, {},
         "Dictation-anywhere hotkey registered: False"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        test::TempDir dir;
        if (row.existing_with_old_default)
            test::write_bytes(dir.file("config.json"),
                              R"({"settings": {"dictation_hotkey": "<ctrl>+<alt>+d"}})");
        ConfigManager config(dir.file("config.json"));
        settings::dictation_anywhere_enabled.set(config, row.dictation_on);
        os::fake::FakeHotkeys fake;
        if (row.refuse) fake.refuse("<ctrl>+<shift>+<cmd>");
        if (row.nothing_binds)
            for (const char* chord : {"<ctrl>+<alt>+h", "<ctrl>+<alt>+p", "<ctrl>+<alt>+c"}) fake.refuse(chord);
        gui::shortcuts::HotkeyManager manager(&config, &fake);
        HotkeyLog log;
        QWidget window;
        test::FakeUiPorts ui;
        HotkeyWiring in;
        in.config = &config;
        in.hotkeys = &manager;
        in.dictation_toggle = [] {};
        in.helm = in.teleprompter = in.companion = [] {};
        in.window = &window;
        wire_hotkeys(ui, in);

        const std::vector<std::string> lines = log.lines();
        const bool logged = std::find(lines.begin(), lines.end(), row.line ? row.line : "") != lines.end();
        EXPECT_EQ(logged, row.line != nullptr);
        if (!row.delay) {
            EXPECT_TRUE(ui.timer_delays().empty());
            continue;
        }
        EXPECT_EQ(ui.timer_delays(), std::vector<int>{row.delay});
        EXPECT_TRUE(ui.said.empty());  // only once the time has come
        ui.run_timers();
        ASSERT_EQ(ui.said.size(), 1u);
        EXPECT_EQ(ui.said[0].first, row.text);
        EXPECT_EQ(ui.said[0].second.kind, row.kind);
        EXPECT_EQ(ui.said[0].second.position, row.position);
    }
}

}  // namespace
}  // namespace orvane::app
