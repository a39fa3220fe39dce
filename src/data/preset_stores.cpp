#include "data/preset_stores.h"

#include "core/clock.h"
#include "core/prose.h"
#include "core/text.h"

namespace orvane {

MissionTemplateStore::MissionTemplateStore(std::string path, QObject* parent)
    : QObject(parent),
      PresetStore(std::move(path), "templates", "Mission templates unreadable (%s); set aside and starting empty",
                  Hooks{[this](const json& r) { emit template_added(r); }, [this](const json& r) { emit template_updated(r); },
                        [this](const std::string& id) { emit template_removed(QString::fromStdString(id)); }}) {}

MissionTemplate MissionTemplateStore::add(std::string_view name, std::string_view main_goal, std::string_view why,
                                          const std::vector<json>& tasks, std::string_view coaching_preferences,
                                          std::string_view strictness, long long suggested_focus_minutes) {
    MissionTemplate t;
    t.name = cut_chars(trim(name), PRESET_NAME_CHARS);
    t.main_goal = trim(main_goal);
    t.why = trim(why);
    t.tasks = tasks;
    t.coaching_preferences = std::string(coaching_preferences);
    t.strictness = std::string(strictness);
    t.suggested_focus_minutes = suggested_focus_minutes > 0 ? suggested_focus_minutes : 45;
    return insert(std::move(t));
}

FocusProfileStore::FocusProfileStore(std::string path, QObject* parent)
    : QObject(parent),
      PresetStore(std::move(path), "profiles", "Focus profiles unreadable (%s); set aside and starting empty",
                  Hooks{[this](const json& r) { emit profile_added(r); }, [this](const json& r) { emit profile_updated(r); },
                        [this](const std::string& id) { emit profile_removed(QString::fromStdString(id)); }}) {}

FocusProfile FocusProfileStore::add(std::string_view name, const json& fields) {
    FocusProfile p = from_mapping<FocusProfile>(fields.is_object() ? fields : json::object());
    p.name = cut_chars(trim(name), PRESET_NAME_CHARS);
    p.id = new_uuid4();
    p.created_at = orvane::now();
    return insert(std::move(p));
}

}  // namespace orvane
