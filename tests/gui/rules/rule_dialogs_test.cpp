// The rule dialogs, offscreen: the app picker (typed and picked patterns,
// the effect line, a catalogue read on a worker that fails or comes back
// after the picker closed), the time limit, the hours dialog and the
// window records it writes as the monitor reads them, the schedule dialog's
// refusals and the manual warning.
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>
#include <QDate>
#include <QDateEdit>
#include <QDialogButtonBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalSpy>
#include <QTest>
#include <QThread>
#include <QTimeEdit>
#include <atomic>
#include <condition_variable>
#include <mutex>

#include "gui/nudges/rules/app_picker.h"
#include "gui/nudges/rules/dialogs.h"
#include "monitor/block_windows.h"
#include "oslayer/fake/fake_os.h"

using namespace orvane;
using namespace orvane::gui::rules;
using app_catalog::AppEntry;

namespace {

std::vector<AppEntry> picker_pool() {
    return {
        {"steam", "Steam", "/opt/steam/steam", true},
        {"firefox", "Firefox", "/usr/bin/firefox", true},
        {"code", "Visual Studio Code", "", false},
        {"gimp", "GIMP", "/usr/bin/gimp", false},
    };
}

void picker_type(AppPickerDialog& d, const QString& text) {
    d.search->setText(text);
    QCoreApplication::processEvents();
}

bool picker_wait(AppPickerDialog& d) {
    for (int i = 0; i < 400 && d.loading(); ++i) QTest::qWait(5);
    return !d.loading();
}

}  // namespace

// ------------------------------------------------------------ the app picker

