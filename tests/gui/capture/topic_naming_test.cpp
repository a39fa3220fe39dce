// Topic naming over a real store and the scripted engine: which captures
// are asked about and how, what an answer writes, and the window's timer
// (driven by hand: its interval is read and its run called directly).
#include "gui/notes/capture/topic_naming.h"

#include <gtest/gtest.h>

#include <QTimer>

#include "ai/topic_assigner.h"
#include "capture_rig.h"

namespace orvane::gui::capture {
namespace {

struct TopicRig : rig::Stores {
    std::string add(const std::string& text, const std::string& status = "open", const std::string& topic = {}) {
        clock.advance(1);
        const auto c = store.add(text);
        json f = json::object({{"status", status}});
        if (!topic.empty()) f["topic"] = topic;
        store.update(c.id, f);
        return c.id;
    }
    json last_request() const {
        const auto calls = engine->calls();
        for (auto it = calls.rbegin(); it != calls.rend(); ++it)
            if (it->op == "topics") return json::parse(it->texts.at(0));
        return json();
    }
    std::string topic_of(const std::string& id) const {
        for (const auto& c : store.all(std::nullopt))
            if (c.id == id) return c.topic;
        return "?";
    }
};

TEST(TopicAssigner, WhatIsAskedAndWritten) {
    struct Case {
        const char* name;
        std::function<void(TopicRig&, ai::TopicAssigner&)> run;
    };
    const std::vector<Case> cases = {
        {"100 waiting: the newest 40 are asked, 60 wait",
         [](TopicRig& r, ai::TopicAssigner& a) {
             std::vector<std::string> ids;
             for (int i = 0; i < 100; ++i) ids.push_back(r.add("thought " + std::to_string(i)));
             json assignments = json::object();
             for (int i = 99; i >= 60; --i) assignments[ids[i]] = "Musings";
             r.engine->answer("topics", json::object({{"assignments", assignments}}));
             const json sum = a.run_once();
             const json req = r.last_request();
             ASSERT_EQ(req["items"].size(), 40u);
             EXPECT_EQ(req["items"][0]["id"], ids[99]);
             EXPECT_EQ(req["items"][39]["id"], ids[60]);
             EXPECT_EQ(sum["asked"], 40);
             EXPECT_EQ(sum["applied"], 40);
             EXPECT_EQ(sum["topics"], json::array({"Musings"}));
             EXPECT_EQ(sum["skipped"], "");
             EXPECT_EQ(a.pending_count(), 60);
             EXPECT_EQ(a.pending().front().id, ids[59]);
         }},
        {"done is named, archived never; sample text never sent; 1000 chars travel as 400",
         [](TopicRig& r, ai::TopicAssigner& a) {
             const std::string done = r.add("finished thing", "done");
             r.add("old thing", "archived");
             r.add("  [sample] seeded thought");
             const std::string big = r.add(std::string(1000, 'y'));
             const auto ids = a.pending(-1);
             ASSERT_EQ(ids.size(), 2u);
             r.engine->empty("topics");
             const json sum = a.run_once();
             const json req = r.last_request();
             ASSERT_EQ(req["items"].size(), 2u);
             EXPECT_EQ(req["items"][0]["id"], big);
             EXPECT_EQ(req["items"][0]["text"].get<std::string>(), std::string(400, 'y'));
             EXPECT_EQ(req["items"][1]["id"], done);
             EXPECT_EQ(req["app"], "");
             EXPECT_EQ(req["window_title"], "");
             EXPECT_EQ(sum["skipped"], "no answer");
             EXPECT_EQ(sum["applied"], 0);
         }},
        {"thirteen topics: the 12 most used go, ties A to Z without regard to case",
         [](TopicRig& r, ai::TopicAssigner& a) {
             for (int t = 0; t < 10; ++t)
                 for (int k = 0; k < 3; ++k) r.add("x", "open", "Topic" + std::string(1, char('A' + t)));
             r.add("x", "open", "Banana");
             r.add("x", "open", "Banana");
             r.add("x", "open", "apple");
             r.add("x", "open", "apple");
             r.add("x", "open", "Zed");
             r.add("to be named");
             a.run_once();
             const json topics = r.last_request()["topics"];
             ASSERT_EQ(topics.size(), 12u);
             EXPECT_EQ(topics[0], "TopicA");
             EXPECT_EQ(topics[10], "apple");
             EXPECT_EQ(topics[11], "Banana");
             EXPECT_EQ(a.topic_counts().size(), 13u);
         }},
        {"an unasked id and a blank name write nothing; the blank one is asked again",
         [](TopicRig& r, ai::TopicAssigner& a) {
             const std::string outside = r.add("already named", "open", "Work");
             const std::string one = r.add("first");
             const std::string two = r.add("second");
             r.engine->answer("topics",
                              json::object({{"assignments", json::object({{one, "  Health  "}, {two, "   "},
                                                                           {outside, "Hacked"}})}}));
             const json sum = a.run_once();
             EXPECT_EQ(sum["applied"], 1);
             EXPECT_EQ(r.topic_of(one), "Health");
             EXPECT_EQ(r.topic_of(two), "");
             EXPECT_EQ(r.topic_of(outside), "Work");
             ASSERT_EQ(a.pending().size(), 1u);
             EXPECT_EQ(a.pending()[0].id, two);
         }},
        {"nothing waiting and no provider give their reasons",
         [](TopicRig& r, ai::TopicAssigner& a) {
             EXPECT_EQ(a.run_once()["skipped"], "nothing to name");
             r.add("one");
             ai::TopicAssigner bare(&r.store, nullptr);
             EXPECT_EQ(bare.run_once()["skipped"], "no provider");
             EXPECT_EQ(bare.last_result()["skipped"], "no provider");
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TopicRig r;
        ai::TopicAssigner a(&r.store, r.engine);
        c.run(r, a);
    }
}

TEST(TopicAssigner, FilterByTopic) {
    TopicRig r;
    r.add("a", "open", "Health");
    r.add("b", "open", "health");
    r.add("c");
    const auto all = r.store.all();
    EXPECT_EQ(ai::filter_by_topic(all, " Health ").size(), 1u);
    EXPECT_EQ(ai::filter_by_topic(all, "  ").size(), 3u);
}

TEST(TopicNaming, TimerAndRuns) {
    TopicRig r;
    bool quiet = false;
    int repaints = 0;
    TopicServices s;
    s.store = &r.store;
    s.engine = [&r]() -> std::shared_ptr<ai::CaptureEngine> { return r.engine; };
    s.background_ai_ok = [&quiet] { return !quiet; };
    s.run_on_main = rig::queued;
    s.refresh = [&repaints] { ++repaints; };
    TopicNaming naming(s);

    naming.setup();
    ASSERT_TRUE(naming.timer());
    EXPECT_TRUE(naming.timer()->isActive());
    EXPECT_EQ(naming.timer()->interval(), BRAIN_DUMP_TOPIC_BOOT_MS);
    naming.schedule(0);
    EXPECT_EQ(naming.timer()->interval(), BRAIN_DUMP_TOPIC_DELAY_MS);

    // Quiet: a due run is put off by ten minutes; a capture brings it back.
    const std::string id = r.add("book the vet");
    quiet = true;
    json told;
    EXPECT_FALSE(naming.run(false, [&](const json& sum) { told = sum; }));
    EXPECT_EQ(told["skipped"], "everything is quiet");
    EXPECT_EQ(naming.timer()->interval(), BRAIN_DUMP_TOPIC_QUIET_MS);
    EXPECT_EQ(r.calls("topics"), 0);
    naming.schedule(0);
    EXPECT_EQ(naming.timer()->interval(), BRAIN_DUMP_TOPIC_DELAY_MS);

    // A forced run ignores the quiet; the timer firing meanwhile does nothing.
    r.engine->hold();
    r.engine->answer("topics", json::object({{"assignments", json::object({{id, "Pets"}})}}));
    json done;
    ASSERT_TRUE(naming.run(true, [&](const json& sum) { done = sum; }));
    EXPECT_TRUE(naming.running());
    naming.timer()->stop();
    quiet = false;
    EXPECT_FALSE(naming.run());
    EXPECT_FALSE(naming.timer()->isActive());
    r.engine->release();
    ASSERT_TRUE(rig::poll_until([&] { return !naming.running(); }));
    EXPECT_EQ(r.topic_of(id), "Pets");
    EXPECT_EQ(done["asked"], 1);
    EXPECT_EQ(done["applied"], 1);
    EXPECT_GT(done.value("at", 0.0), 0.0);
    EXPECT_EQ(naming.last(), done);
    EXPECT_EQ(repaints, 1);
    EXPECT_EQ(r.calls("topics"), 1);

    // Nothing left, and no engine.
    EXPECT_FALSE(naming.run(false, [&](const json& sum) { told = sum; }));
    EXPECT_EQ(told["skipped"], "nothing to name");
    r.add("another");
    TopicServices bare = s;
    bare.engine = [] { return std::shared_ptr<ai::CaptureEngine>(); };
    TopicNaming no_ai(bare);
    EXPECT_FALSE(no_ai.run(false, [&](const json& sum) { told = sum; }));
    EXPECT_EQ(told["skipped"], "no AI provider");
}

}  // namespace
}  // namespace orvane::gui::capture
