// Which connected browser a companion message goes to, the one-per-30-s
// limit, and the sentences the person sees.
#include <gtest/gtest.h>

#include "agent/browser_message.h"
#include "agent/browser_nudges.h"
#include "agent/local_client.h"
#include "core/clock.h"
#include "core/log_capture.h"
#include "fakes/test_util.h"
#include "oslayer/fake/fake_os.h"

namespace orvane::test {
namespace {

using agent::ASK_ONE;
using agent::Browser;
using agent::BrowserNudgeStore;
using agent::LocalClient;
using agent::Plan;
using agent::Sent;
using agent::ask_sentence;
using agent::connected;
using agent::plan;
using agent::refusal_sentence;
using agent::SendGaps;
using agent::send;
using agent::sent_sentence;
using agent::wants_current;
namespace plan_status = agent::plan_status;

// A browser client as the registry keeps it; `install` empty is a pairing
// slot no browser has used yet.
LocalClient browser_client(const std::string& browser, const std::string& source = {}, bool enabled = true,
                           const std::string& install = "install-0001", const std::string& custom_name = {}) {
    json extra = json::object();
    if (!install.empty()) extra["install_id"] = install;
    extra["browser"] = browser;
    if (!source.empty()) extra["source"] = source;
    if (!custom_name.empty()) extra["custom_name"] = true;
    LocalClient c = LocalClient::make("c_" + browser + source, custom_name.empty() ? "Orvane for " + browser : custom_name,
                                      "extension", {}, {}, 0, 0, enabled, extra);
    return c;
}

json routing_front(std::initializer_list<const char*> sources) {
    json rows = json::array();
    for (const char* s : sources) rows.push_back({{"source", s}, {"in_front", true}});
    return {{"chosen", nullptr}, {"rows", rows}};
}

std::vector<std::string> sources(const std::vector<Browser>& bs) {
    std::vector<std::string> out;
    for (const Browser& b : bs) out.push_back(b.source);
    return out;
}

TEST(BrowserMessage, SelfWordsMeanTheBrowserInFront) {
    for (const char* w : {"", "   ", "me", "Me", "this  one", "The Browser I am in", "whichever", "FRONT"})
        EXPECT_TRUE(wants_current(w)) << w;
    for (const char* w : {"chrome", "my chrome", "the browser", "firefox please"}) EXPECT_FALSE(wants_current(w)) << w;
}

TEST(BrowserMessage, ConnectedBrowsersSkipSlotsSwitchedOffAndTakenSources) {
    const std::vector<LocalClient> clients{
        browser_client("Chrome"),
        browser_client("Firefox", {}, true, ""),        // pairing slot
        browser_client("Edge", {}, false),              // switched off
        browser_client("Chromium", "chrome"),           // source taken by the first
        browser_client("Opera GX", {}, true, "install-0002", "Work browser"),
    };
    const auto bs = connected(clients);
    EXPECT_EQ(sources(bs), (std::vector<std::string>{"chrome", "opera_gx"}));
    ASSERT_EQ(bs.size(), 2u);
    EXPECT_EQ(bs[1].label(), "Work browser");
    EXPECT_TRUE(bs[1].has_alias("work_browser"));
    EXPECT_TRUE(bs[1].has_alias("opera_gx"));
}

TEST(BrowserMessage, PlanTable) {
    const std::vector<LocalClient> three{browser_client("Chrome"), browser_client("Firefox"),
                                         browser_client("Opera GX")};
    const std::vector<LocalClient> opera_pair{browser_client("Opera"), browser_client("Opera GX")};
    const std::vector<LocalClient> gx_only{browser_client("Opera GX")};
    struct Case {
        const char* what;
        std::string text, asked;
        std::vector<LocalClient> clients;
        json routing;
        std::string status, browser;
        std::vector<std::string> choices;
    };
    const std::vector<Case> cases{
        {"blank text", "   ", "chrome", three, json(), "no_text", "", {}},
        {"only a pairing slot", "Back to it", "", {browser_client("Chrome", {}, true, "")}, json(), "nothing", "", {}},
        {"self word, one in front", "Back to it", "me", three, routing_front({"firefox"}), "ready", "firefox", {}},
        {"empty name, one in front", "Back to it", "", three, routing_front({"chrome"}), "ready", "chrome", {}},
        {"self word, none in front", "Back to it", "me", three, routing_front({}), "ask", "",
         {"chrome", "firefox", "opera_gx"}},
        {"unreadable routing asks", "Back to it", "", three, json("garbage"), "ask", "",
         {"chrome", "firefox", "opera_gx"}},
        {"self word, two in front", "Back to it", "this one", three, routing_front({"chrome", "opera_gx"}), "ask",
         "", {"chrome", "opera_gx"}},
        {"by name, Google Chrome folds", "Back to it", "Google Chrome", three, json(), "ready", "chrome", {}},
        {"opera exact beats the prefix", "Back to it", "opera", opera_pair, json(), "ready", "opera", {}},
        {"opera by prefix", "Back to it", "opera", gx_only, json(), "ready", "opera_gx", {}},
        {"unknown name lists the connected", "Back to it", "Safari", three, json(), "not_connected", "",
         {"chrome", "firefox", "opera_gx"}},
    };
    for (const Case& c : cases) {
        const Plan p = plan(c.text, c.asked, c.clients, c.routing);
        EXPECT_EQ(p.status, c.status) << c.what;
        EXPECT_EQ(p.source(), c.browser) << c.what;
        EXPECT_EQ(sources(p.choices), c.choices) << c.what;
    }
    // The request is collapsed and cut to 40 characters; the text is the
    // queue's cleaned form.
    const Plan long_ask = plan("a  b", std::string(60, 'x'), three);
    EXPECT_EQ(long_ask.requested, std::string(40, 'x'));
    EXPECT_EQ(long_ask.text, "a b");
}

struct BrowserMessageSend : ::testing::Test {
    os::fake::ScopedFakePlatform os;
    ManualClock clock{1'765'000'000.0};
    ScopedClock scoped{clock};
    TempDir dir;
    BrowserNudgeStore queue{dir.file("browser_nudges.json")};
    std::vector<LocalClient> clients{browser_client("Chrome"), browser_client("Firefox")};
    SendGaps gaps;
};

TEST_F(BrowserMessageSend, QueuesOneNudgeThenWaitsThirtySecondsPerBrowser) {
    LogCapture logs;
    const Plan p = plan("Back to the report, you said.", "chrome", clients);
    const Sent first = send(&queue, gaps, &p);
    ASSERT_TRUE(first.ok);
    EXPECT_EQ(first.source, "chrome");
    EXPECT_EQ(queue.pending_count("chrome"), 1u);
    EXPECT_EQ(sent_sentence(first),
              "That is on its way to Chrome. It appears the next time Chrome asks me, usually inside a minute.");
    EXPECT_EQ(logs.infos("companion queued a browser nudge: " + first.nudge_id + " (source=chrome, holding=nothing)"), 1);
    EXPECT_FALSE(logs.mentions("Back to the report"));

    clock.advance(29);
    const Sent soon = send(&queue, gaps, &p);
    EXPECT_FALSE(soon.ok);
    EXPECT_EQ(soon.status, "too_soon");
    EXPECT_EQ(refusal_sentence(&p, &soon),
              "I sent Chrome one a few seconds ago. Give that one a moment to land before I send another.");
    // Another browser is not held by Chrome's gap.
    const Plan fx = plan("Back to it", "firefox", clients);
    EXPECT_TRUE(send(&queue, gaps, &fx).ok);

    clock.advance(1);
    const Plan later = plan("And the slides after that.", "chrome", clients);
    EXPECT_TRUE(send(&queue, gaps, &later).ok);
    EXPECT_EQ(queue.pending_count("chrome"), 2u);

    // Nothing is queued without a ready plan or a queue.
    const Plan asking = plan("Back to it", "me", clients);
    EXPECT_FALSE(send(&queue, gaps, &asking).ok);
    EXPECT_FALSE(send(nullptr, gaps, &fx).ok);
    EXPECT_EQ(send(&queue, gaps, nullptr).status, "");
}

TEST(BrowserMessage, Sentences) {
    Sent held;
    held.ok = true;
    held.label = "Firefox";
    held.holding = "away";
    EXPECT_EQ(sent_sentence(held),
              "That is queued for Firefox, but it is waiting because you are in away mode. It goes out when that "
              "lifts, and it times out on its own in a few minutes if it does not.");
    held.holding = "storm";
    held.label.clear();
    EXPECT_NE(sent_sentence(held).find("your browser, but it is waiting because something is holding nudges."),
              std::string::npos);

    const std::vector<LocalClient> clients{browser_client("Chrome"), browser_client("Firefox"),
                                           browser_client("Edge")};
    Plan cancelled;
    cancelled.status = plan_status::CANCELLED;
    const Plan missing = plan("hi", "Safari", clients);
    Plan bare_missing = missing;
    bare_missing.choices.clear();
    bare_missing.requested.clear();
    const Plan blank = plan("", "", clients);
    Plan odd;
    odd.status = "something else";
    struct Case {
        const Plan* p;
        std::string want;
    };
    const std::vector<Case> cases{
        {&cancelled, ""},
        {&blank, "There was nothing to send, so nothing was sent."},
        {&missing, "Orvane does not have Safari connected, so there is nowhere to put that. What it does have is "
                   "Chrome, Firefox and Edge."},
        {&bare_missing, "Orvane does not have that browser connected, so there is nowhere to put that."},
        {&odd, "That one could not be sent."},
    };
    for (const Case& c : cases) EXPECT_EQ(refusal_sentence(c.p), c.want);
    EXPECT_EQ(refusal_sentence(nullptr), "That one could not be sent.");

    EXPECT_EQ(ask_sentence(plan("hi", "me", clients)), ASK_ONE);
    Plan named_ask;
    named_ask.requested = "opera";
    EXPECT_EQ(ask_sentence(named_ask), "More than one of your browsers answers to opera.");
}

}  // namespace
}  // namespace orvane::test
