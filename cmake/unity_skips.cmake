# Files kept out of their library's unity batches: each defines a file-local
# helper or constant under the same name as a neighbour's, which in one
# translation unit would either clash or, worse, quietly overload.
# scripts/unity-clashes lists what still meets in a batch.
foreach(_orvane_skip IN ITEMS
    "src/agent|browser_focus.cpp;planning_clients.cpp"
    "src/ai|chat_request.cpp;claude_requests.cpp;local/llamacpp_provider.cpp;local/model_download.cpp;rule_based_provider.cpp;situation.cpp;text_services.cpp;topic_assigner.cpp"
    "src/core|notify_client.cpp;numbers.cpp;os_share.cpp"
    "src/dictation|microphones.cpp;speech_engine.cpp"
    "src/gui/agent_settings|browser_settings.cpp;claude_card.cpp;claude_dev_checks.cpp"
    "src/gui/anywhere_lists|snippet_picker.cpp"
    "src/gui/calendar_view|calendar_view.cpp;day_panel.cpp;goals_panel.cpp;timed_blocks.cpp"
    "src/gui/capture|capture_actions.cpp;capture_road.cpp;month_grid.cpp"
    "src/gui/chat_widget|chat_cowork.cpp;chat_widget.cpp"
    "src/gui/companion|questions.cpp"
    "src/gui/goals_view|goals_view.cpp"
    "src/monitor|browser_seam.cpp;enforcer.cpp;quieting.cpp;rule_conflicts.cpp;rules.cpp"
    "src/monitor/steps|drift.cpp"
    "src/oslayer|x11/linux_claude_app.cpp"
    "src/planning|planning.cpp;planning_brief.cpp;planning_service.cpp"
    "src/sync|engine.cpp;store_wrappers.cpp;sync_engine.cpp;timer_push.cpp"
  )
  string(REPLACE "|" ";" _orvane_parts "${_orvane_skip}")
  list(POP_FRONT _orvane_parts _orvane_dir)
  list(TRANSFORM _orvane_parts PREPEND "${PROJECT_SOURCE_DIR}/${_orvane_dir}/")
  set_source_files_properties(${_orvane_parts} DIRECTORY ${PROJECT_SOURCE_DIR}/${_orvane_dir}
    PROPERTIES SKIP_UNITY_BUILD_INCLUSION ON)
endforeach()
