// The co-working lines, reminder detection, the memory tidy, the adaptive
// tuning pass and the prompt-cache check.
#include <ctime>

#include "ai/adaptive_tuning.h"
#include "ai/ai_state.h"
#include "ai/engine_fixture.h"
#include "ai/moments_fixture.h"
#include "core/log_capture.h"
#include "core/settings.h"
#include "data/cowork.h"

namespace orvane::ai {
namespace {

using test::MomentsFixture;

// ------------------------------------------------------------ co-working

CoworkSession session(const std::string& intent, double started_at, double ended_at = 0, double elapsed = 0) {
    CoworkSession s;
    s.intent = intent;
    s.duration_minutes = 50;
    s.started_at = started_at;
    s.ended_at = ended_at;
    s.elapsed_seconds = elapsed;
    return s;
}

TEST_F(MomentsFixture, CoworkLinesFallBackByTheirSeedAndPool) {
    const std::vector<std::string> intros = {
        "Alright, settling in next to you for write the report.  No rush.",
        "Picking up write the report together.  I'll be right here.",
        "Ready when you are.  We're on write the report.",
        "Pulling up the next chair for write the report.",
        "Okay, write the report it is.  I've got you.",
    };
    for (double start : {1'765'000'000.0, 1'765'000'003.5}) {
        const auto s = session("  write the report ", start);
        const std::string line = engine->cowork_intro(s, profiles.get(), missions.get());
        EXPECT_EQ(line, intros[static_cast<long long>(start) % 5]);
        EXPECT_EQ(engine->cowork_intro(s, profiles.get(), missions.get()), line);  // same start, same line
    }
    EXPECT_EQ(engine->cowork_intro(session("", 1'765'000'004), nullptr, nullptr),
              "Okay, this thing it is.  I've got you.");

    // The check-in's seed is the start plus the whole minutes gone.
    const double start = orvane::now() - 7 * 60 - 30;  // 7 minutes in
    EXPECT_EQ(engine->cowork_checkin(session("x", start)),
              AIEngine::pick_fallback(
                  {"Halfway in.  Still with you.", "Quiet check, still here.", "About halfway.  No need to answer.",
                   "Mid-block.  I'm not going anywhere.", "Still here, still on {intent}."},
                  start + 7, "x"));
    EXPECT_EQ((*provider->last("checkin"))["elapsed_minutes"], 7);
    EXPECT_EQ((*provider->last("checkin"))["remaining_minutes"], 43);

    // A block ended early closes from the short pool, by its end time.
    EXPECT_EQ(engine->cowork_outro(session("the deck", 1'765'000'000, 1'765'000'004, 600), false),
              "Closing out the deck.  That was real work.");
    EXPECT_EQ(engine->cowork_outro(session("the deck", 1'765'000'000, 0, 600), true),
              "Wrapping the deck.  Glad I was here for it.");
    EXPECT_EQ((*provider->last("outro"))["actual_minutes"], 10);

    EXPECT_EQ(AIEngine::pick_fallback({}, 3, "  plan  "), "plan");
    EXPECT_EQ(AIEngine::pick_fallback({"No slot here."}, 3, "plan"), "No slot here.");
}

TEST_F(MomentsFixture, CoworkLinesUseTheModelAndTheSuggestionHasNoFallback) {
    provider->answer("intro", "Right here for the report.");
    EXPECT_EQ(engine->cowork_intro(session("the report", 1'765'000'000), profiles.get(), missions.get()),
              "Right here for the report.");
    provider->fail("checkin");
    EXPECT_FALSE(engine->cowork_checkin(session("x", orvane::now())).empty());

    EXPECT_FALSE(engine->cowork_suggestion(nullptr, missions.get(), profiles.get(), "code", true));
    const auto s = session("the report", orvane::now() - 600);
    EXPECT_FALSE(engine->cowork_suggestion(&s, missions.get(), profiles.get(), "code", false));
    provider->answer("suggestion", "Try the outline first.");
    EXPECT_EQ(engine->cowork_suggestion(&s, missions.get(), profiles.get(), "code", true), "Try the outline first.");
    const json ctx = *provider->last("suggestion");
    EXPECT_EQ(ctx["current_app"], "code");
    EXPECT_EQ(ctx["user_requested"], true);
    EXPECT_EQ(ctx["elapsed_minutes"], 10);
}

// ------------------------------------------------------------ reminders

class ReminderTest : public MomentsFixture {
protected:
    static std::string local(double t) {
        return orvane::local_from_epoch(t).toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss")).toStdString();
    }
    json reminder(double fire_at) const {
        return json{{"is_reminder", true},           {"is_travel_aware", false}, {"content", " call mum "},
                    {"fire_at_iso", local(fire_at)}, {"appointment_at_iso", ""}, {"travel_minutes", 0},
                    {"prep_buffer_minutes", 0},      {"confidence", 0.9},        {"interpretation", " at six "}};
    }
    json travel(double appointment, int minutes, int buffer = 0) const {
        json r = reminder(appointment - 3600);
        r["is_travel_aware"] = true;
        r["appointment_at_iso"] = local(appointment);
        r["travel_minutes"] = minutes;
        r["prep_buffer_minutes"] = buffer;
        return r;
    }
    std::optional<json> detect(const json& answer) {
        provider->answer("reminder", answer);
        return engine->detect_reminder_in_text("remind me");
    }
};

TEST_F(ReminderTest, TheFiringTimeMustBeNearAndAhead) {
    const double now = orvane::now();
    auto got = detect(reminder(now - 90));
    ASSERT_TRUE(got);
    EXPECT_EQ(*got, (json{{"is_reminder", false},
                          {"error_reason", "past_time"},
                          {"content", "call mum"},
                          {"fire_at_iso", local(now - 90)},
                          {"interpretation", "at six"}}));

    got = detect(reminder(now - 30));
    ASSERT_TRUE(got);
    EXPECT_EQ((*got)["is_reminder"], true);
    EXPECT_EQ((*got)["fire_at_ts"], now - 30);
    EXPECT_EQ((*got)["appointment_at_ts"], 0.0);

    got = detect(reminder(now + 31 * 86400.0));
    ASSERT_TRUE(got);
    EXPECT_EQ((*got)["error_reason"], "too_far_future");

    json unreadable = reminder(now);
    unreadable["fire_at_iso"] = "tomorrow-ish";
    EXPECT_FALSE(detect(unreadable));
    EXPECT_FALSE(engine->detect_reminder_in_text("   "));
    EXPECT_FALSE(engine->detect_reminder_in_text("nothing scripted"));

    const json ctx = *provider->last("reminder");
    EXPECT_EQ(ctx["text"], "nothing scripted");
    EXPECT_EQ(ctx["now_iso"], "2026-12-14T20:00");
    EXPECT_EQ(ctx["tz"], "local");
}

TEST_F(ReminderTest, TravelTimeMovesTheFiringTimeBack) {
    const double now = orvane::now();
    const double appointment = now + 3600;

    auto got = detect(travel(appointment, 40));
    ASSERT_TRUE(got);
    EXPECT_EQ((*got)["prep_buffer_minutes"], 5);
    EXPECT_EQ((*got)["fire_at_ts"], appointment - 45 * 60);
    EXPECT_EQ((*got)["appointment_at_ts"], appointment);
    EXPECT_EQ((*got)["fire_at_iso"], local(appointment - 3600));  // the provider's text stays

    orvane::settings::reminder_default_prep_buffer_minutes.set(config, 10);
    got = detect(travel(appointment, 40));
    EXPECT_EQ((*got)["fire_at_ts"], appointment - 50 * 60);

    got = detect(travel(appointment, 70, 5));
    ASSERT_TRUE(got);
    EXPECT_EQ((*got)["is_reminder"], false);
    EXPECT_EQ((*got)["error_reason"], "past_time");
    EXPECT_EQ((*got)["fire_at_iso"], "2026-12-14T19:45");

    json odd = travel(appointment, 40);
    odd["appointment_at_iso"] = "when the bus comes";
    got = detect(odd);
    ASSERT_TRUE(got);
    EXPECT_EQ((*got)["is_travel_aware"], false);
    EXPECT_EQ((*got)["appointment_at_ts"], 0.0);
    EXPECT_EQ((*got)["travel_minutes"], 0);
    EXPECT_EQ((*got)["prep_buffer_minutes"], 0);
    EXPECT_EQ((*got)["fire_at_ts"], appointment - 3600);
}

TEST_F(ReminderTest, ATimeWithoutOffsetIsLocalTimeAcrossADaylightSavingChange) {
    {
        test::ScopedEnv tz("TZ", std::string("Europe/Berlin"));
        ::tzset();
        // Saturday noon; the clocks go forward in the night.
        clock.set_local(QDateTime(QDate(2026, 3, 28), QTime(12, 0)));
        json r = reminder(orvane::now());
        r["fire_at_iso"] = "2026-03-29T10:00:00";
        auto got = detect(r);
        ASSERT_TRUE(got);
        EXPECT_EQ((*got)["fire_at_ts"],
                  static_cast<double>(QDateTime(QDate(2026, 3, 29), QTime(8, 0), Qt::UTC).toSecsSinceEpoch()));
        r["fire_at_iso"] = "2026-03-29T10:00:00+00:00";
        got = detect(r);
        EXPECT_EQ((*got)["fire_at_ts"],
                  static_cast<double>(QDateTime(QDate(2026, 3, 29), QTime(10, 0), Qt::UTC).toSecsSinceEpoch()));
    }
    ::tzset();
}

// ------------------------------------------------------------ memory tidy

TEST_F(MomentsFixture, TheMemoryTidyAsksOnlyWithActiveMemories) {
    EXPECT_FALSE(engine->consolidate_memories_now(*profiles, missions.get()));
    EXPECT_TRUE(provider->calls().empty());

    const auto a = profiles->add_memory("preference", "Works best mornings");
    const auto b = profiles->add_memory("preference", "Best in the morning");
    day("Ship the beta");
    provider->answer("consolidate", json{{"merges", json::array({json{{"keep_id", a.id},
                                                                      {"drop_ids", json::array({b.id})},
                                                                      {"new_content", "Works best in the morning"}}})},
                                         {"retire", json::array()},
                                         {"refresh", json::array()},
                                         {"approve", json::array()}});
    const auto counts = engine->consolidate_memories_now(*profiles, missions.get());
    ASSERT_TRUE(counts);
    EXPECT_EQ((*counts)["merged"], 1);
    EXPECT_EQ(profiles->memory_items().size(), 1u);
    const json ctx = *provider->last("consolidate");
    EXPECT_EQ(ctx["memories"].size(), 2u);
    EXPECT_EQ(ctx["memories"][0]["id"], a.id);
    EXPECT_EQ(ctx["current_mission"], "Ship the beta");

    // An empty plan changes nothing.
    provider->answer("consolidate", json::object());
    EXPECT_FALSE(engine->consolidate_memories_now(*profiles, nullptr));
}

// ------------------------------------------------------------ adaptive tuning

json proposal(json change, const char* confidence, const char* why = "You drift after lunch at the office.") {
    change["rationale"] = why;
    change["confidence"] = confidence;
    return change;
}

class AdaptiveTest : public MomentsFixture {
protected:
    std::vector<json> applied;
    std::function<void(const json&)> apply = [this](const json& list) { applied.push_back(list); };
    json answer(json proposals) { return json{{"summary", "  A steady week.  "}, {"proposals", std::move(proposals)}}; }
};

TEST_F(AdaptiveTest, OffAsksNothingAndSuggestOnlyWritesThePendingRecord) {
    orvane::settings::adaptive_mode.set(config, " OFF ");
    EXPECT_FALSE(engine->run_adaptive_tuning_now(profiles.get(), missions.get(), apply));
    EXPECT_TRUE(provider->calls().empty());

    orvane::settings::adaptive_mode.set(config, "suggest");
    const json proposals =
        json::array({proposal({{"action", "set_setting"}, {"key", "warn_after_minutes"}, {"value", 7}}, "high")});
    provider->answer("adapt", answer(proposals));
    const auto got = engine->run_adaptive_tuning_now(profiles.get(), missions.get(), apply);
    ASSERT_TRUE(got);
    EXPECT_TRUE(applied.empty());
    EXPECT_EQ(orvane::settings::pending_adaptations.get(config),
              (json{{"generated_at", orvane::now()}, {"summary", "A steady week."}, {"proposals", proposals}}));
    EXPECT_EQ(orvane::settings::last_adaptive_run_at.get(config), orvane::now());

    // No answer: nothing is written.
    clock.advance(60);
    EXPECT_FALSE(engine->run_adaptive_tuning_now(profiles.get(), missions.get(), apply));
    EXPECT_EQ(orvane::settings::last_adaptive_run_at.get(config), orvane::now() - 60);
}

TEST_F(AdaptiveTest, AutoAppliesOnlySafeHighConfidenceFormsAndLeavesTheRestForReview) {
    orvane::settings::adaptive_mode.set(config, "auto");
    const json warn = proposal({{"action", "set_setting"}, {"key", "warn_after_minutes"}, {"value", 7}}, "HIGH");
    const json block = proposal({{"action", "add_blocked_app"}, {"value", "steam.exe"}}, "high");
    const json limit =
        proposal({{"action", "set_app_threshold"}, {"app", "chrome.exe"}, {"warn_min", 10}, {"hard_min", 20}}, "high");
    const json medium = proposal({{"action", "remove_blocked_app"}, {"value", "steam.exe"}}, "medium");
    const json clamped = proposal({{"action", "set_setting"}, {"key", "warn_after_minutes"}, {"value", 5000}}, "high");
    const json other_key =
        proposal({{"action", "set_setting"}, {"key", "privacy_mode"}, {"value", "balanced"}}, "high");
    const json odd_level = proposal({{"action", "set_setting"}, {"key", "ai_sensitivity"}, {"value", "max"}}, "high");
    const json unknown = proposal({{"action", "set_theme"}, {"value", "dark"}}, "high");
    const json extra = proposal({{"action", "add_blocked_app"}, {"value", "x.exe"}, {"_removed", true}}, "high");
    const json half =
        proposal({{"action", "set_chat_widget"}, {"key", "checkin_interval_minutes"}, {"value", 7.5}}, "high");
    const json proposals = {warn, block, limit, medium, clamped, other_key, odd_level, unknown, extra, half};
    provider->answer("adapt", answer(proposals));
    test::LogCapture log;
    const auto got = engine->run_adaptive_tuning_now(profiles.get(), missions.get(), apply);
    ASSERT_TRUE(got);
    EXPECT_EQ((*got)["proposals"], proposals);
    ASSERT_EQ(applied.size(), 1u);
    EXPECT_EQ(applied[0],
              json::array({adaptive::as_change(warn), adaptive::as_change(block), adaptive::as_change(limit)}));
    EXPECT_FALSE(applied[0][0].contains("rationale"));
    EXPECT_FALSE(applied[0][0].contains("confidence"));
    // What went through is not offered again.
    EXPECT_EQ(orvane::settings::pending_adaptations.get(config)["proposals"],
              (json{medium, clamped, other_key, odd_level, unknown, extra, half}));
    EXPECT_EQ(log.infos("Adaptive auto-applied 3 high-confidence proposals."), 1);
    EXPECT_TRUE(log.mentions("action=add_blocked_app confidence=high"));
    EXPECT_TRUE(log.mentions("action=other confidence=high"));  // the model's own action word stays out
    // The log holds names, levels and counts, never the changes or the reasons.
    EXPECT_FALSE(log.mentions("steam.exe"));
    EXPECT_FALSE(log.mentions("lunch"));
}

TEST_F(AdaptiveTest, AFailingApplyLeavesEveryProposalForReview) {
    orvane::settings::adaptive_mode.set(config, "auto");
    const json proposals = json::array({proposal({{"action", "add_blocked_app"}, {"value", "steam.exe"}}, "high")});
    provider->answer("adapt", answer(proposals));
    engine->run_adaptive_tuning_now(profiles.get(), missions.get(),
                                    [](const json&) { throw std::runtime_error("no window"); });
    EXPECT_EQ(orvane::settings::pending_adaptations.get(config)["proposals"], proposals);
}

TEST_F(AdaptiveTest, TheTuningContextShowsTheTunableSettings) {
    orvane::settings::apps_blocked.set(config, json::array({"steam.exe"}));
    provider->answer("adapt", answer(json::array()));
    engine->run_adaptive_tuning_now(profiles.get(), missions.get());
    const json current = (*provider->last("adapt"))["current_settings"];
    EXPECT_EQ(current["warn_after_minutes"], 5);
    EXPECT_EQ(current["apps_blocked"], json::array({"steam.exe"}));
    EXPECT_FALSE(current.contains("apps_thresholds"));
    EXPECT_EQ(current["chat_widget_checkin_interval_minutes"], 30);
    EXPECT_EQ((*provider->last("adapt"))["recent_missions"], json::array());
}

// ------------------------------------------------------------ prompt cache

using test::EngineFixture;

TEST_F(EngineFixture, ThePromptCacheCheckReadsTheCacheFiguresOfTwoCalls) {
    struct Case {
        json first, second;
        bool ok;
        std::string summary;
    };
    const json plain{{"input_tokens", 5400}, {"output_tokens", 1}};
    const json wrote{{"input_tokens", 12}, {"output_tokens", 1}, {"cache_creation_input_tokens", 5300}};
    const json read{{"input_tokens", 12}, {"output_tokens", 1}, {"cache_read_input_tokens", 5300}};
    for (const Case& c :
         {Case{wrote, read, true,
               "Cache hit confirmed: 5300 tokens read from cache on the second call (vs 12 normal input tokens).  "
               "Prompt caching is live."},
          Case{wrote, wrote, false,
               "Cache was written (5300 tokens) but the second call didn't read it.  This usually means the 5-minute "
               "cache TTL elapsed between calls (network hiccup?) - try again.  Caching IS configured."},
          Case{plain, plain, false, "No cache activity detected.  Prompt caching does not appear to be working."}}) {
        const std::size_t before = fake.count();
        fake.push(says("ok", c.first));
        fake.push(says("ok", c.second));
        const json r = engine->verify_prompt_cache();
        EXPECT_EQ(r["ok"], c.ok);
        EXPECT_EQ(get_str(r, "summary").rfind(c.summary, 0), 0u) << get_str(r, "summary");
        EXPECT_EQ(r["error"], nullptr);
        EXPECT_EQ(r["second"]["cache_read"], get_int(c.second, "cache_read_input_tokens"));
        EXPECT_EQ(fake.count() - before, 2u);
    }
    const json sent = body(0);
    EXPECT_EQ(sent["model"], "claude-sonnet-5-5");
    EXPECT_EQ(sent["max_tokens"], 16);
    EXPECT_EQ(sent["messages"], json::array({json{{"role", "user"}, {"content", "Reply with the single word 'ok'."}}}));
    ASSERT_EQ(sent["system"].size(), 1u);
    EXPECT_EQ(sent["system"][0]["cache_control"], (json{{"type", "ephemeral"}}));
    EXPECT_GE(get_str(sent["system"][0], "text").size(), 5000u);
    EXPECT_EQ(body(1), sent);
}

TEST_F(EngineFixture, ThePromptCacheCheckPacksFailuresIntoItsResult) {
    test::FakeMessagesServer::Reply broken;
    broken.status = 500;
    broken.body = test::FakeMessagesServer::error_body("api_error", "boom");
    fake.push(broken);
    json r = engine->verify_prompt_cache();
    EXPECT_EQ(r["ok"], false);
    EXPECT_EQ(get_str(r, "summary").rfind("API call failed: ", 0), 0u);
    EXPECT_EQ(r["first"], nullptr);
    EXPECT_FALSE(get_str(r, "error").empty());

    drop_key();
    const std::size_t before = fake.count();
    r = engine->verify_prompt_cache();
    EXPECT_EQ(r, (json{{"ok", false},
                       {"summary",
                        "No API key configured.  Add your Anthropic key in Settings, Account, Anthropic API "
                        "key."},
                       {"first", nullptr},
                       {"second", nullptr},
                       {"error", "no_api_key"}}));
    EXPECT_EQ(fake.count(), before);
}

}  // namespace
}  // namespace orvane::ai
