// The one fake of gui/toolkit/controls/ui_ports.h: every box, picker and safety
// operation is recorded in the order asked and answered from a script;
// nothing real is shown, started, deleted or ended.  `real_boxes` shows the
// program's own boxes instead (a test that looks at a box itself), and a
// safety operation can be given a stand-in of the test's own (the real
// staging over a temporary folder, say).  A link is checked as the program
// checks it (what may not open is refused and logged the same way) and then
// only recorded: no browser or mail program is started.  A capsule is made but never shown
// (its options kept, so a test can press its button); single-shot timers
// wait for `run_timers` (or for `advance`, which runs them and the
// restartable ones on a millisecond count the test moves).  GUI thread only.
#pragma once

#include <QDialog>
#include <QObject>
#include <QPointer>
#include <QPushButton>
#include <QStringList>
#include <deque>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "gui/toolkit/controls/modals.h"
#include "gui/toolkit/controls/ui_ports.h"
#include "gui/toolkit/surfaces/capsule.h"
#include "gui/toolkit/surfaces/open_link.h"
#include "gui/toolkit/surfaces/say.h"
#include "gui/toolkit/surfaces/toast.h"
#include "safety/local_wipe.h"

namespace orvane::test {

class FakeUiPorts : public gui::controls::UiPorts {
public:
    // ----- what was asked
    std::vector<std::string> boxes;  // "alert: title | body", "confirm: title | body [ok/cancel]", "secret: title | label"
    // The picker and the safety operations that change something: "pick:
    // title in start filter", "relaunch", "wipe <root> <models>", "quit", ...
    std::vector<std::string> steps;

    // ----- the script
    bool real_boxes = false;
    std::deque<bool> confirms;                    // in order; none left: No
    std::deque<std::optional<QString>> secrets;   // in order; none left: a cancel
    QString picked;                               // the file every picker answers
    QString folder;                               // the folder every folder picker answers
    bool relaunch_ok = true;
    std::optional<std::string> set_aside_to;
    safety::local_wipe::WipeResult wiped;
    safety::local_wipe::Remaining left;
    std::pair<bool, int> hosts{true, 0};
    bool logon_off = true;
    // Stand-ins of the test's own; empty: the step is only recorded.
    std::function<std::vector<std::string>(const std::string& zip, const std::string& root, const std::string& password)>
        stage;
    std::function<std::optional<std::string>(const std::string& root)> set_aside;
    std::function<safety::local_wipe::WipeResult(const std::string&, const json&, const std::string&)> wipe_with;
    std::function<safety::local_wipe::Remaining(const std::string&, const json&, const std::string&)> left_with;
    std::function<void(const std::string&, const json&, const std::string&)> final_pass_with;
    std::function<std::pair<bool, int>()> hosts_with;

    // Each capsule asked for, with its options; `capsule_appears` false
    // answers null (one that did not appear).
    std::vector<std::pair<QString, gui::surfaces::CapsuleOptions>> capsules;
    bool capsule_appears = true;
    // Each toast asked for: (kind, text), and beside it its options (the
    // defaults for a plain `toast`), so a test can press its action.
    std::vector<std::pair<std::string, std::string>> toasts;
    std::vector<gui::surfaces::ToastOptions> toast_options;
    // Each message said, with its options; `say_shows` is the answer.
    std::vector<std::pair<QString, gui::surfaces::SayOptions>> said;
    bool say_shows = true;
    // Answers the question boxes put without waiting (the test may read the
    // box); empty: the next of `confirms`.
    std::function<bool(gui::controls::MessageDialog*)> ask_with;
    // Each dialog run, by its window title; `dialog_with` answers them (the
    // test may work the dialog first), empty: Rejected.
    std::vector<QString> dialogs;
    std::function<int(QDialog&)> dialog_with;
    // The path every save picker answers ("save: title in start filter" is
    // recorded in `steps`).
    QString saved;
    // Each sound asked for.
    std::vector<std::string> sounds;
    // The answers to the one-line, number and drop-down questions, in order;
    // none left: a cancel.  Each is recorded in `boxes` ("prompt: title |
    // body", "number: title | body", "choice: title | body [a/b/c]").
    std::deque<std::optional<QString>> prompts;
    std::deque<std::optional<int>> numbers;
    std::deque<std::optional<QString>> choices;
    // Each folder handed to the file manager (also "open folder: …" in
    // `steps`), and whether it opened; each text copied with whether it was
    // marked secret.
    std::vector<QString> opened_folders;
    bool folder_opens = true;
    std::vector<std::pair<QString, bool>> copied;
    // Each address that passed the program's check and went to the browser or
    // the mail program, as they would get it (also "open link: …" in `steps`);
    // `links_open` is whether it opened.  One the check refused is not
    // recorded: the check logs it, as in the program.
    std::vector<std::string> opened_links;
    bool links_open = true;

