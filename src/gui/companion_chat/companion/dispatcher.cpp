#include "gui/companion_chat/companion/dispatcher.h"

#include <QWidget>
#include <algorithm>

#include "ai/action_log.h"
#include "ai/companion_rules.h"
#include "ai/safe_settings.h"
#include "core/caught.h"
#include "core/config_manager.h"
#include "core/log.h"
#include "core/text.h"
#include "gui/companion_chat/companion/change_text.h"

namespace orvane::gui::companion {

namespace {

namespace cr = companion_rules;

std::string action_of(const json& change) {
    const auto a = change.find("action");
    return a != change.end() && a->is_string() ? trim(a->get<std::string>()) : std::string();
}

// An action word fit for the program's log: a vocabulary word's shape, else
// a neutral stand-in (an outside word is never written).
std::string loggable(const std::string& action) {
    const bool word = !action.empty() && action.size() <= 40 &&
                      std::all_of(action.begin(), action.end(), [](char c) { return (c >= 'a' && c <= 'z') || c == '_'; });
    return word && in_vocabulary(action) ? action : std::string("an unknown action");
}

bool handler_refused(const json& change) {
    const auto d = change.find(change_keys::DONE);
    return d != change.end() && d->is_boolean() && !d->get<bool>();
}

}  // namespace

bool Dispatch::ask(const Question& q) { return dispatcher.ask(q); }

ChangeDispatcher::ChangeDispatcher(controls::UiPorts& ui, ConfigManager* config, const BrowserServices& browsers,
                                   QWidget* window)
    : config_(config),
      browsers_(browsers),
      window_(window),
      asker_(modal_asker(ui, window)),
      monitor_(std::make_shared<CompanionMonitor>()),
      goals_(std::make_shared<GoalsSeam>()),
      task_log_(std::make_shared<TaskLogSeam>()),
      profiles_(std::make_shared<FocusProfilesSeam>()),
      wins_(std::make_shared<WinsSeam>()),
      rhythm_(std::make_shared<RhythmSeam>()),
      browser_(std::make_shared<BrowserMessages>()),
      browser_asker_(modal_browser_asker(ui, window)) {
    add_rule_handlers(*this);
    add_day_handlers(*this);
}

ChangeDispatcher::~ChangeDispatcher() = default;

void ChangeDispatcher::set_monitor(std::shared_ptr<CompanionMonitor> m) {
    monitor_ = m ? std::move(m) : std::make_shared<CompanionMonitor>();
}
void ChangeDispatcher::set_goals(std::shared_ptr<GoalsSeam> s) { goals_ = s ? std::move(s) : std::make_shared<GoalsSeam>(); }
void ChangeDispatcher::set_task_log(std::shared_ptr<TaskLogSeam> s) {
    task_log_set_ = s != nullptr;
    task_log_ = s ? std::move(s) : std::make_shared<TaskLogSeam>();
}
void ChangeDispatcher::set_browser(std::shared_ptr<BrowserMessages> b) {
    browser_ = b ? std::move(b) : std::make_shared<BrowserMessages>();
}
void ChangeDispatcher::set_focus_profiles(std::shared_ptr<FocusProfilesSeam> s) {
    profiles_ = s ? std::move(s) : std::make_shared<FocusProfilesSeam>();
}
void ChangeDispatcher::set_wins(std::shared_ptr<WinsSeam> s) { wins_ = s ? std::move(s) : std::make_shared<WinsSeam>(); }
void ChangeDispatcher::set_rhythm(std::shared_ptr<RhythmSeam> s) {
    rhythm_ = s ? std::move(s) : std::make_shared<RhythmSeam>();
}

void ChangeDispatcher::set_handler(const std::string& action, Handler handler) {
    if (handler) handlers_[action] = std::move(handler);
    else handlers_.erase(action);
}

bool ChangeDispatcher::ask(const Question& q) {
    if (!asker_) return false;
    try {
        return asker_(q);
    } catch (...) {
        log_caught("change dispatcher: question");
        return false;
    }
}

bool ChangeDispatcher::last_ai_apply_ok() const {
    std::lock_guard lock(result_mu_);
    return last_ok_;
}

json ChangeDispatcher::last_ai_apply_missed() const {
    std::lock_guard lock(result_mu_);
    json out = json::array();
    for (const std::string& m : last_missed_) out.push_back(m);
    return out;
}

ApplyResult ChangeDispatcher::apply_ai_changes(const json& changes, const std::string& source) {
    if (busy_) {
        // A question of the running list is open: this one waits its turn.
        queue_.push_back({changes, source, {}});
        log::infof("Change list queued behind one waiting on the person (%d waiting)", static_cast<int>(queue_.size()));
        ApplyResult r;
        r.ok = false;
        r.queued = true;
        return r;
    }
    const ApplyResult r = run(changes, source);
    drain();
    return r;
}

void ChangeDispatcher::submit_ai_changes(const json& changes, const std::string& source,
                                         std::function<void(const ApplyResult&)> done) {
    if (busy_) {
        queue_.push_back({changes, source, std::move(done)});
        return;
    }
    const ApplyResult r = run(changes, source);
    if (done) done(r);
    drain();
}

void ChangeDispatcher::drain() {
    while (!busy_ && !queue_.empty()) {
        Waiting next = std::move(queue_.front());
        queue_.erase(queue_.begin());
        const ApplyResult r = run(next.changes, next.source);
        if (next.done) {
            try {
                next.done(r);
            } catch (...) {
                log_caught("change dispatcher: a waiting caller");
            }
        }
    }
}

void ChangeDispatcher::finish(const ApplyResult& r) {
    std::lock_guard lock(result_mu_);
    last_ok_ = r.ok;
    last_missed_ = r.missed;
}

void ChangeDispatcher::log_entry(const std::string& action, const std::string& sentence, const json& undo) {
    if (!log_ || sentence.empty()) return;
    try {
        log_->log(action, sentence, "chat", undo);
    } catch (...) {
        log_caught("change dispatcher: applied-changes log");  // the change stays applied
    }
}

void ChangeDispatcher::toast(const std::function<void(const QString&)>& slot, const QString& text, const char* kind) {
    if (!slot || text.isEmpty()) return;
    try {
        slot(text);
    } catch (...) {
        log_caught(kind);
    }
}

ApplyResult ChangeDispatcher::run(const json& changes_in, const std::string& source) {
    struct Busy {
        bool& flag;
        explicit Busy(bool& f) : flag(f) { flag = true; }
        ~Busy() { flag = false; }
    } busy(busy_);

    ApplyResult r;
    json list = incoming_changes(changes_in);
    for (const json& c : list)
        if (c.is_object()) ++r.total;
    if (!config_) {
        r.ok = false;
        r.error = kNothingApplied;
        finish(r);
        return r;
    }

    const std::set<std::size_t> superseded = cr::superseded_windows(list);
    const bool confirmed = confirmed_by_person(source);
    Dispatch run{*this, *config_, browsers_, *monitor_, source};
    std::vector<std::string> notes;
    const UndoSources undo_from{config_, missions_, task_log_.get()};

    for (std::size_t i = 0; i < list.size(); ++i) {
        json& change = list[i];
        if (!change.is_object()) continue;
        cr::normalize_change(change);
        const std::string action = action_of(change);
        run.superseded = superseded.count(i) > 0;

        bool declined = false;
        UndoPlan plan;
        run.handler_notes.clear();
        try {
            if (!confirmed && safe_settings::is_loosening(change) && !ask(loosening_question(change, config_))) {
                declined = true;
                change[change_keys::DONE] = false;
                change[change_keys::WHY] = kSaidNo;
            } else {
                plan = invert_ai_change(undo_from, change);
                if (const auto h = handlers_.find(action); h != handlers_.end()) {
                    h->second(change, run);
                } else if (in_vocabulary(action)) {
                    change[change_keys::DONE] = false;
                    change[change_keys::WHY] = kNotBuiltYet;
                }
            }
        } catch (...) {
            // The list stops here; what ran before stays applied and logged.
            log::warningf("Change %s failed (%s); the rest of the list was not applied", loggable(action),
                          caught_kind());
            r.ok = false;
            r.error = r.applied == 0
                          ? std::string(kNothingApplied)
                          : QString::fromUtf8(kPartlyApplied).arg(r.applied).arg(r.total).toStdString();
            for (std::size_t j = i; j < list.size(); ++j)
                if (list[j].is_object()) r.remaining.push_back(without_private_keys(list[j]));
            break;
        }
        ++r.applied;

        const cr::ReadBack back = cr::read_back(config_, browsers_, change);
        if (back.landing != cr::Landing::Landed || handler_refused(change)) {
            std::string sentence = back.sentence;
            if (sentence.empty()) sentence = cr::did_not_land(config_, browsers_, change);
            const char* reason = declined                         ? "declined"
                                 : handler_refused(change)        ? "refused"
                                 : back.landing == cr::Landing::Unchecked ? "not_checked"
                                                                          : "not_landed";
            log::infof("Change did not land: %s (%s)", loggable(action), reason);
            r.missed.push_back(sentence);
            log_entry(action, sentence, json::array());
            continue;
        }
        std::string sentence;
        try {
            sentence = summarize_ai_change(config_, change);
        } catch (...) {
            log_caught("change dispatcher: sentence");
            sentence.clear();
        }
        if (sentence.empty()) {
            for (const std::string& n : run.handler_notes) notes.push_back(n);
            continue;
        }
        log_entry(action, sentence, settle_undo(undo_from, change, plan));
        if (ACTING_ACTIONS().count(action) && action != "set_reminder") notes.push_back(sentence);
        for (const std::string& n : run.handler_notes) notes.push_back(n);
    }

    if (run.reconcile && monitor_->present()) {
        try {
            monitor_->sync_blocked_sites();
        } catch (...) {
            log_caught("change dispatcher: hosts reconcile");
        }
    }
    if (parts_.refresh_all_lists) {
        try {
            parts_.refresh_all_lists();
        } catch (...) {
            // Every change above is applied; a page that fails to repaint does
            // not make them fail.
            log_caught("change dispatcher: rules page refresh");
        }
    }
    toast(parts_.toast_success, confirmation_text(notes), "change dispatcher: confirmation toast");
    toast(parts_.toast_error, missed_text(r.missed), "change dispatcher: missed toast");
    if (!r.ok) toast(parts_.toast_error, QString::fromStdString(r.error), "change dispatcher: error toast");
    finish(r);
    return r;
}

}  // namespace orvane::gui::companion
