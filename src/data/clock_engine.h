// The alarm clock of this computer.  One engine owns every alarm, keeps the
// list in config.json (clock.alarms), wakes when the next alarm's minute
// comes and signals the ring; the card and the tone are the alarm card's
// business.  With no alarm on it sleeps until the list changes; with one on
// it looks at least every WAKE_CAP_SECONDS, so a clock that was set, moved
// to summer time or stood still through a suspend is read again soon.  Alarms belong to this computer and are
// never synced.  Exactly one engine exists: the application makes it at
// start-up and everything else reaches it through the application's getter
// (two engines would ring every alarm twice).  GUI thread only.
//
// A record: {id (8 hex), label, hh, mm, repeat, enabled, last_fired
// ("YYYY-MM-DD HH:MM" or ""), tone, snooze_minutes, [on "YYYY-MM-DD"],
// [snoozed_to "HH:MM", snoozed_on "YYYY-MM-DD"]}, local wall-clock time.
#pragma once

#include <QDateTime>
#include <QObject>
#include <QTimer>
#include <array>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "core/json.h"
#include "data/json_metatype.h"

namespace orvane {

class ConfigManager;

struct AlarmTone {
    const char* key;
    const char* label;
};
inline constexpr std::array<AlarmTone, 5> ALARM_TONES{
    {{"bell", "Bell"}, {"chime", "Chime"}, {"ripple", "Ripple"}, {"sunrise", "Sunrise"}, {"silent", "Silent"}}};
inline constexpr const char* DEFAULT_ALARM_TONE = "bell";
inline constexpr int DEFAULT_SNOOZE_MINUTES = 9;
inline constexpr std::array<int, 7> SNOOZE_CHOICES{1, 5, 9, 10, 15, 20, 30};

// What an alarm does on a day.
inline constexpr const char* RINGS = "rings";
inline constexpr const char* RANG = "rang";
inline constexpr const char* MISSED = "missed";
inline constexpr const char* SNOOZED = "snoozed";
inline constexpr const char* PASSED = "passed";

// "Bell" for an empty or unknown key.
std::string tone_label(std::string_view key);
// The sound service's name: "" for silent, else "alarm_" + the key
// ("alarm_bell" for an empty or unknown key).
std::string tone_sound(std::string_view key);

struct AlarmDue {
    bool due = false;
    bool by_snooze = false;
};
// Whether the alarm rings in the minute that the local `now` lies in.
AlarmDue alarm_due(const json& alarm, const QDateTime& now);

struct AlarmOnDay {
    int minute = 0;  // of the day
    std::string state;
};
// The start of the first minute, from the minute `now` lies in on, in
// which the alarm rings (alarm_due holds); nothing when it would not ring
// today, tomorrow or on its date.
std::optional<QDateTime> next_ring(const json& alarm, const QDateTime& now);

// What the alarm does on the ISO date `day`, read at the local `now`; days
// gone by only as `last_fired` records them.  Nothing when it has nothing
// to do with that day.
std::optional<AlarmOnDay> alarm_on_day(const json& alarm, std::string_view day, const QDateTime& now);

class ClockEngine : public QObject {
    Q_OBJECT
public:
    // The longest the engine sleeps while an alarm is on.
    static constexpr double WAKE_CAP_SECONDS = 15.0;

    // Loads the list (an unreadable configuration gives none) and plans
    // the first wake.
    explicit ClockEngine(ConfigManager* config, QObject* parent = nullptr);
    ~ClockEngine() override;

    // The live list; every change goes through the operations below.
    const json& alarms() const { return alarms_; }

    json add_alarm(const std::string& label, long long hh, long long mm, bool repeat = false,
                   const std::string& tone = DEFAULT_ALARM_TONE, long long snooze_minutes = 0,
                   const std::string& on = {});
    // Changes what is given, switches the alarm on and drops a pending snooze.
    std::optional<json> update_alarm(const std::string& id, const std::optional<std::string>& label = std::nullopt,
                                     std::optional<long long> hh = std::nullopt,
                                     std::optional<long long> mm = std::nullopt);
    // Puts a removed record back unchanged (an undo); false when it has no
    // id or that id is already in the list.
    bool restore_alarm(const json& record);
    void toggle_alarm(const std::string& id);
    void set_alarm_tone(const std::string& id, const std::string& tone);
    void remove_alarm(const std::string& id);
    int snooze_minutes(const json& record) const;
    // `minutes` 0: the alarm's own snooze length.
    std::optional<json> snooze_alarm(const std::string& id, long long minutes = 0);
    void dismiss_alarm(const std::string& id);
    // Stops the wakes for good.
    void shutdown();

    // One look at the current minute: what a wake runs.
    void tick();
    // Seconds of the clock until the engine looks next; nothing while it
    // sleeps until a change.
    std::optional<double> next_look() const;

signals:
    void changed();
    // A copy made after the ring updated the record.
    void alarm_fired(const orvane::json& record);

private:
    json* find(const std::string& id);
    void save();
    // Plans the next wake from the list and the clock.
    void plan();
    void wake();

    ConfigManager* config_;
    json alarms_ = json::array();
    QTimer timer_;
    bool stopped_ = false;
    std::optional<double> look_at_;  // epoch seconds of the planned look
};

}  // namespace orvane
