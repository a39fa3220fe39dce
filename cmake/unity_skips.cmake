# Files kept out of their library's unity batches: each defines a file-local
# helper or constant under the same name as a neighbour's, which in one
# translation unit would either clash or, worse, quietly overload.
# scripts/unity-clashes lists what still meets in a batch.
foreach(_orvane_skip IN ITEMS
    "src/gui/dev_probes|browser_probes.cpp;dev_dictation.cpp;dev_monitor.cpp;dev_previews.cpp;nudge_probes.cpp;pairing_probes.cpp;sync_probes.cpp"
    "src/gui/dev_tools|calendar_samples.cpp;calendar_scroll_handlers.cpp;catalogue.cpp;channel_simulations.cpp;day_goal_samples.cpp;enforcement_probes.cpp;fixtures.cpp;long_cycle_forcing.cpp;overlay_previews.cpp;task_clock_handlers.cpp;task_mode_samples.cpp;timer_push_handlers.cpp;timer_readouts.cpp"
    "src/gui/looking_back|rhythm_page.cpp;shutdown_ritual.cpp;weekly_review_dialog.cpp;wins_dialog.cpp"
    "src/gui/notifications|survey_panel.cpp"
    "src/gui/onboarding|wizard.cpp"
    "src/gui/overlay|overlay_window.cpp"
    "src/gui/presets|mission_templates_dialog.cpp;presets.cpp"
    "src/gui/rules|categories_card.cpp;dialogs.cpp;rules_editing.cpp;rules_page.cpp"
    "src/gui/settings|ai_mode_diagnostics.cpp;appearance_settings.cpp;backup_settings.cpp;companion_settings.cpp;data_safety.cpp;focus_settings.cpp;memory_profile.cpp"
    "src/gui/today|mission_hero.cpp;task_ops.cpp"
  )
  string(REPLACE "|" ";" _orvane_parts "${_orvane_skip}")
  list(POP_FRONT _orvane_parts _orvane_dir)
  list(TRANSFORM _orvane_parts PREPEND "${PROJECT_SOURCE_DIR}/${_orvane_dir}/")
  set_source_files_properties(${_orvane_parts} DIRECTORY ${PROJECT_SOURCE_DIR}/${_orvane_dir}
    PROPERTIES SKIP_UNITY_BUILD_INCLUSION ON)
endforeach()
