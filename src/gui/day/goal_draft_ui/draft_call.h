// One goal-draft model call on its own thread.  The worker is given the
// call with everything it reads (the engine by shared ownership, the
// answers by value), makes the call and nothing else, and answers once
// with its run number.  The day form's live set owns it until its thread
// has finished, so a drafter that goes meanwhile never ends a running
// thread; its answer is then simply not delivered.
#pragma once

#include <QThread>
#include <functional>

#include "core/json.h"
#include "data/json_metatype.h"

namespace orvane::gui::goal_draft_ui {

class DraftCall : public QThread {
    Q_OBJECT
public:
    DraftCall(int run, std::function<json()> call, json empty);

signals:
    // The call's result, or the empty result when it was empty or failed.
    void replied(int run, const orvane::json& result);

protected:
    void run() override;

private:
    int run_;
    std::function<json()> call_;
    json empty_;
};

}  // namespace orvane::gui::goal_draft_ui
