// Every store of the program (every_store.h), its file damaged the ways a
// newer version, a flipped bit or a hand edit damages it: after one ordinary
// change, no value of the file is lost without a copy of the file as it was.
#include <gtest/gtest.h>

#include <QDateTime>
#include <algorithm>
#include <set>

#include "core/clock.h"
#include "core/log_capture.h"
#include "core/store_files.h"
#include "fakes/kept_values.h"
#include "fakes/test_util.h"
#include "safety/encrypted_backup.h"
#include "stores/every_store.h"

namespace orvane::test {
namespace {

class StoreFileTest : public ::testing::TestWithParam<StoreCase> {
protected:
    StoreFileTest() : scoped_(clock_) { clock_.set_local(QDateTime(QDate(2025, 1, 8), QTime(9, 0))); }
    // The store's own file, as it writes it after a few changes.
    json filled(const std::string& path) {
        GetParam().fill(path);
        return json::parse(bytes_of_file(path));
    }
    ManualClock clock_;
    ScopedClock scoped_;
    TempDir dir_;
};

// A new store must join the list: every file a backup takes has a row.
TEST(EveryStore, ListsEveryFileABackupTakes) {
    std::set<std::string> listed;
    for (const StoreCase& c : every_store()) EXPECT_TRUE(listed.insert(c.file).second) << c.file << " twice";
    for (const std::string_view name : safety::DATA_STORES) EXPECT_TRUE(listed.count(std::string(name))) << name;
    for (const std::string_view name : safety::ROOT_STORES) EXPECT_TRUE(listed.count(std::string(name))) << name;
}

using KeptValues = StoreFileTest;

TEST_P(KeptValues, NoValueOfTheWrongKindIsDropped) {
    const std::string path = dir_.file(GetParam().file);
    expect_no_value_dropped(path, filled(path), GetParam().change, GetParam().indent);
}

// A member the store does not know, on the top level or in any record, as a
// newer version writes it: written back, or kept in a copy of the file.
TEST_P(KeptValues, NoMemberTheStoreDoesNotKnowIsDropped) {
    const std::string path = dir_.file(GetParam().file);
    const json good = filled(path);
    expect_values_kept(path, good, unknown_key_forms(good), GetParam().change, GetParam().indent);
}

// A member written twice (one flipped bit in its neighbour's key is enough):
// the value the parse lets go is kept in a copy.
TEST_P(KeptValues, NoMemberWrittenTwiceIsDropped) {
    const std::string path = dir_.file(GetParam().file);
    const json good = filled(path);
    expect_values_kept(path, good, repeated_key_forms(good, GetParam().indent), GetParam().change, GetParam().indent);
}

// A file of nulls: none becomes a record, and the nulls are in the copy.
TEST_P(KeptValues, NullsInAListAreNoRecords) {
    const StoreCase& c = GetParam();
    const std::string path = dir_.file(c.file);
    json doc = filled(path);
    const std::string before = bytes_of_file(path);
    // Every list of the document gets three nulls.
    std::function<void(json&)> add_nulls = [&](json& v) {
        if (v.is_array()) {
            for (json& x : v) add_nulls(x);
            for (int i = 0; i < 3; ++i) v.push_back(nullptr);
        } else if (v.is_object()) {
            for (auto& [k, x] : v.items()) add_nulls(x);
        }
    };
    add_nulls(doc);
    const std::string damaged = dump(doc, c.indent, false);
    if (doc == json::parse(before)) GTEST_SKIP() << "a store without lists";
    // How many values at every depth of `v` are mappings, or nulls.
    const auto count_in = [](const json& v, json::value_t kind) {
        std::function<std::size_t(const json&)> count = [&](const json& x) -> std::size_t {
            std::size_t n = x.type() == kind ? 1 : 0;
            if (x.is_structured())
                for (const json& y : x) n += count(y);
            return n;
        };
        return count(v);
    };
    write_bytes(path, QByteArray::fromStdString(damaged));
    c.change(path);
    // As many records as the same change leaves without the nulls.
    const json after = json::parse(bytes_of_file(path));
    write_bytes(path, QByteArray::fromStdString(before));
    remove_copies(path);
    c.change(path);
    const json clean = json::parse(bytes_of_file(path));
    EXPECT_EQ(count_in(after, json::value_t::object), count_in(clean, json::value_t::object))
        << "a null was taken for a record";
    write_bytes(path, QByteArray::fromStdString(damaged));
    c.change(path);
    // Kept in a copy, or every one written back (a store that keeps its whole
    // tree as it read it).
    const std::size_t added = count_in(doc, json::value_t::null) - count_in(json::parse(before), json::value_t::null);
    bool copied = count_in(json::parse(bytes_of_file(path)), json::value_t::null) >=
                  count_in(clean, json::value_t::null) + added;
    for (const std::string& copy : damaged_copies(path)) copied = copied || bytes_of_file(copy) == damaged;
    EXPECT_TRUE(copied) << "the file with the nulls was not kept";
    // A second start finds nothing to keep aside again.
    remove_copies(path);
    c.change(path);
    EXPECT_TRUE(damaged_copies(path).empty());
}

INSTANTIATE_TEST_SUITE_P(Stores, KeptValues, ::testing::ValuesIn(stores_keeping_values()), param_name);

using RequiredMembers = StoreFileTest;

// A file that parses but lacks its records (their key gone, renamed by one
// flipped bit, or holding another kind) is damaged: it is set aside with a
// log line before anything writes the store, and the next start finds the
// store's own new file, not a file made again from nothing over the old one.
TEST_P(RequiredMembers, AFileWithoutItsRecordsIsSetAside) {
    const StoreCase& c = GetParam();
    const std::string path = dir_.file(c.file);
    const json good = filled(path);
    std::vector<Damaged> forms;
    for (const RequiredMember& m : c.required) {
        ASSERT_TRUE(good.contains(m.key)) << m.key;
        ASSERT_EQ(good[m.key].type(), m.kind) << m.key;
        std::string flipped = m.key;
        flipped[1] = static_cast<char>(flipped[1] ^ 0x01);
        json renamed;
        for (auto it = good.begin(); it != good.end(); ++it)
            renamed[it.key() == m.key ? flipped : it.key()] = it.value();
        forms.push_back({std::string("renamed ") + m.key, renamed, good[m.key]});
        json gone = good;
        gone.erase(m.key);
        if (!gone.empty()) forms.push_back({std::string("without ") + m.key, gone, good[m.key]});
        for (const json& other :
             {json("a text"), json(7), json(nullptr),
              m.kind == json::value_t::array ? json{{"0", good[m.key]}} : json::array({good[m.key]})}) {
            json d = good;
            d[m.key] = other;
            forms.push_back({std::string(m.key) + " as " + other.type_name(), d, good[m.key]});
        }
    }
    for (const Damaged& f : forms) {
        SCOPED_TRACE(f.what);
        remove_copies(path);
        const std::string bytes = dump(f.doc, c.indent, false);
        write_bytes(path, QByteArray::fromStdString(bytes));
        {
            LogCapture lines;
            c.change(path);
            EXPECT_GE(lines.warnings(), 1) << "no warning";
            EXPECT_TRUE(lines.mentions(c.file)) << "no line names the file";
        }
        const std::vector<std::string> copies = damaged_copies(path);
        ASSERT_EQ(copies.size(), 1u);
        EXPECT_EQ(bytes_of_file(copies[0]), bytes) << "the copy is not the file as it was";
        // The store starts empty; what its change wrote holds its records.
        if (const json now = parse_or_discarded(bytes_of_file(path)); !now.is_discarded())
            for (const RequiredMember& m : c.required) EXPECT_EQ(now.value(m.key, json()).type(), m.kind) << m.key;
        c.change(path);
        EXPECT_EQ(damaged_copies(path).size(), 1u) << "the store's own file was taken for damage";
    }
    remove_copies(path);
}

// A blank file and an empty mapping hold nothing to lose: an empty store,
// no copy.
TEST_P(RequiredMembers, AnEmptyFileIsAnEmptyStore) {
    const StoreCase& c = GetParam();
    const std::string path = dir_.file(c.file);
    for (const char* text : {"", "  \n", "{}", "{ }\n"}) {
        SCOPED_TRACE(text);
        write_bytes(path, text);
        c.change(path);
        EXPECT_TRUE(damaged_copies(path).empty());
    }
}

INSTANTIATE_TEST_SUITE_P(Stores, RequiredMembers, ::testing::ValuesIn(stores_with_required()), param_name);

}  // namespace
}  // namespace orvane::test
