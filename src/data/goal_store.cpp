#include "data/goal_store.h"

#include <algorithm>
#include <cmath>
#include <exception>
#include <stdexcept>
#include <unordered_map>
#include <unordered_set>
#include <utility>

#include "core/clock.h"
#include "core/json_parse.h"
#include "core/json_writer.h"
#include "core/log.h"
#include "core/prose.h"
#include "core/record.h"
#include "core/store_document.h"
#include "core/store_files.h"
#include "core/text.h"
#include "data/conflict_copy.h"
#include "data/day_records.h"

namespace orvane {

namespace {

constexpr std::string_view kGoalsUnreadable =
    "Goals file unreadable (%s); backing up to .bad and starting with no goals";
constexpr std::string_view kGoalsSaveFailed = "Goals: saving goals.json failed (%s); keeping the goals in memory";
constexpr std::string_view kGoalsNotSetAside =
    "Goals: goals.json could not be set aside; it is left as it is and changes are kept in memory only for this run";
constexpr std::string_view kGoalsReadOnly = "Goals: %s; changes are kept in memory only for this run";
constexpr std::string_view kLoopRefused = "Goal %s: the new parent would close a loop; the old parent stays";

bool valid_horizon(std::string_view h) {
    for (const char* v : VALID_HORIZONS)
        if (h == v) return true;
    return false;
}

bool completed(const Goal& g) { return g.status == GOAL_COMPLETED; }

// Sibling order: (order, created_at), store order among equals.
void sort_siblings(std::vector<std::size_t>& kids, const std::vector<Goal>& goals) {
    std::stable_sort(kids.begin(), kids.end(), [&](std::size_t a, std::size_t b) {
        if (goals[a].order != goals[b].order) return goals[a].order < goals[b].order;
        return goals[a].created_at < goals[b].created_at;
    });
}

void tidy_times(Goal& g) {
    if (!std::isfinite(g.created_at)) g.created_at = 0.0;
    if (!std::isfinite(g.updated_at)) g.updated_at = 0.0;
}

}  // namespace

std::optional<std::string> next_horizon(std::string_view horizon) {
    constexpr std::size_t n = std::size(HORIZONS);
    for (std::size_t i = 0; i + 1 < n; ++i)
        if (horizon == HORIZONS[i]) return std::string(HORIZONS[i + 1]);
    return std::nullopt;
}

// --------------------------------------------------------------- the goal

Goal::Goal() : id(new_uuid4()) {
    const double t = orvane::now();
    created_at = t;
    updated_at = t;
}

json Goal::to_json() const { return record_to_json(*this); }

Goal Goal::from_json(const json& j) {
    Goal g = from_mapping<Goal>(j);
    if (g.id.empty()) g.id = new_uuid4();
    tidy_times(g);
    return g;
}

// --------------------------------------------------------------- the tree

// The goals' links as one operation sees them, built under the lock.
// Children exclude goals on a parent loop, so the child links never cycle.
struct GoalStore::Tree {
    std::unordered_map<std::string, std::size_t> index;  // id -> first goal with it
    std::unordered_map<std::string, std::vector<std::size_t>> kids;
    std::vector<std::size_t> roots;

