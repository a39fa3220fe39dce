// The reminder detection tester: a small modal window where a developer
// types a sentence and sees what the engine's reminder detection makes of
// it, a one-line verdict over the whole answer.  Each test calls the model
// on a thread of its own ("dev-reminder-test") that touches no widget and
// hands the answer back through the window's run-on-main hop; nothing is
// stored and no reminder is made.
#pragma once

#include <QDialog>
#include <QString>
#include <atomic>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "core/json.h"

class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;

namespace orvane::gui::dev_tools {

inline constexpr char kReminderTesterTitle[] = "Reminder detection tester";
inline constexpr char kReminderNoEngine[] =
    "AI engine not ready \u2014 make sure you're signed in and the cloud AI provider is active.";
inline constexpr char kReminderNoRun[] = "(no test run yet)";
inline constexpr char kReminderEmpty[] = "Empty input.";
inline constexpr char kReminderTesting[] = "Testing\u2026  (calling AI)";
inline constexpr char kReminderThread[] = "dev-reminder-test";

// (button label, text it puts in the field).
const std::vector<std::pair<QString, QString>>& reminder_quick_fills();

// The verdict line for one answer (nothing: no detection).
QString reminder_summary(const std::optional<json>& answer);
// The raw view for one answer: the whole answer as JSON indented by 2, or
// "(None)".
QString reminder_raw(const std::optional<json>& answer);

struct ReminderTesterServices {
    // The detection; called on the test's own thread.  May throw.
    std::function<std::optional<json>(const std::string& text)> detect;
    // Runs a step on the GUI thread (the main window's hop).
    std::function<void(std::function<void()>)> run_on_main;

    template <class Census>
    void describe(Census& c) const {
        c.required("detect", detect);
        c.required("run_on_main", run_on_main);
    }
};

class ReminderTester : public QDialog {
    Q_OBJECT
public:
    ReminderTester(ReminderTesterServices services, QWidget* parent = nullptr);
    ~ReminderTester() override;

    // One test of the field's text (Test and Return).
    void run_test();

    QLineEdit* input() const { return input_; }
    QLabel* summary() const { return summary_; }
    QPlainTextEdit* raw() const { return raw_; }
    QPushButton* test_button() const { return test_; }
    QPushButton* close_button() const { return close_; }
    const std::vector<QPushButton*>& quick_buttons() const { return quick_; }

    // Tests still out; waits up to ms for them (true when none is left).
    int live_tests() const { return live_->load(); }
    bool wait_for_tests(int ms) const;

private:
    void present(const std::optional<json>& answer, const std::optional<std::string>& failure);

    ReminderTesterServices s_;
    QLineEdit* input_ = nullptr;
    QLabel* summary_ = nullptr;
    QPlainTextEdit* raw_ = nullptr;
    QPushButton* test_ = nullptr;
    QPushButton* close_ = nullptr;
    std::vector<QPushButton*> quick_;
    std::shared_ptr<std::atomic<int>> live_ = std::make_shared<std::atomic<int>>(0);
};

}  // namespace orvane::gui::dev_tools
