// The files the start reads to judge the run before: the same bytes as
// run.marker, as last_exit.json and as the older ".running" marker, each
// read alone, and the verdict summarised as the start logs it.
#include "core/run_marker.h"
#include "fuzz_util.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    auto& rig = orvane::fuzz::rig();
    const auto bytes = orvane::fuzz::bytes_of(data, size);
    const std::string folder = rig.file("");
    rig.put(orvane::RUN_MARKER_FILE, bytes);
    rig.drop(orvane::LAST_EXIT_FILE);
    (void)orvane::summarize(orvane::describe_previous_run(folder));
    rig.drop(orvane::RUN_MARKER_FILE);
    rig.put(orvane::LAST_EXIT_FILE, bytes);
    (void)orvane::summarize(orvane::describe_previous_run(folder));
    rig.drop(orvane::LAST_EXIT_FILE);
    (void)orvane::summarize(orvane::describe_previous_run(folder, rig.put("orvane.running", bytes)));
    return 0;
}
