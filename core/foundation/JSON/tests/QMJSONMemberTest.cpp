// JSON members are found only in objects that hold them, and chained look-ups end in null.
#include "core/foundation/JSON/QMJSONMember.h"

#include <gtest/gtest.h>

namespace {

// Checks the two look-ups side by side: the pointer form tells a missing member from a null one,
// while the reference form turns both into a null value. The record used by the tests holds a
// text, a null, a list and a nested object, so one table covers members of different types and a
// chain can go down a level.
const nlohmann::json kRecord
    = nlohmann::json::parse(R"({"name": "Harbour", "gone": null, "days": [1, 2], "inner": {"depth": 3}})");

} // namespace

TEST(QMJSONMember, a_member_is_found_only_in_an_object_that_holds_it)
{
    // A discarded value stands for "not found" because null is itself a valid expectation: "gone"
    // must be found and hold null.
    const struct {
        const char* name;
        nlohmann::json object;
        const char* key;
        nlohmann::json expected; // discarded: not found
    } cases[] = {
        { "a text member", kRecord, "name", "Harbour" },
        { "a null member", kRecord, "gone", nullptr },
        { "a list member", kRecord, "days", nlohmann::json::array({ 1, 2 }) },
        { "a missing key", kRecord, "missing", nlohmann::json::value_t::discarded },
        { "a key differing in case", kRecord, "Name", nlohmann::json::value_t::discarded },
        { "a list", nlohmann::json::array({ "name" }), "name", nlohmann::json::value_t::discarded },
        { "a text", "name", "name", nlohmann::json::value_t::discarded },
        { "null", nullptr, "name", nlohmann::json::value_t::discarded },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const nlohmann::json* found = QMJSONFindMember(c.object, c.key);
        const nlohmann::json& member = QMJSONMember(c.object, c.key);
        if (c.expected.is_discarded()) {
            EXPECT_EQ(found, nullptr);
            EXPECT_TRUE(member.is_null()) << member.dump();
        } else {
            ASSERT_NE(found, nullptr);
            EXPECT_EQ(*found, c.expected);
            EXPECT_EQ(&member, found) << "the member itself, not a copy";
        }
    }
}

TEST(QMJSONMember, look_ups_chain_through_missing_levels_to_null)
{
    EXPECT_EQ(QMJSONMember(QMJSONMember(kRecord, "inner"), "depth"), 3);
    EXPECT_TRUE(QMJSONMember(QMJSONMember(kRecord, "outer"), "depth").is_null());
    // "name" is there but holds a text, so the second look-up gets a non-object and must still end
    // in null.
    EXPECT_TRUE(QMJSONMember(QMJSONMember(kRecord, "name"), "depth").is_null());
    EXPECT_EQ(QMJSONFindMember(QMJSONMember(kRecord, "outer"), "depth"), nullptr);
}
