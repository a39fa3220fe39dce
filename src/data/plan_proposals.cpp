#include "data/plan_proposals.h"

#include <algorithm>
#include <stdexcept>
#include <unordered_map>

#include "core/clock.h"
#include "core/log.h"
#include "core/secure_random.h"
#include "core/store_document.h"
#include "core/store_files.h"
#include "core/store_writer.h"

namespace orvane {

namespace {

constexpr const char* kProposalsNotSetAside =
    "plan proposals: plan_proposals.json could not be set aside; it is left as it is and proposals are kept in "
    "memory only for this run";

std::string text_field(const json& r, const char* key) {
    const auto it = r.find(key);
    return it != r.end() && it->is_string() ? it->get<std::string>() : std::string();
}

double number_field(const json& r, const char* key) {
    const auto it = r.find(key);
    return it != r.end() && it->is_number() ? it->get<double>() : 0.0;
}

std::string id_text(const json& v) {
    if (v.is_string()) return v.get<std::string>();
    if (v.is_number_integer()) return std::to_string(v.get<long long>());
    if (v.is_null()) return {};
    return dump(v, -1, false);
}

bool is_waiting(const json& r) { return text_field(r, "status") == plan_status::WAITING; }

std::string log_client(const std::string& id) { return id.empty() ? std::string("-") : id; }

}  // namespace

PlanProposalStore::PlanProposalStore(std::string path, std::function<double()> clock)
    : path_(std::move(path)), clock_(clock ? std::move(clock) : std::function<double()>([] { return orvane::now(); })) {
    if (!path_.empty()) {
        StoreWriter::Options o;
        o.failure_warning = "plan proposals not saved: %s";
        o.read_only_warning = "plan proposals not saved: %s";
        writer_ = std::make_unique<StoreWriter>(path_, [this] { return document_text(); }, o);
    }
    std::lock_guard lk(mu_);
    load();
}

PlanProposalStore::~PlanProposalStore() {
    // The writer's last write still reads the records.
    writer_.reset();
}

void PlanProposalStore::load() {
    if (path_.empty()) return;
    const StoreFile file = read_store_file(path_);
    if (file.state == FileState::Missing) return;
    if (file.state == FileState::Undecryptable) {
        // Kept as it is: the writer moves it aside before anything is saved.
        log::warningf("plan proposals unreadable (%s); starting empty", std::string("undecryptable"));
        return;
    }
    const LeftOutWatch unknown;  // from the parse on: a key written twice
    try {
        const json data = store_document(file);
        std::vector<json> records;
        // A proposal that is no mapping or has no id, an id that is no text
        // (kept as its text form) and an earlier proposal of a repeated id
        // are left out: the file as it was is kept aside before the first save.
        const json& list = records_member(data, "proposals", json::value_t::array);
        note_unknown_members(data, {"version", "proposals"});
        bool left_out = unknown.any();
        if (const auto v = data.find("version"); v != data.end() && *v != json(1)) left_out = true;
        {
            std::unordered_map<std::string, std::size_t> at;  // id -> its place in `records`
            for (const json& e : list) {
                const auto id = e.is_object() ? e.find("id") : e.end();
                const std::string key = id != e.end() ? id_text(*id) : std::string();
                if (key.empty()) {
                    left_out = true;
                    continue;
                }
                if (!id->is_string()) left_out = true;
                json record = e;
                record["id"] = key;
                if (const auto same = at.find(key); same != at.end()) {
                    records[same->second] = std::move(record);
                    left_out = true;
                } else {
                    at.emplace(key, records.size());
                    records.push_back(std::move(record));
                }
            }
        }
        records_ = std::move(records);
        if (left_out) writer_->keep_copy_before_next_write();
        hold_waiting_to_limit_locked(clock_());
    } catch (const std::exception& e) {
        log::warningf("plan proposals unreadable (%s); starting empty", std::string(e.what()));
        records_.clear();
        if (writer_->set_aside_unreadable(kProposalsNotSetAside).empty())
            log::warning("plan proposals: the unreadable file stays as it is");
    }
}

std::string PlanProposalStore::document_text() const {
    std::lock_guard lk(mu_);
    return dump(json{{"version", 1}, {"proposals", records_}}, 1, false);
}

void PlanProposalStore::save_locked() {
    if (writer_) writer_->changed(SaveUrgency::Soon);
}

void PlanProposalStore::flush() {
    if (writer_) writer_->flush();
}

void PlanProposalStore::prune_locked(double now) {
    bool changed = false;
    for (auto it = records_.begin(); it != records_.end();) {
        const double age = now - number_field(*it, "created_at");
        if (is_waiting(*it) && age > TTL) {
            (*it)["status"] = plan_status::EXPIRED;
            (*it)["decided_at"] = now;
            log::infof("plan proposal %s expired unanswered", text_field(*it, "id"));
            changed = true;
            ++it;
        } else if (age > KEEP) {
            it = records_.erase(it);
            changed = true;
        } else {
            ++it;
        }
    }
    if (changed) save_locked();
}

void PlanProposalStore::hold_waiting_to_limit_locked(double now) {
    std::vector<json*> waiting;
    for (json& r : records_)
        if (is_waiting(r)) waiting.push_back(&r);
    if (waiting.size() <= static_cast<std::size_t>(MAX_WAITING)) return;
    // The newest five wait on; the older ones are replaced, as a sixth
    // arriving would replace them.
    std::stable_sort(waiting.begin(), waiting.end(), [](const json* a, const json* b) {
        return number_field(*a, "created_at") > number_field(*b, "created_at");
    });
    for (std::size_t i = MAX_WAITING; i < waiting.size(); ++i) {
        (*waiting[i])["status"] = plan_status::REPLACED;
        (*waiting[i])["decided_at"] = now;
    }
    log::infof("plan proposals: %d waiting beyond the limit of %d were replaced at load",
               static_cast<long long>(waiting.size() - MAX_WAITING), static_cast<long long>(MAX_WAITING));
    save_locked();
}

std::vector<json> PlanProposalStore::sorted(std::vector<json> records) const {
    std::stable_sort(records.begin(), records.end(), [](const json& a, const json& b) {
        return number_field(a, "created_at") < number_field(b, "created_at");
    });
    return records;
}

std::optional<json> PlanProposalStore::get(std::string_view id) {
    std::lock_guard lk(mu_);
    prune_locked(clock_());
    for (const json& r : records_)
        if (text_field(r, "id") == id) return r;
    return std::nullopt;
}

std::vector<json> PlanProposalStore::waiting() {
    std::vector<json> out;
    {
        std::lock_guard lk(mu_);
        prune_locked(clock_());
        for (const json& r : records_)
            if (is_waiting(r)) out.push_back(r);
    }
    return sorted(std::move(out));
}

std::vector<json> PlanProposalStore::all() {
    std::vector<json> out;
    {
        std::lock_guard lk(mu_);
        prune_locked(clock_());
        out = records_;
    }
    return sorted(std::move(out));
}

json PlanProposalStore::add(const std::string& client_id, const std::string& client_name, const json& changes,
                            const std::string& note, const std::string& span, const std::string& summary,
                            const json& days) {
    const double now = clock_();
    json record;
    int replaced = 0;
    {
        std::lock_guard lk(mu_);
        prune_locked(now);
        for (json& r : records_)
            if (is_waiting(r) && text_field(r, "client_id") == client_id) {
                r["status"] = plan_status::REPLACED;
                r["decided_at"] = now;
                ++replaced;
            }
        for (;;) {
            json* oldest = nullptr;
            int count = 0;
            for (json& r : records_)
                if (is_waiting(r)) {
                    ++count;
                    if (!oldest || number_field(r, "created_at") < number_field(*oldest, "created_at")) oldest = &r;
                }
            if (count < MAX_WAITING || !oldest) break;
            (*oldest)["status"] = plan_status::REPLACED;
            (*oldest)["decided_at"] = now;
            ++replaced;
        }
        std::string id;
        const auto taken = [&](const std::string& candidate) {
            return std::any_of(records_.begin(), records_.end(),
                               [&](const json& r) { return text_field(r, "id") == candidate; });
        };
        do {
            id = "plan_" + secure_random_hex(8);
        } while (taken(id));
        record = json{{"id", id},
                      {"client_id", client_id},
                      {"client_name", client_name},
                      {"created_at", now},
                      {"changes", changes.is_array() ? changes : json::array()},
                      {"note", note},
                      {"span", span},
                      {"summary", summary},
                      {"days", days.is_array() ? days : json::array()},
                      {"status", plan_status::WAITING},
                      {"decided_at", 0.0},
                      {"auto", false},
                      {"problems", json::array()},
                      {"undo", json::object()}};
        records_.push_back(record);
        save_locked();
    }
    log::infof("plan proposal %s from client %s: %d change(s), %d replaced", text_field(record, "id"),
               log_client(client_id), static_cast<long long>(record["changes"].size()), static_cast<long long>(replaced));
    return record;
}

std::optional<json> PlanProposalStore::update(std::string_view id, const json& fields) {
    std::lock_guard lk(mu_);
    for (json& r : records_) {
        if (text_field(r, "id") != id) continue;
        if (fields.is_object())
            for (auto it = fields.begin(); it != fields.end(); ++it) {
                if (it.key() == "id") continue;
                r[it.key()] = it.value();
            }
        if (fields.is_object() && fields.contains("status") && text_field(fields, "status") != plan_status::WAITING)
            r["decided_at"] = clock_();
        save_locked();
        return r;
    }
    return std::nullopt;
}

}  // namespace orvane