    // Runs every timer held, in the order set, and any they set meanwhile;
    // none whose context has gone.  How many ran.
    int run_timers() {
        int ran = 0;
        while (!timers_.empty()) {
            Timer t = std::move(timers_.front());
            timers_.pop_front();
            if (!t.context) continue;
            t.fn();
            ++ran;
        }
        return ran;
    }
    // Runs the first timer held; whether one ran.
    bool run_one() {
        while (!timers_.empty()) {
            Timer t = std::move(timers_.front());
            timers_.pop_front();
            if (!t.context) continue;
            t.fn();
            return true;
        }
        return false;
    }
    // Runs the timers held with this delay, in the order set; how many ran.
    int run_timers_of(int ms) {
        std::deque<Timer> due, rest;
        for (auto& t : timers_) (t.ms == ms ? due : rest).push_back(std::move(t));
        timers_ = std::move(rest);
        int ran = 0;
        for (auto& t : due)
            if (t.context) {
                t.fn();
                ++ran;
            }
        return ran;
    }
    // Moves the timers' count on by `ms`, running each single-shot and
    // restartable timer that runs out on the way, earliest first (equal
    // single-shots in the order set; one set or restarted meanwhile counts
    // from that moment).  None whose context has gone.
    void advance(int ms) {
        const long long end = now_ + ms;
        for (;;) {
            OneShotTimer* next = nullptr;
            for (OneShotTimer* t : one_shots_)
                if (t->due_ >= 0 && t->due_ <= end && (!next || t->due_ < next->due_)) next = t;
            auto shot = timers_.end();
            for (auto it = timers_.begin(); it != timers_.end(); ++it)
                if (it->due <= end && (shot == timers_.end() || it->due < shot->due)) shot = it;
            if (shot != timers_.end() && (!next || shot->due <= next->due_)) {
                Timer t = std::move(*shot);
                timers_.erase(shot);
                now_ = t.due;
                if (t.context) t.fn();
                continue;
            }
            if (!next) break;
            now_ = next->due_;
            next->due_ = -1;
            next->fn_();
        }
        now_ = end;
    }
    // The delays of the timers held, in the order set.
    std::vector<int> timer_delays() const {
        std::vector<int> out;
        for (const auto& t : timers_) out.push_back(t.ms);
        return out;
    }

    // Answers a box of the program's (a `MessageDialog`) as a person would:
    // presses its button labelled `text`, if it has one, after noting the
    // labels it offered in `offered`.  The box's result; 0 for another
    // dialog.
    static int press(QDialog& dialog, const QString& text, QStringList* offered = nullptr) {
        auto* box = qobject_cast<gui::controls::MessageDialog*>(&dialog);
        if (!box) return 0;
        if (offered) {
            offered->clear();
            for (QPushButton* b : box->buttons()) *offered << b->text();
        }
        for (QPushButton* b : box->buttons())
            if (b->text() == text) {
                b->click();
                break;
            }
        return dialog.result();
    }

