#include "ai/topic_assigner.h"

#include <QString>

#include <algorithm>
#include <exception>
#include <map>
#include <set>
#include <typeinfo>

#include "ai/capture_engine.h"
#include "core/log.h"

namespace orvane::ai {

namespace {

std::string stripped(const std::string& s) { return QString::fromStdString(s).trimmed().toStdString(); }

// The first `n` characters (code points, not bytes).
std::string first_code_points(const std::string& s, int n) {
    const QList<uint> points = QString::fromStdString(s).toUcs4();
    if (points.size() <= n) return s;
    return QString::fromUcs4(reinterpret_cast<const char32_t*>(points.constData()), n).toStdString();
}

}  // namespace

json topic_summary(int asked, int applied, const std::vector<std::string>& topics, const std::string& skipped) {
    return json::object({{"asked", asked}, {"applied", applied}, {"topics", topics}, {"skipped", skipped}});
}

TopicAssigner::TopicAssigner(BrainDumpStore* store, std::shared_ptr<CaptureEngine> provider)
    : store_(store), provider_(std::move(provider)) {}

std::vector<BrainDumpItem> TopicAssigner::everything() const {
    if (!store_) return {};
    try {
        return store_->all(std::nullopt);
    } catch (const std::exception& e) {
        log::warningf("brain dump topics: store unreadable: %s", std::string(typeid(e).name()));
        return {};
    }
}

std::vector<BrainDumpItem> TopicAssigner::pending(std::optional<int> limit) const {
    std::vector<BrainDumpItem> out;
    for (BrainDumpItem& c : everything()) {
        // Archived captures are out of the way and never named.
        if (c.status != CAPTURE_OPEN && c.status != CAPTURE_DONE) continue;
        if (!stripped(c.topic).empty() || stripped(c.id).empty()) continue;
        const std::string text = stripped(c.content);
        if (text.empty() || text.rfind(TOPIC_SAMPLE_PREFIX, 0) == 0) continue;
        out.push_back(std::move(c));
    }
    std::stable_sort(out.begin(), out.end(),
                     [](const BrainDumpItem& a, const BrainDumpItem& b) { return a.created_at > b.created_at; });
    const int n = limit.value_or(TOPIC_BATCH_SIZE);
    if (n >= 0 && static_cast<std::size_t>(n) < out.size()) out.resize(static_cast<std::size_t>(n));
    return out;
}

int TopicAssigner::pending_count() const { return static_cast<int>(pending(-1).size()); }

std::vector<std::pair<std::string, int>> TopicAssigner::topic_counts() const {
    std::map<std::string, int> counts;
    for (const BrainDumpItem& c : everything())
        if (const std::string t = stripped(c.topic); !t.empty()) ++counts[t];
    std::vector<std::pair<std::string, int>> out(counts.begin(), counts.end());
    std::stable_sort(out.begin(), out.end(), [](const auto& a, const auto& b) {
        if (a.second != b.second) return a.second > b.second;
        return QString::fromStdString(a.first).toLower() < QString::fromStdString(b.first).toLower();
    });
    return out;
}

std::vector<std::string> TopicAssigner::topics_in_play() const {
    std::vector<std::string> out;
    for (auto& [name, n] : topic_counts()) out.push_back(name);
    return out;
}

json TopicAssigner::build_context(const std::vector<BrainDumpItem>& items) const {
    json list = json::array();
    for (const BrainDumpItem& c : items)
        list.push_back(
            json::object({{"id", c.id}, {"text", first_code_points(stripped(c.content), TOPIC_TEXT_LIMIT)}}));
    std::vector<std::string> topics = topics_in_play();
    if (topics.size() > static_cast<std::size_t>(TOPIC_MAX_TOPICS)) topics.resize(TOPIC_MAX_TOPICS);
    return json::object({{"items", list}, {"topics", topics}, {"app", ""}, {"window_title", ""}});
}

std::optional<json> TopicAssigner::ask(const std::vector<BrainDumpItem>& items) const {
    if (items.empty() || !provider_) return std::nullopt;
    try {
        std::optional<json> answer = provider_->assign_brain_dump_topics(build_context(items));
        if (!answer || !answer->is_object()) return std::nullopt;
        return answer;
    } catch (const std::exception& e) {
        log::warningf("brain dump topics: provider failed: %s", std::string(typeid(e).name()));
        return std::nullopt;
    }
}

std::pair<int, std::vector<std::string>> TopicAssigner::apply(const json& result,
                                                              const std::vector<BrainDumpItem>* items) {
    std::pair<int, std::vector<std::string>> out{0, {}};
    if (!store_ || !result.is_object()) return out;
    const auto it = result.find("assignments");
    if (it == result.end() || !it->is_object()) return out;
    std::set<std::string> allowed;
    if (items)
        for (const BrainDumpItem& c : *items) allowed.insert(c.id);
    for (const auto& [raw_id, raw_name] : it->items()) {
        const std::string id = stripped(raw_id);
        const std::string name = raw_name.is_string() ? stripped(raw_name.get<std::string>()) : std::string();
        if (id.empty() || name.empty()) continue;
        // Only the captures asked about: an answer cannot rename others.
        if (items && !allowed.count(id)) continue;
        if (!store_->update(id, json::object({{"topic", name}}))) continue;
        ++out.first;
        if (std::find(out.second.begin(), out.second.end(), name) == out.second.end()) out.second.push_back(name);
    }
    return out;
}

json TopicAssigner::run_once() {
    const std::vector<BrainDumpItem> items = pending();
    if (items.empty()) {
        last_result_ = topic_summary(0, 0, {}, kTopicsNothingToName);
        return last_result_;
    }
    if (!provider_) {
        last_result_ = topic_summary(0, 0, {}, kTopicsNoProvider);
        return last_result_;
    }
    const std::optional<json> answer = ask(items);
    std::pair<int, std::vector<std::string>> applied{0, {}};
    if (answer) applied = apply(*answer, &items);
    last_result_ = topic_summary(static_cast<int>(items.size()), applied.first, applied.second,
                                 answer ? std::string() : std::string(kTopicsNoAnswer));
    log::infof("brain dump topics: asked about %d, named %d, %d in play", static_cast<int>(items.size()),
               applied.first, static_cast<int>(topics_in_play().size()));
    return last_result_;
}

std::vector<BrainDumpItem> filter_by_topic(const std::vector<BrainDumpItem>& items, const std::string& topic) {
    const std::string wanted = stripped(topic);
    if (wanted.empty()) return items;
    std::vector<BrainDumpItem> out;
    for (const BrainDumpItem& c : items)
        if (stripped(c.topic) == wanted) out.push_back(c);
    return out;
}

}  // namespace orvane::ai
