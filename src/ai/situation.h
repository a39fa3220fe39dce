// One shared picture of the person's day, built from the stores, so that
// every surface and prompt that speaks of "right now" says the same thing.
//
// build_snapshot reads the stores into one plain mapping (mission, earlier
// tasks, roadmap, reminders, brain dump, learning, stats, self-care, dnd,
// profile, memory); every section is read on its own and a store that
// fails leaves its section in the empty form.  render_prompt_block turns a
// snapshot into the companion's live-awareness text.  SituationService
// holds the stores and emits situation_changed once per burst of store
// changes (200 ms after the last by default).
//
// Every store read here locks the store and hands out a copy, so a
// snapshot may be taken on any thread; workers are given the snapshot, a
// plain value, never a store.
#pragma once

#include <QObject>
#include <QTimer>
#include <initializer_list>
#include <optional>
#include <string>

#include "core/json.h"

namespace orvane {
class ConfigManager;
class MissionStore;
class GoalReader;
class ReminderReader;
class BrainDumpReader;
class LearningStore;
class ProfileStore;
}  // namespace orvane

namespace orvane::ai {

inline constexpr const char* SITUATION_HEADER = "Right now across the app (your live awareness):";
inline constexpr const char* NO_MISSION_LINE = "No mission or tasks for today yet.";
inline constexpr int SITUATION_DEBOUNCE_MS = 200;

// The stores a snapshot reads; any may be absent.  Not owned.
struct SituationStores {
    MissionStore* missions = nullptr;
    const GoalReader* goals = nullptr;
    const ReminderReader* reminders = nullptr;
    const BrainDumpReader* brain_dump = nullptr;
    LearningStore* learning = nullptr;
    // The monitor's reader, named in full: in a file that declares
    // orvane::ai::ProfileStore first, a bare name here would mean that
    // class, and the field would have another type than the one this
    // area was built with.
    const ::orvane::ProfileStore* profiles = nullptr;
    const ConfigManager* config = nullptr;
};

// The snapshot at `at` (epoch seconds; now when nothing).  Never fails.
json build_snapshot(const SituationStores& stores, std::optional<double> at = std::nullopt);

// The live-awareness block of a snapshot, or empty text for an empty one.
std::string render_prompt_block(const json& snapshot);

// "in 1m", "2h ago", "3d ago" for a moment against `now`; empty for 0.
std::string relative_time(double t, double now);

class SituationService : public QObject {
    Q_OBJECT
public:
    // Watches the signals each store has of those that tell a change.
    explicit SituationService(SituationStores stores, int debounce_ms = SITUATION_DEBOUNCE_MS,
                              QObject* parent = nullptr);

    json snapshot(std::optional<double> at = std::nullopt) const { return build_snapshot(stores_, at); }
    std::string prompt_block(std::optional<double> at = std::nullopt) const {
        return render_prompt_block(snapshot(at));
    }

signals:
    // A burst of store changes has settled.
    void situation_changed();

private slots:
    void store_changed();

private:
    void watch(const QObject* store, std::initializer_list<const char*> signal_names);

    SituationStores stores_;
    QTimer debounce_;
};

}  // namespace orvane::ai
