// What the nudge card asks of the monitor about a nudge's reason record: the
// rows of "why now", whether snoozing is offered, and the amnesty offer.
// The reasoning that fills them belongs to the monitor's nudge code; until
// it is installed the stand-in shows no reason rows, allows the snooze and
// offers no amnesty.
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
};

class PlainNudgeReasoning final : public NudgeReasoning {
public:
    std::vector<ReasonRow> rows(const json&) override { return {}; }
    bool allows_snooze(const std::string&) override { return true; }
    bool offers_amnesty(const json&, const std::string&) override { return false; }
};

// The reasoning in use (the stand-in until one is installed).
NudgeReasoning& nudge_reasoning();
void install_nudge_reasoning(std::shared_ptr<NudgeReasoning> reasoning);

}  // namespace orvane
