// Drives the heard-from answer: each attempt on its own "heard-from"
// thread, at most one request per run, the outcome logged and handed back
// on the GUI thread.  The rule itself is core/heard_from.h.
#pragma once

#include <QObject>
#include <atomic>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "core/heard_from.h"
#include "core/json.h"

class QThread;

namespace orvane {
class ConfigManager;
}

namespace orvane::gui::startup_appearance {

struct HeardFromServices {
    ConfigManager* config = nullptr;
    std::function<bool()> onboarded;          // asked on the GUI thread
    std::function<json()> profile;            // asked on the GUI thread
    std::function<std::string()> token;       // the saved session's token ("" for none); on the worker
    std::function<std::string()> base_url;    // the backend's base address
    // Runs a step on the GUI thread (the main window's run-on-main hop).
    std::function<void(std::function<void()>)> run_on_gui;
    // The account's heard-from route (auth::heard_from); `keep_going`
    // turns false once the runner is going.
    std::function<auth::AuthResult(const std::string& base, const std::string& token, const std::string& source,
                                   const std::string& detail, const auth::KeepGoing& keep_going)>
        send;

    template <class Census>
    void describe(Census& c) const {
        c.required("config", config);
        c.required("onboarded", onboarded);
        c.required("profile", profile);
        c.required("token", token);
        c.required("base_url", base_url);
        c.required("run_on_gui", run_on_gui);
        c.required("send", send);
    }
};

class HeardFromRunner : public QObject {
    Q_OBJECT
public:
    explicit HeardFromRunner(HeardFromServices services, QObject* parent = nullptr);
    // Stops a request under way and waits for the threads.
    ~HeardFromRunner() override;

    // One attempt after `ms` on a GUI-thread timer.
    void arm(int ms);
    // Starts one attempt now; `report` gets the outcome on the GUI thread
    // ("skipped" when a failure came first).
    void attempt(bool force = false, std::function<void(const std::string&)> report = {});

    bool attempted_this_run() const { return attempted_->load(); }

private:
    HeardFromServices s_;
    std::shared_ptr<std::atomic<bool>> attempted_ = std::make_shared<std::atomic<bool>>(false);
    std::shared_ptr<std::atomic<bool>> stopping_ = std::make_shared<std::atomic<bool>>(false);
    std::vector<QThread*> threads_;
};

}  // namespace orvane::gui::startup_appearance
