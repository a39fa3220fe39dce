// The program's step set: the tick's steps as the assembled program runs
// them.  app/ installs it into the monitor before the thread starts, and a
// test checks that every slot the program needs is filled.
#pragma once

#include <memory>
#include <set>
#include <string>
#include <vector>

#include "monitor/block_modes.h"
#include "monitor/classifier.h"
#include "monitor/steps/block_step.h"
#include "monitor/steps/browser_prompts.h"
#include "monitor/steps/checkins.h"
#include "monitor/steps/drift.h"
#include "monitor/steps/drift_holds.h"
#include "monitor/steps/gentle_prompts.h"
#include "monitor/steps/triggered.h"

namespace orvane {

class GoalReader;
class MonitorThread;

namespace monitor_steps {

// The steps and the services they share.  The monitor keeps them alive
// through its slots; the copies here are for the parts of the program that
// use the same services (the block countdown driver and the engine's block
// countdown provider take the block controller).
struct ProgramSteps {
    std::shared_ptr<block_modes::BlockController> block_ctl;
    std::shared_ptr<LocalClassifier> classifier;
    std::shared_ptr<block_step::BlockSteps> blocks;
    std::shared_ptr<block_step::LimitedAppStep> limited;
    std::shared_ptr<drift::DriftJudge> drift;
    // The goal-work, busy-waiting and productive holds, the good-moment gate
    // and their readings.
    std::shared_ptr<drift_holds::DriftHolds> holds;
    // Self-care reminders and the calm-down suggestion (the developer
    // section's previews go through them).
    std::shared_ptr<gentle::SelfCare> self_care;
    std::shared_ptr<gentle::CalmDown> calm_down;
    // The contextual check-ins and the day-shaped prompts that raise them.
    std::shared_ptr<checkins::ContextualEmitter> checkins;
    std::shared_ptr<checkins::DayPrompts> day_prompts;
    // The browser site notice and the extension offer.
    std::shared_ptr<browser_prompts::BrowserPrompts> browser;
    // The notifications the person armed on apps, windows and sites.
    std::shared_ptr<triggered::TriggeredNudges> triggered;
    // The slots left empty once installed, as the wiring census names
    // them: "TickSteps.<name>", "DriftHooks.<name>".
    std::set<std::string> empty_slots;
};

// Fills the monitor's tick steps and the drift judgement's hooks with
// everything the program has built.  Call once, before the monitor starts.
// `goals` (kept alive by the caller for the monitor's life) feeds the goal
// words; without it no window counts as goal work.
ProgramSteps install_program_steps(MonitorThread& monitor, const GoalReader* goals = nullptr);

// The slots that may stay empty on purpose because no part of the program
// fills them (none today).  A slot added ahead of its filler goes here until
// install_program_steps fills it.
const std::set<std::string>& awaiting_slots();

}  // namespace monitor_steps
}  // namespace orvane
