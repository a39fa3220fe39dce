// The lists kept inside config.json, each read by its own loader after the
// configuration manager's load: the alarm clock's alarms (and what each does
// today), the triggered notifications (with the migration of their older
// style words), and the agent clients with their migration and lookups.
#include <QCoreApplication>
#include <QDateTime>

#include "agent/client_registry.h"
#include "core/config_manager.h"
#include "data/clock_engine.h"
#include "data/triggered_nudges.h"
#include "fuzz_util.h"

namespace {
QCoreApplication& app() {
    static int argc = 1;
    static char name[] = "fuzz_config_lists";
    static char* argv[] = {name, nullptr};
    static auto* a = new QCoreApplication(argc, argv);  // the alarm clock's timer wants one
    return *a;
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    auto& rig = orvane::fuzz::rig();
    (void)app();
    static const bool migrating = (orvane::triggered_nudges::install_migration(), true);
    (void)migrating;
    const std::string path = rig.put("config.json", orvane::fuzz::bytes_of(data, size));
    orvane::ConfigManager config(path);

    {
        orvane::ClockEngine clock(&config);
        const QDateTime now = QDateTime::fromSecsSinceEpoch(1'781'000'000);
        for (const auto& alarm : clock.alarms()) {
            (void)orvane::alarm_on_day(alarm, "2026-06-09", now);
            (void)clock.snooze_minutes(alarm);
        }
        clock.tick();
        clock.shutdown();
    }

    for (const auto& entry : orvane::triggered_nudges::load(config)) {
        (void)orvane::triggered_nudges::matches(entry, "firefox", "Inbox - Mail");
        (void)orvane::triggered_nudges::every_of(entry);
        (void)orvane::triggered_nudges::lock_of(entry);
        (void)orvane::triggered_nudges::show_as_of(entry);
    }
    (void)orvane::triggered_nudges::default_show_as(config);

    auto registry = orvane::agent::get_registry(config, /*migrate=*/true);
    for (const auto& client : registry->list_clients()) (void)registry->get(client.id);
    (void)registry->authenticate("Bearer not-a-token");
    (void)registry->agent_client();
    (void)registry->browser_clients();
    (void)registry->pairing_slot();
    return 0;
}
