#include "core/record.h"

#include <gtest/gtest.h>

namespace orvane {
namespace {

int g_serial = 0;

struct Step {
    std::string title;
    bool done = false;
    template <class F>
    void fields(F& f) {
        f("title", title)("done", done);
    }
    json to_json() const { return record_to_json(*this); }
    static Step from_json(const json& j) { return from_mapping<Step>(j); }
};

struct Plan {
    std::string id = "p" + std::to_string(++g_serial);  // fresh for each record
    std::string title = "Untitled";
    int minutes = 25;
    double weight = 1.5;
    bool pinned = false;
    std::vector<std::string> tags;
    std::map<std::string, int> counts;
    std::optional<double> done_at;
    json extra = json::object();
    std::vector<Step> steps;
    template <class F>
    void fields(F& f) {
        f("id", id)("title", title)("minutes", minutes)("weight", weight)("pinned", pinned)("tags", tags)(
            "counts", counts)("done_at", done_at)("extra", extra)("steps", steps);
    }
};

TEST(FromMapping, TakesDeclaredFieldsAndIgnoresUnknownKeys) {
    const json stored = json::parse(R"({
        "id": "abc", "title": "Write", "minutes": 50, "weight": 2, "pinned": true,
        "tags": ["a", "b"], "counts": {"x": 1}, "done_at": 1700000000.25,
        "extra": [1, "two"], "steps": [{"title": "one", "done": true, "later": 1}],
        "from_a_newer_version": {"deep": true}
    })");
    const Plan p = from_mapping<Plan>(stored);
    EXPECT_EQ(p.id, "abc");
    EXPECT_EQ(p.title, "Write");
    EXPECT_EQ(p.minutes, 50);
    EXPECT_EQ(p.weight, 2.0);
    EXPECT_TRUE(p.pinned);
    EXPECT_EQ(p.tags, (std::vector<std::string>{"a", "b"}));
    EXPECT_EQ(p.counts.at("x"), 1);
    EXPECT_EQ(p.done_at, 1700000000.25);
    EXPECT_EQ(p.extra, json::parse(R"([1, "two"])"));
    ASSERT_EQ(p.steps.size(), 1u);
    EXPECT_TRUE(p.steps[0].done);

    const json back = record_to_json(p);
    EXPECT_FALSE(back.contains("from_a_newer_version"));
    EXPECT_FALSE(back["steps"][0].contains("later"));
    EXPECT_EQ(back["done_at"], 1700000000.25);
    EXPECT_TRUE(back["minutes"].is_number_integer());
}

TEST(FromMapping, MissingOrWronglyTypedFieldsTakeTheirDefaults) {
    const json cases[] = {
        json::object(),
        nullptr,
        json::parse(R"({"id": 7, "title": null, "minutes": "50", "weight": true, "pinned": 1,
                        "tags": "a", "counts": [], "done_at": "soon", "steps": {}})"),
    };
    for (const json& stored : cases) {
        SCOPED_TRACE(stored.dump());
        const Plan p = from_mapping<Plan>(stored);
        EXPECT_EQ(p.id.rfind("p", 0), 0u);
        EXPECT_EQ(p.title, "Untitled");
        EXPECT_EQ(p.minutes, 25);
        EXPECT_EQ(p.weight, 1.5);
        EXPECT_FALSE(p.pinned);
        EXPECT_TRUE(p.tags.empty());
        EXPECT_TRUE(p.counts.empty());
        EXPECT_FALSE(p.done_at);
        EXPECT_TRUE(p.steps.empty());
    }
    // Two records never share a default.
    EXPECT_NE(from_mapping<Plan>(json::object()).id, from_mapping<Plan>(json::object()).id);
}

TEST(FromMapping, NumbersAndItemsConvertWhereTheyCan) {
    const Plan p = from_mapping<Plan>(json::parse(R"({
        "minutes": 12.9, "weight": 3, "done_at": null,
        "tags": ["keep", 5, null, "also"], "counts": {"a": 1, "b": "x", "c": 2.0},
        "steps": [{"title": "ok"}, "not a step", null]
    })"));
    EXPECT_EQ(p.minutes, 12);
    EXPECT_EQ(p.weight, 3.0);
    EXPECT_EQ(p.tags, (std::vector<std::string>{"keep", "also"}));
    EXPECT_EQ(p.counts, (std::map<std::string, int>{{"a", 1}, {"c", 2}}));
    ASSERT_EQ(p.steps.size(), 1u);
    EXPECT_EQ(p.steps[0].title, "ok");

    // Out of range for the field: the default stays.
    EXPECT_EQ(from_mapping<Plan>(json::parse(R"({"minutes": 1e30})")).minutes, 25);
    EXPECT_EQ(from_mapping<Plan>(json::parse(R"({"minutes": 9223372036854775807})")).minutes, 25);
}

TEST(FromMapping, InputThatIsNotAMappingFails) {
    for (const char* text : {R"([1, 2])", R"("text")", "3", "true"}) {
        SCOPED_TRACE(text);
        EXPECT_THROW(from_mapping<Plan>(json::parse(text)), RecordError);
    }
}

TEST(FromMapping, PrototypeAndFieldDefaults) {
    const json defaults = field_defaults<Plan>();
    EXPECT_EQ(defaults["title"], "Untitled");
    EXPECT_EQ(defaults["minutes"], 25);
    EXPECT_TRUE(defaults["done_at"].is_null());
    json proto = defaults;
    proto["title"] = "From prototype";
    const Plan p = from_mapping<Plan>(json{{"minutes", 5}}, proto);
    EXPECT_EQ(p.title, "From prototype");
    EXPECT_EQ(p.minutes, 5);
}

TEST(FieldReader, ReadsIntoAHandWrittenRecord) {
    Step s;
    s.title = "default";
    FieldReader(json{{"done", true}, {"title", 3}})("title", s.title)("done", s.done);
    EXPECT_EQ(s.title, "default");
    EXPECT_TRUE(s.done);
    EXPECT_THROW(FieldReader{json::array()}, RecordError);
}

}  // namespace
}  // namespace orvane
