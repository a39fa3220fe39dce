// What the nudge card asks of the monitor about a nudge's reason record: the
// rows of "why now", whether snoozing is offered, the amnesty offer and the
// names people read for applications.  The answers come from the reason rows
// (monitor/nudge_rows.h); tests install their own.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "core/json.h"

namespace orvane {

struct ReasonRow {
    std::string key;      // lower-case words
    std::string compact;  // trimmed for the card
    std::string full;     // untrimmed, for the tooltip
};

class NudgeReasoning {
public:
    virtual ~NudgeReasoning() = default;
    // At most four rows for a reason record.
    virtual std::vector<ReasonRow> rows(const json& record) = 0;
    // Whether the card offers a snooze for the record's kind.
    virtual bool allows_snooze(const std::string& kind) = 0;
    // Whether the card offers to let the target off for today.
    virtual bool offers_amnesty(const json& record, const std::string& severity) = 0;
    // The everyday name of a process, for display only; empty when unknown.
    virtual std::string friendly_app(const std::string& process) = 0;
    // The name the amnesty confirmation uses: the friendly name of the target.
    virtual std::string amnesty_label(const json& record) = 0;
};

// The raw activity key an amnesty applies to: the record's `pattern`, else
// its `app`, trimmed and lower-cased (it must equal what the monitor tracks).
std::string amnesty_target(const json& record);

// The reasoning in use: the reason rows', unless another was installed
// (null puts the reason rows' back).
NudgeReasoning& nudge_reasoning();
void install_nudge_reasoning(std::shared_ptr<NudgeReasoning> reasoning);

}  // namespace orvane