TEST(AppPicker, TypedTextBecomesThePatternAndTheEffectLineSaysWhatItCatches) {
    struct Case {
        const char* typed;
        const char* pattern;
        const char* effect;
        bool can_add;
    };
    const Case cases[] = {
        {"Steam.EXE", "steam", "Matches Steam (steam).", true},
        {"", "", "Nothing typed yet.", false},
        {"   ", "", "Nothing typed yet.", false},
        {"C:\\Games\\Foo.EXE", "foo",
         "Nothing on this computer is called foo right now. The rule still works if you install it later.", true},
        {"\"/usr/bin/Firefox\"", "firefox", "Matches Firefox (firefox).", true},
        // Found inside nearly every program name: refused.
        {"st", "st", TOO_SHORT, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        AppPickerDialog d(nullptr, "Add an app", "Pick", picker_pool());
        picker_type(d, QString::fromUtf8(c.typed));
        EXPECT_EQ(d.pattern(), c.pattern);
        EXPECT_EQ(d.effect->text().toStdString(), c.effect);
        EXPECT_EQ(d.add_button->isEnabled(), c.can_add);
        d.try_accept();
        EXPECT_EQ(d.result() == QDialog::Accepted, c.can_add);
        if (c.can_add) {
            EXPECT_EQ(d.chosen_pattern, c.pattern);
            EXPECT_EQ(d.chosen_label, "") << "a typed pattern carries no friendly name";
        }
    }
}

TEST(AppPicker, RowsFilterByNameOrPatternAndASelectedEntryNamesItsReach) {
    AppPickerDialog d(nullptr, "Add an app", "Pick", picker_pool());
    ASSERT_EQ(d.list->count(), 4);
    EXPECT_EQ(d.list->item(0)->text(), QStringLiteral("Open now: steam")) << "a name that is the pattern shows the executable (no .exe here)";
    EXPECT_EQ(d.list->item(2)->text(), QStringLiteral("Visual Studio Code  (code)"));
    EXPECT_EQ(d.list->item(3)->text(), QStringLiteral("gimp"));
    EXPECT_TRUE(d.list->item(2)->toolTip().isEmpty());
    EXPECT_TRUE(d.list->item(0)->toolTip().contains(QStringLiteral("/opt/steam/steam")));

    picker_type(d, QStringLiteral("studio"));
    ASSERT_EQ(d.list->count(), 1);
    d.list->item(0)->setSelected(true);
    EXPECT_EQ(d.pattern(), "code");
    EXPECT_EQ(d.effect->text().toStdString(),
              "This rule will apply to Visual Studio Code (code), and to anything else whose program name "
              "contains \"code\".");
    d.try_accept();
    EXPECT_EQ(d.result(), QDialog::Accepted);
    EXPECT_EQ(d.chosen_pattern, "code");
    EXPECT_EQ(d.chosen_label, "Visual Studio Code");
}

TEST(AppPicker, ManyMatchesNameThreeAndCountTheRest) {
    std::vector<AppEntry> pool;
    for (const char* n : {"editor-a", "editor-b", "editor-c", "editor-d", "editor-e"})
        pool.push_back({n, std::string("Ed ") + n[7], "", false});
    AppPickerDialog d(nullptr, "Add an app", "Pick", pool);
    picker_type(d, QStringLiteral("editor"));
    EXPECT_EQ(d.effect->text().toStdString(), "Matches 5 apps: Ed a, Ed b, Ed c, and 2 more.");
}

TEST(AppPicker, ACatalogueReadOnAWorkerKeepsTheWaitingLineUntilItIsBack) {
    std::mutex m;
    std::condition_variable cv;
    bool release = false;
    std::atomic<bool> on_gui{true};
    auto* gui_thread = QThread::currentThread();
    CatalogSource source = [&] {
        on_gui = QThread::currentThread() == gui_thread;
        std::unique_lock lock(m);
        cv.wait(lock, [&] { return release; });
        return picker_pool();
    };
    AppPickerDialog d(nullptr, "Add an app", "Pick", std::nullopt, source);
    QTest::qWait(30);
    EXPECT_TRUE(d.loading());
    picker_type(d, QStringLiteral("steam"));
    EXPECT_EQ(d.effect->text().toStdString(), PICKER_WAITING) << "typing does not replace the waiting line";
    EXPECT_TRUE(d.add_button->isEnabled()) << "a typed pattern can be added meanwhile";
    {
        std::lock_guard lock(m);
        release = true;
    }
    cv.notify_all();
    ASSERT_TRUE(picker_wait(d));
    EXPECT_FALSE(on_gui) << "the catalogue is read off the GUI thread";
    EXPECT_EQ(d.effect->text().toStdString(), "Matches Steam (steam).");
    EXPECT_EQ(d.list->count(), 1);
}

TEST(AppPicker, AFailingCatalogueGivesAnEmptyListAndATypedPatternStillGoes) {
    EXPECT_THROW(AppPickerDialog(nullptr, "Add an app", "Pick", std::nullopt, {}), std::invalid_argument)
        << "with no entries and nothing to read them from, the list could never fill";
    AppPickerDialog d(nullptr, "Add an app", "Pick", std::nullopt,
                      []() -> std::vector<AppEntry> { throw std::runtime_error("no process list"); });
    ASSERT_TRUE(picker_wait(d));
    EXPECT_EQ(d.list->count(), 0);
    picker_type(d, QStringLiteral("Notepad.exe"));
    EXPECT_TRUE(d.add_button->isEnabled());
    d.try_accept();
    EXPECT_EQ(d.result(), QDialog::Accepted);
    EXPECT_EQ(d.chosen_pattern, "notepad");
}

TEST(AppPicker, AnAnswerForAClosedPickerIsDropped) {
    std::mutex m;
    std::condition_variable cv;
    bool release = false;
    std::atomic<bool> returned{false};
    {
        auto* d = new AppPickerDialog(nullptr, "Add an app", "Pick", std::nullopt, [&] {
            std::unique_lock lock(m);
            cv.wait(lock, [&] { return release; });
            returned = true;
            return picker_pool();
        });
        QTest::qWait(30);
        delete d;
    }
    {
        std::lock_guard lock(m);
        release = true;
    }
    cv.notify_all();
    for (int i = 0; i < 400 && !returned; ++i) QTest::qWait(5);
    QTest::qWait(30);  // the hop runs against a dialog that is gone
    EXPECT_TRUE(returned);
}

// What the picker offers as open now: the person's programs with a window,
// never a kernel thread, a helper without a window or another user's program.
TEST(AppPicker, OpenNowListsOnlyThePersonsOwnWindowedPrograms) {
    os::fake::ScopedFakePlatform os;
    auto& procs = os.fake.processes;
    procs.add(2, "kthreadd");
    procs.add(31, "kblockd");
    procs.add(40, "0:0-cgroup_pidlist_destroy");
    procs.add(500, "pipewire");
    procs.add(600, "firefox-esr");
    procs.add(601, "firefox-esr");  // a second process of the same program
    procs.add(700, "gimp");
    procs.add(800, "gedit", false);  // another user's, with a window on this display
    procs.add(os.fake.system.pid, "renamed-build");  // this program, under a file name of its own
    os::fake::FakeStackWindow front;
    front.handle = 11;
    front.pid = 600;
    os::fake::FakeStackWindow second = front;
    second.handle = 12;
    second.pid = 700;
    os::fake::FakeStackWindow theirs = front;
    theirs.handle = 13;
    theirs.pid = 800;
    os::fake::FakeStackWindow nobody = front;
    nobody.handle = 14;
    nobody.pid = std::nullopt;
    os::fake::FakeStackWindow ours = front;
    ours.handle = 15;
    ours.pid = os.fake.system.pid;
    os.fake.window_stack.set_windows({front, second, theirs, nobody, ours});

    std::vector<std::string> open;
    for (const AppEntry& e : read_app_catalog())
        if (e.running) open.push_back(e.pattern);
    EXPECT_EQ(open, (std::vector<std::string>{"firefox-esr", "gimp"}));

    // Without a readable window list nothing is offered as open, rather
    // than every process of the machine.
    os.fake.window_stack.refuse_list(true);
    for (const AppEntry& e : read_app_catalog()) EXPECT_FALSE(e.running) << e.pattern;
}

// ------------------------------------------------------------ the time limit

TEST(ThresholdDialog, TheOrderErrorAndEmptyBoxesMeaningTheDefault) {
    ThresholdDialog d("discord", std::nullopt, std::nullopt, 5, 10);
    EXPECT_EQ(d.warn_box->placeholderText(), QStringLiteral("Default (5 min)"));
    EXPECT_EQ(d.close_box->placeholderText(), QStringLiteral("Default (10 min)"));
    QTest::keyClicks(d.warn_box, QStringLiteral("30"));
    d.try_save();
    EXPECT_NE(d.result(), QDialog::Accepted);
    EXPECT_FALSE(d.error_label->isHidden());
    EXPECT_EQ(d.error_label->text().toStdString(),
              "The close has to come after the warning. Set \"Close it after\" to more than 30 min, or warn sooner.");
    d.warn_box->clear();
    EXPECT_TRUE(d.error_label->isHidden()) << "typing hides the error again";
    d.try_save();
    EXPECT_EQ(d.result(), QDialog::Accepted);
    EXPECT_EQ(d.get_values(), (std::pair<std::optional<int>, std::optional<int>>{}));
    EXPECT_EQ(d.effective_values(), (std::pair<int, int>{5, 10}));
}

TEST(ThresholdDialog, BoxesTakeThreeDigitsAndAreClampedWhenRead) {
    struct Case {
        const char* typed;
        std::optional<int> close;
    };
    const Case cases[] = {{"999", 480}, {"0", 1}, {"1234", 123}, {"45", 45}, {"", std::nullopt}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        ThresholdDialog d("steam", 20, std::nullopt, 5, 10);
        EXPECT_EQ(d.warn_box->text(), QStringLiteral("20")) << "the app's own value starts in its box";
        QTest::keyClicks(d.close_box, QString::fromLatin1(c.typed));
        EXPECT_EQ(d.get_values().second, c.close);
    }
    ThresholdDialog d("steam", std::nullopt, std::nullopt, 5, 10);
    QTest::keyClicks(d.warn_box, QStringLiteral("999"));
    EXPECT_EQ(d.get_values().first, 240);
}

// ------------------------------------------------------------ the hours

TEST(BlockHoursDialog, TheDaysChoiceBecomesDaysOrADateOrNothing) {
    auto tick = [](BlockHoursDialog& d, std::initializer_list<int> days) {
        for (int i : days) d.day_boxes[i]->setChecked(true);
    };
    {
        BlockHoursDialog d("steam", json{{"enabled", true}, {"start", "09:00"}, {"end", "17:00"}});
        EXPECT_TRUE(d.every_day->isChecked());
        const json w = d.get_window();
        EXPECT_EQ(w, (json{{"enabled", true}, {"start", "09:00"}, {"end", "17:00"}}));
    }
    {
        BlockHoursDialog d("steam");
        d.enabled_box->setChecked(true);
        d.certain_days->setChecked(true);
        tick(d, {0, 1, 2, 3, 4, 5, 6});
        EXPECT_FALSE(d.get_window().contains("days")) << "all seven days is every day";
    }
    {
        BlockHoursDialog d("steam");
        d.enabled_box->setChecked(true);
        d.certain_days->setChecked(true);
        tick(d, {0, 4});
        EXPECT_EQ(d.get_window()["days"], json::array({"monday", "friday"}));
    }
    {
        BlockHoursDialog d("steam", json{{"enabled", true}, {"days", {"monday", "Friday", "someday"}}});
        EXPECT_TRUE(d.certain_days->isChecked());
        EXPECT_TRUE(d.day_boxes[0]->isChecked());
        EXPECT_TRUE(d.day_boxes[4]->isChecked());
        d.one_date->setChecked(true);
        const json w = d.get_window();
        EXPECT_EQ(w["on"], QDate::currentDate().toString(Qt::ISODate).toStdString());
        EXPECT_FALSE(w.contains("days"));
    }
}

TEST(BlockHoursDialog, NoDayTickedCannotBeSaved) {
    BlockHoursDialog d("steam", json{{"enabled", true}});
    QPushButton* save = d.buttons->button(QDialogButtonBox::Save);
    d.certain_days->setChecked(true);
    EXPECT_FALSE(save->isEnabled());
    EXPECT_EQ(d.error_label->text().toStdString(), "Pick at least one day, or choose Every day instead.");
    EXPECT_FALSE(d.error_label->isHidden());
    d.day_boxes[2]->setChecked(true);
    EXPECT_TRUE(save->isEnabled());
    EXPECT_TRUE(d.error_label->isHidden());
    d.day_boxes[2]->setChecked(false);
    d.enabled_box->setChecked(false);
    EXPECT_TRUE(save->isEnabled()) << "switched off, the days do not matter";
    EXPECT_FALSE(d.certain_days->isEnabled());
}

TEST(BlockHoursDialog, AFinishedDateIsShownAsFinishedAndTodayIsProposed) {
    BlockHoursDialog d("steam", json{{"enabled", true}, {"start", "09:00"}, {"end", "17:00"}, {"on", "2020-09-17"}},
                       nullptr, "moderate");
    EXPECT_FALSE(d.finished_label->isHidden());
    EXPECT_TRUE(d.finished_label->text().contains(QStringLiteral("September 17")));
    EXPECT_TRUE(d.finished_label->text().contains(QStringLiteral("nothing is limited")));
    EXPECT_TRUE(d.one_date->isChecked());
    EXPECT_EQ(d.date_edit->date(), QDate::currentDate());
    EXPECT_TRUE(d.windowTitle().startsWith(QStringLiteral("Limit hours for ")));

    const QDate later = QDate::currentDate().addDays(3);
    BlockHoursDialog coming("news.example", json{{"enabled", true}, {"on", later.toString(Qt::ISODate).toStdString()}},
                            nullptr, "block", "website");
    EXPECT_TRUE(coming.finished_label->isHidden());
    EXPECT_EQ(coming.date_edit->date(), later);
    EXPECT_EQ(coming.windowTitle(), QStringLiteral("Block hours for news.example"));
}

TEST(BlockHoursDialog, StoredTimesThatDoNotReadStartAtNine) {
    BlockHoursDialog d("steam", json{{"enabled", true}, {"start", "late"}, {"end", "23:30"}});
    EXPECT_EQ(d.start_edit->time(), QTime(9, 0));
    EXPECT_EQ(d.end_edit->time(), QTime(23, 30));
    BlockHoursDialog fresh("steam");
    EXPECT_EQ(fresh.start_edit->time(), QTime(9, 0));
    EXPECT_EQ(fresh.end_edit->time(), QTime(17, 0));
    EXPECT_FALSE(fresh.enabled_box->isChecked());
}

TEST(BlockHoursDialog, SavedOvernightWindowsReadAsTheMonitorReadsThem) {
    const QDate day = QDate::currentDate().addDays(2);
    auto saved = [&](QTime start, QTime end) {
        BlockHoursDialog d("steam");
        d.enabled_box->setChecked(true);
        d.start_edit->setTime(start);
        d.end_edit->setTime(end);
        d.one_date->setChecked(true);
        d.date_edit->setDate(day);
        return d.get_window();
    };
    const QDate next = day.addDays(1);
    auto at = [](QDate d, int h, int m) { return QDateTime(d, QTime(h, m)); };

    const json night = saved(QTime(22, 0), QTime(6, 0));
    EXPECT_EQ(night, (json{{"enabled", true}, {"start", "22:00"}, {"end", "06:00"},
                           {"on", day.toString(Qt::ISODate).toStdString()}}));
    struct Case {
        QDateTime when;
        bool open;
        bool expired;
    };
    const Case night_cases[] = {
        {at(day, 21, 59), false, false}, {at(day, 22, 0), true, false},   {at(next, 5, 59), true, false},
        {at(next, 5, 0), true, false},   {at(next, 6, 0), false, true},   {at(next.addDays(1), 23, 0), false, true},
    };
    for (const Case& c : night_cases) {
        SCOPED_TRACE(c.when.toString().toStdString());
        EXPECT_EQ(block_windows::window_is_open(night, c.when), c.open);
        EXPECT_EQ(block_windows::is_expired(night, c.when), c.expired);
    }

    const json to_midnight = saved(QTime(22, 0), QTime(0, 0));
    EXPECT_TRUE(block_windows::window_is_open(to_midnight, at(day, 23, 59)));
    EXPECT_FALSE(block_windows::window_is_open(to_midnight, at(next, 0, 0)));
    EXPECT_FALSE(block_windows::window_is_open(to_midnight, at(next, 0, 30)));
    EXPECT_TRUE(block_windows::is_expired(to_midnight, at(next, 0, 30)));
}

// ------------------------------------------------------------ the schedule

TEST(ScheduleDialog, ASchedulThatCanNeverRunCannotBeSaved) {
    ScheduleDialog d;
    QPushButton* save = d.buttons->button(QDialogButtonBox::Save);
    EXPECT_EQ(d.windowTitle(), QStringLiteral("New Schedule"));
    EXPECT_FALSE(save->isEnabled());
    EXPECT_EQ(d.error_label->text().toStdString(), "Pick at least one day.");
    d.day_boxes[0]->setChecked(true);
    EXPECT_TRUE(save->isEnabled());
    d.start_edit->setTime(QTime(22, 0));
    d.end_edit->setTime(QTime(6, 0));
    EXPECT_FALSE(save->isEnabled());
    EXPECT_EQ(d.error_label->text().toStdString(),
              "The end has to come after the start; a schedule cannot run past midnight.");
    d.end_edit->setTime(QTime(22, 0));
    EXPECT_FALSE(save->isEnabled()) << "an end equal to the start is not after it";
    d.end_edit->setTime(QTime(23, 0));
    EXPECT_TRUE(save->isEnabled());
    EXPECT_TRUE(d.error_label->isHidden());
}

TEST(ScheduleDialog, EntriesAreKeptAsTypedButAShortAppRuleIsRefused) {
    const json stored{{"id", "keep-me"},
                      {"name", "  Deep work "},
                      {"enabled", false},
                      {"days", {"tuesday", "thursday"}},
                      {"start_time", "08:30"},
                      {"end_time", "12:00"},
                      {"apps_blocked", {"q", "Steam.exe"}},
                      {"websites_blocked", {"x.io"}}};
    ScheduleDialog d(stored);
    EXPECT_EQ(d.windowTitle(), QStringLiteral("Edit Schedule"));
    ASSERT_EQ(d.lists[0]->count(), 2) << "entries already stored are shown as they are";
    d.inputs[0]->setText(QStringLiteral("vs"));
    EXPECT_FALSE(d.add_entry(0));
    EXPECT_EQ(d.input_notes[0]->text().toStdString(), TOO_SHORT);
    EXPECT_FALSE(d.input_notes[0]->isHidden());
    d.inputs[0]->setText(QStringLiteral("  Discord.EXE "));
    EXPECT_TRUE(d.add_entry(0));
    EXPECT_TRUE(d.inputs[0]->text().isEmpty());
    d.inputs[3]->setText(QStringLiteral("t.co"));
    EXPECT_TRUE(d.add_entry(3)) << "only app rules have a shortest length";
    const json s = d.get_schedule();
    EXPECT_FALSE(s.contains("id"));
    EXPECT_EQ(s["name"], "Deep work");
    EXPECT_EQ(s["enabled"], false);
    EXPECT_EQ(s["days"], json::array({"tuesday", "thursday"}));
    EXPECT_EQ(s["start_time"], "08:30");
    EXPECT_EQ(s["end_time"], "12:00");
    EXPECT_EQ(s["apps_blocked"], json::array({"q", "Steam.exe", "Discord.EXE"}));
    EXPECT_EQ(s["apps_moderated"], json::array());
    EXPECT_EQ(s["websites_blocked"], json::array({"x.io"}));
    EXPECT_EQ(s["websites_moderated"], json::array({"t.co"}));
    d.name_edit->clear();
    EXPECT_EQ(d.get_schedule()["name"], "Unnamed");
}

// ------------------------------------------------------------ small dialogs

TEST(SmallRuleDialogs, WebsiteAndManualWarning) {
    AddItemDialog site;
    site.input->setText(QStringLiteral("  News.Example/World "));
    EXPECT_EQ(site.get_value(), "news.example/world");

    ManualWarningDialog none;
    EXPECT_TRUE(none.message->toPlainText().isEmpty());
    EXPECT_EQ(none.message->placeholderText(), QStringLiteral("Type your warning message here..."));
    EXPECT_EQ(none.buttons->button(QDialogButtonBox::Ok)->text(), QStringLiteral("Show Warning"));

    ManualWarningDialog aimed(QStringLiteral("steam"));
    EXPECT_EQ(aimed.message->toPlainText(),
              QStringLiteral("Hey - you're spending too much time on steam. Time to refocus."));
    aimed.type->setCurrentIndex(1);
    EXPECT_EQ(aimed.get_warning(), (std::pair<QString, QString>{aimed.message->toPlainText(), "block"}));
}
