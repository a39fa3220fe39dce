// The developer handlers of rule and setting conflicts; nudges and enforcement.
#include "gui/developer/dev_tools/conflict_probes.h"
#include "gui/developer/dev_tools/dev_tools.h"
#include "gui/developer/dev_tools/enforcement_probes.h"
#include "gui/developer/dev_tools/handlers.h"
#include "gui/developer/dev_tools/probe_kit.h"

namespace orvane::gui::dev_tools {

void register_conflict_nudge_handlers(HandlerRegistry& r) {
    const auto plain = [&r](const char* name, void (*fn)(DevTools&)) {
        r.add(name, [fn](DevTools& dev, const json&) { fn(dev); });
    };

    plain("_dev_make_rule_conflict", &make_rule_conflict);
    plain("_dev_preview_setting_conflicts", &preview_setting_conflicts);
    plain("_dev_end_setting_conflict_preview", &end_setting_conflict_preview);
    plain("_dev_write_setting_conflict", &write_setting_conflict);
    plain("_dev_undo_setting_conflict", &undo_setting_conflict);
    plain("_dev_list_setting_conflicts", &list_setting_conflicts);

    plain("_dev_test_triggered_nudge", &test_triggered_nudge);
    plain("_dev_manual_warning", &manual_warning);
    r.add("_dev_arm_test_triggered_nudge",
          [](DevTools& dev, const json& arg) { arm_test_triggered_nudge(dev, text_arg(arg, "notification")); });
    plain("_dev_arm_pin_trigger", &arm_pin_trigger);
    plain("_dev_arm_interval_trigger", &arm_interval_trigger);
    plain("_dev_clear_triggered_nudges", &clear_triggered_nudges);
    plain("_dev_start_wind_down_test", &start_wind_down_test);
    plain("_dev_wind_down_status", &wind_down_status);
    plain("_dev_cancel_wind_down", &cancel_wind_down);
    plain("_dev_start_time_blocks_test", &start_time_blocks_test);
    plain("_dev_time_blocks_status", &time_blocks_status);
    plain("_dev_cancel_time_blocks", &cancel_time_blocks);
    plain("_dev_fire_churn_nudge", &fire_churn_nudge);
    plain("_dev_preview_admin_warning", &preview_admin_warning);
    plain("_dev_test_sticky_overlay", &test_sticky_overlay);
    plain("_dev_bump_drift", &bump_drift);
    plain("_dev_preview_enforce", &preview_enforce);
    plain("_dev_reset_enforce_reprieve", &reset_enforce_reprieve);
}

}  // namespace orvane::gui::dev_tools
