// The dispatcher's seams over the real stores: the task log's waiting
// list and the saved focus profiles.  The application installs them; a
// test builds them on stores in a temporary folder.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "core/json.h"
#include "data/preset_stores.h"
#include "data/task_log.h"
#include "gui/companion_chat/companion/seams.h"

namespace orvane::gui::companion {

class TaskLogOnStore final : public TaskLogSeam {
public:
    explicit TaskLogOnStore(TaskLog& log) : log_(log) {}
    std::vector<json> unfinished_earlier() override {
        const json list = log_.unfinished_earlier();
        return list.is_array() ? std::vector<json>(list.begin(), list.end()) : std::vector<json>{};
    }
    std::vector<std::string> let_go_many(const std::vector<std::string>& ids, const std::string& how) override {
        return log_.let_go_many(ids, how);
    }
    std::vector<std::string> undo_let_go(const std::vector<std::string>& ids) override {
        return log_.undo_let_go(ids);
    }

private:
    TaskLog& log_;
};

// The saved profiles; applying one is the window's own step (today's
// mission and the blocking rules), given as `apply`.
class FocusProfilesOnStore final : public FocusProfilesSeam {
public:
    FocusProfilesOnStore(FocusProfileStore& store, std::function<bool(const std::string& id)> apply)
        : store_(store), apply_(std::move(apply)) {}
    std::vector<json> all() override {
        std::vector<json> out;
        for (const FocusProfile& p : store_.all()) out.push_back(json{{"id", p.id}, {"name", p.name}});
        return out;
    }
    bool apply(const std::string& id) override { return apply_ && apply_(id); }

private:
    FocusProfileStore& store_;
    std::function<bool(const std::string&)> apply_;
};

}  // namespace orvane::gui::companion
