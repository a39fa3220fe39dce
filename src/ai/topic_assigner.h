// Naming what captures are about ("Health", "The Move"): which captures
// wait for a topic, the request that asks the engine about a batch of them
// with the names already in play, and the answer written back through the
// store.  No timers and no threads: the window decides when a run happens
// and where `ask` runs.  Log lines carry ids, counts and names, never a
// capture's words.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "core/json.h"
#include "data/brain_dump_store.h"

namespace orvane::ai {

class CaptureEngine;

inline constexpr int TOPIC_BATCH_SIZE = 40;
inline constexpr int TOPIC_MAX_TOPICS = 12;
inline constexpr int TOPIC_TEXT_LIMIT = 400;
inline constexpr char TOPIC_SAMPLE_PREFIX[] = "[sample] ";

// A run's reasons for naming nothing.
inline constexpr char kTopicsNothingToName[] = "nothing to name";
inline constexpr char kTopicsNoProvider[] = "no provider";
inline constexpr char kTopicsNoAiProvider[] = "no AI provider";
inline constexpr char kTopicsQuiet[] = "everything is quiet";
inline constexpr char kTopicsNoAnswer[] = "no answer";

// What one run did: `asked`, `applied`, `topics` (in first-use order),
// `skipped` (empty when an answer came) and, for the window's runs, `at`.
json topic_summary(int asked, int applied, const std::vector<std::string>& topics, const std::string& skipped);

class TopicAssigner {
public:
    TopicAssigner(BrainDumpStore* store, std::shared_ptr<CaptureEngine> provider);

    // The captures waiting for a topic, newest first; no limit is the batch
    // size, a negative one gives all.
    std::vector<BrainDumpItem> pending(std::optional<int> limit = std::nullopt) const;
    int pending_count() const;
    // Every non-blank topic over all captures, most used first, ties by
    // name A to Z without regard to case.
    std::vector<std::pair<std::string, int>> topic_counts() const;
    std::vector<std::string> topics_in_play() const;
    json build_context(const std::vector<BrainDumpItem>& items) const;
    // The one call that leaves the machine; writes nothing (safe on a
    // worker thread with its own copies).
    std::optional<json> ask(const std::vector<BrainDumpItem>& items) const;
    // Writes an answer back, limited to the ids of `items` when given;
    // answers how many were named and the names used.
    std::pair<int, std::vector<std::string>> apply(const json& result,
                                                   const std::vector<BrainDumpItem>* items = nullptr);
    // pending, ask and apply on the calling thread.
    json run_once();
    const json& last_result() const { return last_result_; }

private:
    std::vector<BrainDumpItem> everything() const;

    BrainDumpStore* store_;
    std::shared_ptr<CaptureEngine> provider_;
    json last_result_ = json::object();
};

// The captures whose stripped topic equals the stripped topic exactly
// (case counts); a blank topic gives them all.
std::vector<BrainDumpItem> filter_by_topic(const std::vector<BrainDumpItem>& items, const std::string& topic);

}  // namespace orvane::ai
