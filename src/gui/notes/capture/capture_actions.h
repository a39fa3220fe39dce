// What the person can do to captures once they exist: edit, done, pin,
// archive, delete (with an undo toast and one entry on the window's undo
// stack), the edit mode's bulk bar, and a capture made into a note, today's
// mission or a reminder.  Everything runs on the GUI thread except the
// reading of a time for "Set a reminder", whose answer hops back before it
// touches a store.  No action asks for confirmation: deletes are made safe
// by undo instead.
#pragma once

#include <QObject>
#include <QPointer>
#include <QString>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "data/brain_dump_store.h"
#include "gui/notes/capture/brain_dump_tab.h"

class QDialog;
class QWidget;

namespace orvane {
class MissionStore;
class NotesStore;
class ReminderStore;
}  // namespace orvane

namespace orvane::gui::controls {
class UiPorts;
}

namespace orvane::gui::capture {

// The toasts' texts.
inline constexpr char kMissionUpdated[] = "Done - today's mission is updated.";
inline constexpr char kReminderFailed[] = "Couldn't set that reminder.";
inline constexpr char kNoAiForTime[] = "AI isn't available to read a time from that.";
inline constexpr char kNoTimeFound[] = "Couldn't find a time in that.  Try adding one like \"tomorrow 9am\".";
inline constexpr int kMissionGoalChars = 140;

// "{n} capture" with the plural s unless n is 1.
QString captures_count(std::size_t n);

struct ActionServices {
    BrainDumpStore* store = nullptr;
    NotesStore* notes = nullptr;
    MissionStore* missions = nullptr;
    ReminderStore* reminders = nullptr;
    // Where toasts and the edit dialog appear.
    QWidget* window = nullptr;
    // One entry on the window's undo stack (label, undo, redo).
    std::function<void(const QString& label, std::function<void()> undo, std::function<void()> redo)> push_undo;
    // The activity monitor's engine now, or null (no AI).
    std::function<std::shared_ptr<ai::CaptureEngine>()> engine;
    std::function<void(std::function<void()>)> run_on_main;
    // Stores a detected reminder at once and says when it fires (always
    // given: the controller refuses services without it).
    std::function<bool(const QString& content, double fire_at, const QString& source, double appointment_at,
                       long long travel_minutes, long long buffer_minutes)>
        confirm_reminder;
    // The Brain Dump tab (null while it is not built).
    std::function<BrainDumpTab*()> tab;
    // The Notes tab's list, repainted after a capture became a note (the
    // Today page repaints on the mission store's own signal).
    std::function<void()> refresh_notes;

    // The window gives all of these; a test leaves out what it does not
    // watch, and the controller then goes without it.
    template <class Census>
    void describe(Census& c) const {
        c.required("store", store);
        c.required("notes", notes);
        c.required("missions", missions);
        c.required("reminders", reminders);
        c.required("window", window);
        c.required("push_undo", push_undo);
        c.required("engine", engine);
        c.required("run_on_main", run_on_main);
        c.required("confirm_reminder", confirm_reminder);
        c.required("tab", tab);
        c.required("refresh_notes", refresh_notes);
    }
};

class CaptureActionsController : public QObject {
    Q_OBJECT
public:
    // The edit dialog and the toasts go through `ui`, which outlives the
    // controller.
    CaptureActionsController(controls::UiPorts& ui, ActionServices services, QObject* parent = nullptr);

    // The tab's hooks bound to this controller (they do nothing once it is
    // gone).  `schedule_topics` is left to the caller.
    CaptureActions hooks();

    // One capture's action by name: edit, delete, done, archive, pin,
    // promote, to_note, remind; any other name does nothing.
    void act(const std::string& id, const QString& action);
    // A bulk bar button: all, done, archive or delete.
    void bulk_act(const QString& action);
    void card_double_click(const std::string& id);
    void edit_item(const std::string& id);

    // Copies of the captures with those ids, in store order, taken before a
    // delete so that an undo puts them back exactly.
    std::vector<BrainDumpItem> snapshot(const std::vector<std::string>& ids) const;
    void show_undo(const std::vector<BrainDumpItem>& snapshot);
    // Puts back every capture of the snapshot that is not present; answers
    // how many went back.
    std::size_t undo_delete(const std::vector<BrainDumpItem>& snapshot);
    void redo_delete(const std::vector<BrainDumpItem>& snapshot);

    void to_note(const std::string& id);
    void to_mission(const std::string& id);
    void set_reminder(const std::string& id);

    ActionServices& services() { return s_; }

private:
    std::optional<BrainDumpItem> find(const std::string& id) const;
    void delete_ids(const std::vector<std::string>& ids);
    void on_reminder_answer(const std::string& id, const QString& text, const std::optional<json>& answer);

    controls::UiPorts& ui_;
    ActionServices s_;
};

}  // namespace orvane::gui::capture