    const std::vector<std::size_t>& children(const std::string& id) const {
        static const std::vector<std::size_t> none;
        const auto it = kids.find(id);
        return it == kids.end() ? none : it->second;
    }
};

const GoalStore::Tree& GoalStore::tree_locked() const {
    if (tree_) return *tree_;
    auto built = std::make_shared<Tree>();
    Tree& t = *built;
    const std::size_t n = goals_.size();
    t.index.reserve(n);
    for (std::size_t i = 0; i < n; ++i) t.index.emplace(goals_[i].id, i);
    const auto parent_of = [&](std::size_t i) -> std::optional<std::size_t> {
        if (!goals_[i].parent_id) return std::nullopt;
        const auto it = t.index.find(*goals_[i].parent_id);
        if (it == t.index.end()) return std::nullopt;
        return it->second;
    };
    // Which goals sit on a loop of parent links: follow each chain once,
    // marking the goals on the current path.
    enum : char { Unseen, OnPath, Done };
    std::vector<char> state(n, Unseen);
    std::vector<bool> on_loop(n, false);
    std::vector<std::size_t> path;
    for (std::size_t start = 0; start < n; ++start) {
        if (state[start] != Unseen) continue;
        path.clear();
        std::optional<std::size_t> cur = start;
        while (cur && state[*cur] == Unseen) {
            state[*cur] = OnPath;
            path.push_back(*cur);
            cur = parent_of(*cur);
        }
        if (cur && state[*cur] == OnPath) {
            for (auto it = std::find(path.begin(), path.end(), *cur); it != path.end(); ++it) on_loop[*it] = true;
        }
        for (std::size_t i : path) state[i] = Done;
    }
    for (std::size_t i = 0; i < n; ++i) {
        const Goal& g = goals_[i];
        if (!g.parent_id) t.roots.push_back(i);
        else if (!on_loop[i]) t.kids[*g.parent_id].push_back(i);
    }
    sort_siblings(t.roots, goals_);
    for (auto& [id, list] : t.kids) sort_siblings(list, goals_);
    tree_ = std::move(built);
    return *tree_;
}

namespace {

struct Rollup {
    double score = 0.0;
    bool complete = false;
};

// Progress and completeness of one goal, walked without recursion; a goal
// met again (a repeated id) is left out of its parent's mean.
Rollup rollup(const std::vector<Goal>& goals, const auto& tree, std::size_t start) {
    struct Frame {
        std::size_t goal;
        std::size_t next = 0;
        double sum = 0.0;
        std::size_t counted = 0;
        bool all_complete = true;
    };
    std::unordered_set<std::size_t> visited{start};
    std::vector<Frame> stack{{start}};
    Rollup done;
    while (!stack.empty()) {
        Frame& f = stack.back();
        const auto& kids = tree.children(goals[f.goal].id);
        if (f.next < kids.size()) {
            const std::size_t child = kids[f.next++];
            if (visited.insert(child).second) stack.push_back({child});
            continue;
        }
        Rollup r;
        if (f.counted == 0) {
            r.complete = completed(goals[f.goal]);
            r.score = r.complete ? 1.0 : 0.0;
        } else {
            r.score = f.sum / static_cast<double>(f.counted);
            r.complete = f.all_complete;
        }
        stack.pop_back();
        if (stack.empty()) {
            done = r;
        } else {
            Frame& parent = stack.back();
            parent.sum += r.score;
            ++parent.counted;
            parent.all_complete = parent.all_complete && r.complete;
        }
    }
    return done;
}

}  // namespace

// Every goal below `id` by its raw parent links, each child's subtree before
// the goal itself, children in order; the goal itself last.  Empty for an
// unknown id.
std::vector<std::size_t> GoalStore::subtree_locked(std::string_view id) const {
    std::unordered_map<std::string, std::vector<std::size_t>> kids;
    std::optional<std::size_t> start;
    for (std::size_t i = 0; i < goals_.size(); ++i) {
        if (goals_[i].parent_id) kids[*goals_[i].parent_id].push_back(i);
        if (!start && goals_[i].id == id) start = i;
    }
    if (!start) return {};
    for (auto& [p, list] : kids) sort_siblings(list, goals_);
    std::vector<std::size_t> out;
    std::unordered_set<std::size_t> visited{*start};
    std::vector<std::pair<std::size_t, std::size_t>> stack{{*start, 0}};
    while (!stack.empty()) {
        auto& [goal, next] = stack.back();
        const auto it = kids.find(goals_[goal].id);
        if (it != kids.end() && next < it->second.size()) {
            const std::size_t child = it->second[next++];
            if (visited.insert(child).second) stack.emplace_back(child, 0);
            continue;
        }
        out.push_back(goal);
        stack.pop_back();
    }
    return out;
}

// --------------------------------------------------------------- the store

GoalStore::GoalStore(std::string path, QObject* parent)
    : QObject(parent),
      path_(std::move(path)),
      writer_(path_, [this] { return document_text(); },
              [] {
                  StoreWriter::Options o;
                  o.failure_warning = std::string(kGoalsSaveFailed);
                  o.read_only_warning = std::string(kGoalsReadOnly);
                  // Always plain text: goals are never encrypted at rest.
                  o.write = [](const std::string& p, std::string_view text) { write_file_atomic(p, text); };
                  return o;
              }()) {
    std::lock_guard lk(mu_);
    load_locked();
}

// The writer, the last member, goes first and writes what is still pending.
GoalStore::~GoalStore() = default;

void GoalStore::load_locked() {
    const StoreFile file = read_store_file(path_);
    if (file.state == FileState::Missing) return;
    const LeftOutWatch left_out;
    try {
        json data = store_document(file);
        note_unknown_members(data, {"goals", "tombstones"});
        // The tombstones first: they stay when the goals are damaged.
        if (const auto it = data.find("tombstones"); it != data.end() && !it->is_null()) {
            if (!it->is_array()) note_left_out();
            else
                for (const json& v : *it) {
                    if (!v.is_object()) {
                        note_left_out();
                        continue;
                    }
                    note_unknown_members(v, {"id", "deleted_at"});
                    GoalTombstone t{get_str(v, "id"), get_num(v, "deleted_at")};
                    if (!t.id.empty()) tombstones_.push_back(std::move(t));
                    else note_left_out();
                }
        }
        goals_ = records_of<Goal>(records_member(data, "goals", json::value_t::array), Goal::from_json);
        if (left_out.any()) writer_.keep_copy_before_next_write();
    } catch (const std::exception& e) {
        // The kind of damage, never the goals' words.
        log::warningf(kGoalsUnreadable, e.what());
        writer_.set_aside_unreadable(std::string(kGoalsNotSetAside));
        goals_.clear();
    }
}

std::string GoalStore::write_document_locked() const {
    std::string text;
    text.reserve(goals_.size() * 360 + tombstones_.size() * 80 + 64);
    JsonWriter w(text, 2);
    w.begin_object();
    w.key("goals");
    w.begin_array();
    for (const Goal& g : goals_) write_record(w, g);
    w.end_array();
    w.key("tombstones");
    w.begin_array();
    for (const GoalTombstone& t : tombstones_) {
        w.begin_object();
        w.field("id", t.id);
        w.field("deleted_at", t.deleted_at);
        w.end_object();
    }
    w.end_array();
    w.end_object();
    return text;
}

std::string GoalStore::document_text() const {
    std::lock_guard lk(mu_);
    return write_document_locked();
}

void GoalStore::save_locked() {
    tree_.reset();
    writer_.changed(SaveUrgency::Soon);
}

void GoalStore::flush() { writer_.flush(); }

void GoalStore::finish(bool saved, bool emit_changed) {
    if (saved) notify_sync_listeners();
    if (emit_changed) emit changed();
}

Goal* GoalStore::find_locked(std::string_view id) {
    for (Goal& g : goals_)
        if (g.id == id) return &g;
    return nullptr;
}

const Goal* GoalStore::find_locked(std::string_view id) const {
    for (const Goal& g : goals_)
        if (g.id == id) return &g;
    return nullptr;
}

void GoalStore::record_tombstone_locked(const std::string& id, double deleted_at) {
    tombstones_.push_back({id, deleted_at});
    if (tombstones_.size() > GOAL_MAX_TOMBSTONES)
        tombstones_.erase(tombstones_.begin(),
                          tombstones_.begin() + static_cast<std::ptrdiff_t>(tombstones_.size() - GOAL_MAX_TOMBSTONES));
}

bool GoalStore::closes_loop_locked(const std::string& id, const std::string& parent) const {
    std::unordered_set<std::string> visited;
    std::optional<std::string> cur = parent;
    while (cur && visited.insert(*cur).second) {
        if (*cur == id) return true;
        const Goal* g = find_locked(*cur);
        if (!g) return false;
        cur = g->parent_id;
    }
    return false;
}

// --------------------------------------------------------------- reading

std::optional<Goal> GoalStore::get(std::string_view id) const {
    std::lock_guard lk(mu_);
    if (const Goal* g = find_locked(id)) return *g;
    return std::nullopt;
}

std::vector<Goal> GoalStore::goals() const {
    std::lock_guard lk(mu_);
    return goals_;
}

std::vector<Goal> GoalStore::children_of(const std::optional<std::string>& parent_id) const {
    std::lock_guard lk(mu_);
    const Tree& t = tree_locked();
    std::vector<Goal> out;
    for (std::size_t i : parent_id ? t.children(*parent_id) : t.roots) out.push_back(goals_[i]);
    return out;
}

std::vector<json> GoalStore::all() const {
    std::lock_guard lk(mu_);
    std::vector<json> out;
    out.reserve(goals_.size());
    for (const Goal& g : goals_) out.push_back(g.to_json());
    return out;
}

std::vector<json> GoalStore::roots() const {
    std::vector<json> out;
    for (const Goal& g : children_of(std::nullopt)) out.push_back(g.to_json());
    return out;
}

std::vector<json> GoalStore::children(const std::string& goal_id) const {
    std::vector<json> out;
    for (const Goal& g : children_of(goal_id)) out.push_back(g.to_json());
    return out;
}

bool GoalStore::is_complete(std::string_view id) const {
    std::lock_guard lk(mu_);
    const Tree& t = tree_locked();
    const auto it = t.index.find(std::string(id));
    return it != t.index.end() && rollup(goals_, t, it->second).complete;
}

double GoalStore::progress_of(std::string_view id) const {
    std::lock_guard lk(mu_);
    const Tree& t = tree_locked();
    const auto it = t.index.find(std::string(id));
    return it == t.index.end() ? 0.0 : rollup(goals_, t, it->second).score;
}

std::string GoalStore::roadmap_digest(int max_roots) const {
    std::lock_guard lk(mu_);
    const Tree& t = tree_locked();
    std::string out;
    int listed = 0;
    for (std::size_t i : t.roots) {
        if (listed >= max_roots) break;
        const Goal& g = goals_[i];
        if (completed(g)) continue;
        ++listed;
        // A whole percentage, an exact half going to the even neighbour.
        const long long pct = std::llrint(rollup(goals_, t, i).score * 100.0);
        const std::size_t steps = t.children(g.id).size();
        if (!out.empty()) out += "; ";
        out += g.title + " [" + g.horizon + ", " + std::to_string(pct) + "%, " +
               (steps == 0 ? std::string("no steps yet") : std::to_string(steps) + " steps") + "]";
    }
    return out;
}

int GoalStore::depth(std::string_view id) const {
    std::lock_guard lk(mu_);
    const Goal* g = find_locked(id);
    if (!g) return 0;
    std::unordered_set<std::string> visited{g->id};
    int n = 0;
    while (g->parent_id) {
        const Goal* parent = find_locked(*g->parent_id);
        if (!parent || !visited.insert(parent->id).second) break;
        ++n;
        g = parent;
    }
    return n;
}

std::vector<GoalTombstone> GoalStore::tombstones() const {
    std::lock_guard lk(mu_);
    return tombstones_;
}

// --------------------------------------------------------------- changes

Goal GoalStore::add(std::string_view title, const NewGoal& more) {
    Goal g;
    g.title = cut_chars(trim(title), GOAL_TITLE_CHARS);
    g.horizon = valid_horizon(more.horizon) ? more.horizon : std::string(DEFAULT_HORIZON);
    g.parent_id = more.parent_id;
    g.notes = cut_chars(more.notes, GOAL_NOTES_CHARS);
    g.target_date = more.target_date;
    g.custom_label = cut_chars(trim(more.custom_label), GOAL_LABEL_CHARS);
    {
        std::lock_guard lk(mu_);
        const Tree& t = tree_locked();
        g.order = static_cast<long long>(g.parent_id ? t.children(*g.parent_id).size() : t.roots.size());
        goals_.push_back(g);
        save_locked();
    }
    finish(true, true);
    return g;
}

std::optional<Goal> GoalStore::update(std::string_view id, const json& fields) {
    std::optional<Goal> out;
    {
        std::lock_guard lk(mu_);
        Goal* g = find_locked(id);
        if (!g) return std::nullopt;
        const Goal before = *g;
        if (fields.is_object()) {
            FieldReader reader(fields);
            g->fields(reader);
            // The id is the goal's identity on every device.
            g->id = before.id;
            tidy_times(*g);
            if (g->parent_id != before.parent_id && g->parent_id && closes_loop_locked(g->id, *g->parent_id)) {
                log::warningf(kLoopRefused, g->id);
                g->parent_id = before.parent_id;
            }
        }
        g->updated_at = orvane::now();
        out = *g;
        save_locked();
    }
    finish(true, true);
    return out;
}

void GoalStore::set_status(std::string_view id, std::string_view status, bool cascade) {
    {
        std::lock_guard lk(mu_);
        const double now = orvane::now();
        if (cascade) {
            const std::vector<std::size_t> below = subtree_locked(id);
            if (below.empty()) return;
            for (std::size_t i : below) {
                goals_[i].status = std::string(status);
                goals_[i].updated_at = now;
            }
        } else {
            Goal* g = find_locked(id);
            if (!g) return;
            g->status = std::string(status);
            g->updated_at = now;
        }
        save_locked();
    }
    finish(true, true);
}

void GoalStore::remove(std::string_view id) {
    {
        std::lock_guard lk(mu_);
        const std::vector<std::size_t> gone = subtree_locked(id);
        const double now = orvane::now();
        std::vector<bool> drop(goals_.size(), false);
        for (std::size_t i : gone) {
            drop[i] = true;
            record_tombstone_locked(goals_[i].id, now);
        }
        std::size_t kept = 0;
        for (std::size_t i = 0; i < goals_.size(); ++i)
            if (!drop[i]) {
                if (kept != i) goals_[kept] = std::move(goals_[i]);
                ++kept;
            }
        goals_.resize(kept);
        save_locked();
    }
    finish(true, true);
}

void GoalStore::record_tombstone(std::string_view id, std::optional<double> deleted_at) {
    std::lock_guard lk(mu_);
    record_tombstone_locked(std::string(id), deleted_at ? *deleted_at : orvane::now());
    // The tombstone is part of the file: without a save of its own it
    // reached the disk only with the next change.
    save_locked();
}

// --------------------------------------------------------------- sync

bool GoalStore::sync_upsert(const json& payload) {
    const std::string id = trim(get_str(payload, "id"));
    if (id.empty()) return false;
    Goal incoming = Goal::from_json(payload);
    incoming.id = id;
    {
        std::lock_guard lk(mu_);
        Goal* local = find_locked(id);
        if (local && *local == incoming) return false;
        // Stored as sent, even when its parent link closes a loop: every
        // device then holds the same records, and the walks stop on a loop.
        if (local) *local = std::move(incoming);
        else goals_.push_back(std::move(incoming));
        std::erase_if(tombstones_, [&](const GoalTombstone& t) { return t.id == id; });
        save_locked();
    }
    finish(true, true);
    return true;
}

bool GoalStore::sync_delete(std::string_view raw_id, double deleted_at) {
    const std::string id = trim(raw_id);
    if (id.empty()) return false;
    const double at = deleted_at != 0.0 ? deleted_at : orvane::now();
    bool removed = false;
    {
        std::lock_guard lk(mu_);
        // That goal only: the other device sent a delete for each goal below.
        removed = std::erase_if(goals_, [&](const Goal& g) { return g.id == id; }) > 0;
        const bool known =
            std::any_of(tombstones_.begin(), tombstones_.end(), [&](const GoalTombstone& t) { return t.id == id; });
        if (!known) record_tombstone_locked(id, at);
        if (!removed && known) return false;
        save_locked();
    }
    finish(true, removed);
    return true;
}

bool GoalStore::stamp_updated(std::string_view id, double updated_at, std::optional<double> expected) {
    {
        std::lock_guard lk(mu_);
        Goal* g = find_locked(id);
        if (!g || (expected && g->updated_at != *expected)) return false;
        g->updated_at = updated_at;
        save_locked();
    }
    finish(true, false);
    return true;
}

std::optional<std::string> GoalStore::sync_conflict_copy(const json& payload) {
    const std::string id = trim(get_str(payload, "id"));
    if (id.empty()) return std::nullopt;
    std::string copy_id;
    {
        std::lock_guard lk(mu_);
        const Goal* local = find_locked(id);
        if (!local) return std::nullopt;
        if (!texts_differ(local->to_json(), payload, {GOAL_TEXT_FIELDS[0], GOAL_TEXT_FIELDS[1]})) return std::nullopt;
        Goal copy = *local;
        copy.id = new_uuid4();
        copy.updated_at = orvane::now();
        copy.title = cut_chars(trim(conflict_label() + " " + local->title), GOAL_TITLE_CHARS);
        copy_id = copy.id;
        goals_.push_back(std::move(copy));
        save_locked();
    }
    finish(true, true);
    return copy_id;
}

}  // namespace orvane
