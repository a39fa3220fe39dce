// The wiring census over small structs of its own: which slots it names
// empty, which it names as gone without, nested
// parts and the hand-overs.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "core/slot_census.h"

using namespace orvane;

namespace {

struct Inner {
    std::function<void()> ring;

    template <class Census>
    void describe(Census& c) const {
        c.required("ring", ring);
    }
};

struct Parts {
    int* store = nullptr;
    std::shared_ptr<int> engine;
    std::function<int(int)> count;
    std::function<void()> picker;
    Inner inner;

    template <class Census>
    void describe(Census& c) const {
        c.required("store", store);
        c.required("engine", engine);
        c.required("count", count);
        c.may_lack("picker", picker, "no picker in this build");
        c.part("inner", inner);
    }
};

}  // namespace

TEST(WiringCensus, NamesEveryRequiredSlotLeftEmpty) {
    int store = 0;
    struct Case {
        const char* what;
        std::function<void(Parts&)> fill;
        std::vector<std::string> empty;
        std::vector<std::string> lacking;
    };
    const std::string no_picker = "Parts.picker (no picker in this build)";
    const std::vector<Case> cases = {
        {"nothing filled",
         [](Parts&) {},
         {"Parts.store", "Parts.engine", "Parts.count", "Parts.inner.ring"},
         {no_picker}},
        {"everything required filled",
         [&](Parts& p) {
             p.store = &store;
             p.engine = std::make_shared<int>(1);
             p.count = [](int n) { return n; };
             p.inner.ring = [] {};
         },
         {},
         {no_picker}},
        {"everything filled",
         [&](Parts& p) {
             p.store = &store;
             p.engine = std::make_shared<int>(1);
             p.count = [](int n) { return n; };
             p.picker = [] {};
             p.inner.ring = [] {};
         },
         {},
         {}},
    };
    for (const Case& c : cases) {
        Parts p;
        c.fill(p);
        wiring::Census census;
        census.read("Parts", p);
        EXPECT_EQ(census.empty(), c.empty) << c.what;
        EXPECT_EQ(census.lacking(), c.lacking) << c.what;
    }

    wiring::Census counted;
    counted.read("Parts", Parts{});
    EXPECT_EQ(counted.slot_count(), 5);
    EXPECT_EQ(counted.part_count(), 1);
}

TEST(WiringCensus, HandOversAreReadWhenNotedAndKeptUntilForgotten) {
    wiring::forget_noted();
    Parts p;
    wiring::note("Given", p);
    int store = 0;
    p.store = &store;  // a change after the hand-over is not the census's
    EXPECT_EQ(wiring::noted().empty(),
              (std::vector<std::string>{"Given.store", "Given.engine", "Given.count", "Given.inner.ring"}));
    EXPECT_GT(wiring::noted_nanoseconds(), 0);
    // The same struct handed over again (a part made once per page, per
    // card) adds no name twice.
    wiring::note("Given", Parts{});
    EXPECT_EQ(wiring::noted().empty().size(), 4u);
    EXPECT_EQ(wiring::noted().lacking().size(), 1u);
    wiring::Census all;
    all.read("Parts", Parts{});
    all.add(wiring::noted());
    EXPECT_EQ(all.empty().size(), 8u);
    EXPECT_EQ(all.lacking(), (std::vector<std::string>{"Parts.picker (no picker in this build)",
                                                        "Given.picker (no picker in this build)"}));
    EXPECT_EQ(all.part_count(), 3);
    wiring::forget_noted();
    EXPECT_TRUE(wiring::noted().empty().empty());
    EXPECT_TRUE(wiring::noted().lacking().empty());
    EXPECT_EQ(wiring::noted_nanoseconds(), 0);
}