    int count(const std::string& kind) const {
        int n = 0;
        for (const auto& s : boxes) n += s.rfind(kind, 0) == 0;
        return n;
    }
    // ----- the ports
    void alert(QWidget* parent, const QString& title, const QString& body, const QString& ok) override {
        if (real_boxes) return gui::controls::alert(parent, title, body, ok);
        boxes.push_back("alert: " + title.toStdString() + " | " + body.toStdString());
    }
    bool confirm(QWidget* parent, const QString& title, const QString& body, const QString& ok, const QString& cancel,
                 bool danger, bool cancel_default) override {
        if (real_boxes) return gui::controls::confirm(parent, title, body, ok, cancel, danger, cancel_default);
        boxes.push_back("confirm: " + title.toStdString() + " | " + body.toStdString() + " [" + ok.toStdString() + "/" +
                        cancel.toStdString() + "]");
        if (confirms.empty()) return false;
        const bool a = confirms.front();
        confirms.pop_front();
        return a;
    }
    std::optional<QString> ask_secret(QWidget* parent, const QString& title, const QString& label) override {
        if (real_boxes) return gui::controls::ask_secret(parent, title, label);
        boxes.push_back("secret: " + title.toStdString() + " | " + label.toStdString());
        if (secrets.empty()) return std::nullopt;
        auto a = secrets.front();
        secrets.pop_front();
        return a;
    }
    std::optional<QString> prompt(QWidget* parent, const QString& title, const QString& body,
                                  const QString& default_text, const QString& placeholder) override {
        if (real_boxes) return gui::controls::prompt(parent, title, body, default_text, placeholder);
        boxes.push_back("prompt: " + title.toStdString() + " | " + body.toStdString());
        return next(prompts);
    }
    std::optional<int> ask_number(QWidget*, const QString& title, const QString& body, int, int, int) override {
        boxes.push_back("number: " + title.toStdString() + " | " + body.toStdString());
        return next(numbers);
    }
    std::optional<QString> ask_choice(QWidget*, const QString& title, const QString& body,
                                      const QStringList& items) override {
        boxes.push_back("choice: " + title.toStdString() + " | " + body.toStdString() + " [" +
                        items.join(QLatin1Char('/')).toStdString() + "]");
        return next(choices);
    }
    QString open_file(QWidget*, const QString& title, const QString& start, const QString& filter) override {
        steps.push_back("pick: " + title.toStdString() + " in " + start.toStdString() + " " + filter.toStdString());
        return picked;
    }
    QString pick_folder(QWidget*, const QString& title, const QString& start) override {
        steps.push_back("folder: " + title.toStdString() + " in " + start.toStdString());
        return folder;
    }
    gui::surfaces::DesktopCapsule* capsule(const QString& text, const gui::surfaces::CapsuleOptions& options) override {
        capsules.emplace_back(text, options);
        if (!capsule_appears) return nullptr;
        made_.push_back(std::make_unique<gui::surfaces::DesktopCapsule>(
            text, options.accent, options.action_label, options.secondary_label, options.duration_ms));
        return made_.back().get();
    }
    // Recorded with the others, "every monitor: " before its text.
    gui::surfaces::DesktopCapsule* capsule_on_every_monitor(const QString& text,
                                                            const gui::surfaces::CapsuleOptions& options) override {
        return capsule(QStringLiteral("every monitor: ") + text, options);
    }
    void toast(QWidget*, const QString& kind, const QString& text) override {
        toasts.emplace_back(kind.toStdString(), text.toStdString());
        toast_options.emplace_back();
    }
    void toast_with(QWidget*, const QString& kind, const QString& text,
                    const gui::surfaces::ToastOptions& options) override {
        toasts.emplace_back(kind.toStdString(), text.toStdString());
        toast_options.push_back(options);
    }
    bool say(QWidget*, const QString& message, const gui::surfaces::SayOptions& options) override {
        said.emplace_back(message, options);
        return say_shows;
    }
    void single_shot(int ms, QObject* context, std::function<void()> fn) override {
        if (context) timers_.push_back(Timer{ms, now_ + ms, QPointer<QObject>(context), std::move(fn)});
    }
    std::unique_ptr<gui::controls::OneShot> one_shot(QObject*, std::function<void()> timeout) override {
        return std::make_unique<OneShotTimer>(this, std::move(timeout));
    }
    std::vector<std::string> stage_restore(const std::string& zip, const std::string& root,
                                           const std::string& password) override {
        return stage ? stage(zip, root, password) : std::vector<std::string>{};
    }
    bool relaunch_for_restore() override {
        steps.push_back("relaunch");
        return relaunch_ok;
    }
    std::optional<std::string> set_restore_aside(const std::string& root) override {
        return set_aside ? set_aside(root) : set_aside_to;
    }
    safety::local_wipe::WipeResult wipe(const std::string& root, const json& config_data,
                                        const std::string& models_root) override {
        steps.push_back("wipe " + root + " " + models_root);
        return wipe_with ? wipe_with(root, config_data, models_root) : wiped;
    }
    safety::local_wipe::Remaining wipe_left(const std::string& root, const json& config_data,
                                            const std::string& models_root) override {
        return left_with ? left_with(root, config_data, models_root) : left;
    }
    void request_final_wipe_pass(const std::string& root, const json& config_data,
                                 const std::string& models_root) override {
        steps.push_back("final pass asked");
        if (final_pass_with) final_pass_with(root, config_data, models_root);
    }
    // The fake runs no second pass: the way out finds none.
    std::optional<safety::local_wipe::FinalPass> take_final_wipe_pass() override { return std::nullopt; }
    bool logon_entry_off() override {
        steps.push_back("log-on off");
        return logon_off;
    }
    std::pair<bool, int> remove_hosts_entries() override {
        steps.push_back("hosts");
        return hosts_with ? hosts_with() : hosts;
    }
    void record_exit(const char* reason) override { steps.push_back(std::string("exit: ") + reason); }
    void quit() override { steps.push_back("quit"); }
    int run_dialog(QDialog& dialog) override {
        dialogs.push_back(dialog.windowTitle());
        return dialog_with ? dialog_with(dialog) : 0;
    }
    QString save_file(QWidget*, const QString& title, const QString& start, const QString& filter) override {
        steps.push_back("save: " + title.toStdString() + " in " + start.toStdString() + " " + filter.toStdString());
        return saved;
    }
    bool open_folder(const QString& folder) override {
        steps.push_back("open folder: " + folder.toStdString());
        opened_folders.push_back(folder);
        return folder_opens;
    }
    void copy_text(const QString& text, bool secret) override { copied.emplace_back(text, secret); }
    void play_sound(const std::string& name, ConfigManager*) override { sounds.push_back(name); }
    bool open_link(const std::string& url, std::string* why = nullptr) override {
        return hand_on(gui::surfaces::link_to_open(url, why), why, "the browser did not start");
    }
    bool open_message_link(const std::string& url, std::string* why = nullptr) override {
        const auto checked = gui::surfaces::message_link_to_open(url, why);
        const bool mail = checked && checked->scheme().toLower() == QLatin1String("mailto");
        return hand_on(checked, why, mail ? "the mail program did not start" : "the browser did not start");
    }
    bool open_mail_link(const std::string& url, std::string* why = nullptr) override {
        return hand_on(gui::surfaces::mail_link_to_open(url, why), why, "the mail program did not start");
    }
    QWidget* ask_without_waiting(gui::controls::MessageDialog* box, std::function<void(bool yes)> answered) override {
        if (real_boxes) return gui::controls::ask_without_waiting(box, std::move(answered));
        if (!box) return nullptr;
        QPointer<gui::controls::MessageDialog> held = box;
        boxes.push_back("ask: " + box->windowTitle().toStdString() + " | " + box->text().toStdString());
        bool yes = false;
        if (ask_with) {
            yes = ask_with(box);
        } else if (!confirms.empty()) {
            yes = confirms.front();
            confirms.pop_front();
        }
        if (held) held->deleteLater();
        if (answered) answered(yes);
        return nullptr;
    }

private:
    bool hand_on(const std::optional<QUrl>& checked, std::string* why, const char* not_started) {
        if (!checked) return false;
        const std::string address = checked->toString().toStdString();
        steps.push_back("open link: " + address);
        opened_links.push_back(address);
        if (!links_open && why) *why = not_started;
        return links_open;
    }
    template <class T>
    static std::optional<T> next(std::deque<std::optional<T>>& answers) {
        if (answers.empty()) return std::nullopt;
        auto a = std::move(answers.front());
        answers.pop_front();
        return a;
    }
    class OneShotTimer final : public gui::controls::OneShot {
    public:
        OneShotTimer(FakeUiPorts* owner, std::function<void()> fn) : owner_(owner), fn_(std::move(fn)) {
            owner_->one_shots_.push_back(this);
        }
        ~OneShotTimer() override { std::erase(owner_->one_shots_, this); }
        void start(int ms) override { due_ = owner_->now_ + ms; }
        void stop() override { due_ = -1; }
        bool active() const override { return due_ >= 0; }

    private:
        friend class FakeUiPorts;
        FakeUiPorts* owner_;
        std::function<void()> fn_;
        long long due_ = -1;
    };
    struct Timer {
        int ms;
        long long due;  // on the count `advance` moves
        QPointer<QObject> context;
        std::function<void()> fn;
    };
    std::deque<Timer> timers_;
    std::vector<std::unique_ptr<gui::surfaces::DesktopCapsule>> made_;
    long long now_ = 0;
    std::vector<OneShotTimer*> one_shots_;
};

}  // namespace orvane::test
