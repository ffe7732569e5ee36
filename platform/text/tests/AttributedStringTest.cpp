// Attributed strings: inherited attributes, replacements, ranges, lookups, enumeration, merging,
// equality, surrogates, and grouped edit processing.
#include "platform/text/AttributedString.h"

#include "TextTestSupport.h"

#include <gtest/gtest.h>

using platform::AttributedString;
using platform::EnumerationOptions;
using platform::MutableAttributedString;
using platform::TextAttributes;
using platform::TextRange;
using texttest::describeRuns;
using texttest::makeString;
using texttest::marker;

namespace {

const QString A = QStringLiteral("a");
const QString B = QStringLiteral("b");

// "abc" with a=1, "def" with b=2.
MutableAttributedString twoRuns()
{
    return makeString({ { QStringLiteral("abc"), { { A, 1 } } }, { QStringLiteral("def"), { { B, 2 } } } });
}

// [0,2) a=1 | [2,4) a=1,b=2 | [4,6) a=1
MutableAttributedString nestedRuns()
{
    // One attribute runs unbroken through all three runs while the other covers only the middle
    // one. This lets the tests tell the range of a run from the longest range of a single
    // attribute.
    return makeString({ { QStringLiteral("ab"), { { A, 1 } } }, { QStringLiteral("cd"), { { A, 1 }, { B, 2 } } },
        { QStringLiteral("ef"), { { A, 1 } } } });
}

// One row of the replacement table, applied to a fresh twoRuns() string. The name becomes part of
// the test's name, so it must be unique and made of letters, digits and underscores. Expected runs
// are written as start+length{attributes}, separated by spaces.
struct ReplaceCase {
    const char* name;
    TextRange range;
    QString replacement;
    QString expectedText;
    QString expectedRuns;
};

class ReplaceInheritance : public ::testing::TestWithParam<ReplaceCase> { };

TEST_P(ReplaceInheritance, new_characters_take_the_attributes_the_rule_gives)
{
    const ReplaceCase& c = GetParam();
    MutableAttributedString string = twoRuns();
    string.replaceCharacters(c.range, c.replacement);
    EXPECT_EQ(string.string(), c.expectedText);
    EXPECT_EQ(describeRuns(string), c.expectedRuns);
}

// Replacing (2, 2) removes "c" with a=1 and "d" with b=2; the new "XY" follows "c", so it joins
// "ab" in one run of 4. Pure insertions look to the character before them, except at 0, where
// there is only the one after. Ranges outside the text are clipped: (-1, 3) replaces "ab", (99, 3)
// appends and (3, -4) inserts at 3.
INSTANTIATE_TEST_SUITE_P(Table, ReplaceInheritance,
    ::testing::Values(ReplaceCase { "inside_first_run", { 1, 1 }, "X", "aXcdef", "0+3{a=1} 3+3{b=2}" },
        ReplaceCase { "spanning_both_takes_first_replaced", { 2, 2 }, "XY", "abXYef", "0+4{a=1} 4+2{b=2}" },
        ReplaceCase { "first_char_of_second_run", { 3, 1 }, "XY", "abcXYef", "0+3{a=1} 3+4{b=2}" },
        ReplaceCase { "insert_at_boundary_takes_previous", { 3, 0 }, "Z", "abcZdef", "0+4{a=1} 4+3{b=2}" },
        ReplaceCase { "insert_at_start_takes_first", { 0, 0 }, "Z", "Zabcdef", "0+4{a=1} 4+3{b=2}" },
        ReplaceCase { "insert_at_end_takes_last", { 6, 0 }, "Z", "abcdefZ", "0+3{a=1} 3+4{b=2}" },
        ReplaceCase { "delete_across_runs", { 2, 2 }, "", "abef", "0+2{a=1} 2+2{b=2}" },
        ReplaceCase { "delete_whole_run", { 0, 3 }, "", "def", "0+3{b=2}" },
        ReplaceCase { "delete_everything", { 0, 6 }, "", "", "" },
        ReplaceCase { "replace_everything", { 0, 6 }, "Q", "Q", "0+1{a=1}" },
        ReplaceCase { "range_past_end_is_clipped", { 4, 100 }, "Z", "abcdZ", "0+3{a=1} 3+2{b=2}" },
        ReplaceCase { "negative_location_is_clipped", { -1, 3 }, "Z", "Zcdef", "0+2{a=1} 2+3{b=2}" },
        ReplaceCase { "range_before_start_inserts_at_0", { -9, 4 }, "Z", "Zabcdef", "0+4{a=1} 4+3{b=2}" },
        ReplaceCase { "location_past_end_appends", { 99, 3 }, "Z", "abcdefZ", "0+3{a=1} 3+4{b=2}" },
        ReplaceCase { "negative_length_inserts", { 3, -4 }, "Z", "abcZdef", "0+4{a=1} 4+3{b=2}" },
        ReplaceCase { "not_found_range_appends", TextRange::notFound(), "Z", "abcdefZ", "0+3{a=1} 3+4{b=2}" }),
    [](const auto& info) { return std::string(info.param.name); });

TEST(AttributedString, inserting_into_empty_text_gives_no_attributes)
{
    MutableAttributedString string;
    string.replaceCharacters(TextRange(0, 0), QStringLiteral("hi"));
    // Text without attributes still has a run, with an empty map. Only an empty text has no runs,
    // as the deletion below shows.
    EXPECT_EQ(describeRuns(string), QStringLiteral("0+2{}"));
    string.deleteCharacters(TextRange(0, 2));
    EXPECT_TRUE(string.runs().empty());
}

TEST(AttributedString, attributed_replacement_keeps_its_own_attributes_and_merges_at_seams)
{
    MutableAttributedString string = twoRuns();
    const auto inserted = makeString({ { QStringLiteral("XY"), { { A, 1 } } }, { QStringLiteral("Z"), { { B, 2 } } } });
    // The replaced "d" leaves "abc" and "ef" on either side. "XY" equals its left neighbour and
    // makes a run of 5, and "Z" equals its right neighbour and makes a run of 3, so no third run
    // remains.
    string.replaceCharacters(TextRange(3, 1), inserted);
    EXPECT_EQ(string.string(), QStringLiteral("abcXYZef"));
    EXPECT_EQ(describeRuns(string), QStringLiteral("0+5{a=1} 5+3{b=2}"));

    // Position 100 is clipped to the end. The "!" brings its own empty attributes rather than
    // taking b=2, and the plain "?" then inherits from the "!", so both share one run of 2.
    string.insert(AttributedString(QStringLiteral("!")), 100);
    string.append(QStringLiteral("?"));
    EXPECT_EQ(describeRuns(string), QStringLiteral("0+5{a=1} 5+3{b=2} 8+2{}"));

    // Replacing with itself must not read from the text being changed.
    string.replaceCharacters(TextRange(0, 1), string);
    // Ten characters replace the first one, giving 19. The old first run lost its "a" and
    // continues at 10 with length 4. Had the source been read while it was changing, the inserted
    // half would not be a full copy.
    EXPECT_EQ(string.string(), QStringLiteral("abcXYZef!?bcXYZef!?"));
    EXPECT_EQ(describeRuns(string), QStringLiteral("0+5{a=1} 5+3{b=2} 8+2{} 10+4{a=1} 14+3{b=2} 17+2{}"));
}

TEST(AttributedString, effective_range_is_the_run_and_longest_range_follows_one_attribute)
{
    const MutableAttributedString string = nestedRuns();
    TextRange range;

    EXPECT_EQ(string.attributesAt(3, &range).value(B), QVariant(2));
    EXPECT_EQ(range, TextRange(2, 2));
    // The limit reaches past the end and starts inside the run. The run [2,4) cut by the limit
    // from 3 leaves just one character.
    string.attributesAt(3, &range, TextRange(3, 5));
    EXPECT_EQ(range, TextRange(3, 1));

    EXPECT_EQ(string.attribute(A, 3, &range), QVariant(1));
    // The lookup for one name passes over the run borders at 2 and 4, since only the other
    // attribute changes there.
    EXPECT_EQ(range, TextRange(0, 6));
    string.attribute(A, 3, &range, TextRange(1, 4));
    EXPECT_EQ(range, TextRange(1, 4));

    // Absence is a value too.
    EXPECT_FALSE(string.attribute(B, 0, &range).isValid());
    EXPECT_EQ(range, TextRange(0, 2));
    EXPECT_FALSE(string.attribute(QStringLiteral("c"), 5, &range).isValid());
    // A name found nowhere has the same value, none, at every position, so its range is the whole
    // text.
    EXPECT_EQ(range, TextRange(0, 6));

    // The range still holds (0, 6) from the lookup above, so the first pass also proves that a
    // failed lookup overwrites it. Index 6 equals the length and is already outside.
    for (qsizetype outside : { qsizetype(-1), qsizetype(6), TextRange::NotFound }) {
        EXPECT_TRUE(string.attributesAt(outside, &range).isEmpty());
        EXPECT_TRUE(range.isNotFound());
        EXPECT_FALSE(string.attribute(A, outside, &range).isValid());
        EXPECT_TRUE(range.isNotFound());
    }
    // An index outside the limit has no range within it.
    string.attribute(A, 0, &range, TextRange(2, 2));
    EXPECT_TRUE(range.isNotFound());
}

struct Visit {
    QVariant value;
    TextRange range;
    // Values compare by attributeValuesEqual, the rule the string uses for merging, so an expected
    // int also matches a double of the same value.
    bool operator==(const Visit& o) const { return range == o.range && platform::attributeValuesEqual(value, o.value); }
};

// GoogleTest finds this function by argument-dependent lookup, so it has to stay in the namespace
// of Visit. An absent value prints as nothing before the "@", as in "@4+1".
void PrintTo(const Visit& v, std::ostream* os)
{
    *os << v.value.toString().toStdString() << "@" << v.range.location << "+" << v.range.length;
}

// Collects what the walk hands out, in the order of the calls. The visit that raises the stop flag
// is itself recorded, so stopAfter is the number of visits expected. The default of 100 is more
// than any walk in these tests makes.
std::vector<Visit> visitAttribute(
    const AttributedString& s, const QString& name, TextRange range, EnumerationOptions options, size_t stopAfter = 100)
{
    std::vector<Visit> visits;
    s.enumerateAttribute(name, range, options, [&](const QVariant& value, TextRange r, bool& stop) {
        visits.push_back({ value, r });
        stop = visits.size() >= stopAfter;
    });
    return visits;
}

std::vector<TextRange> visitRuns(
    const AttributedString& s, TextRange range, EnumerationOptions options, size_t stopAfter = 100)
{
    std::vector<TextRange> ranges;
    s.enumerateAttributes(range, options, [&](const TextAttributes&, TextRange r, bool& stop) {
        ranges.push_back(r);
        stop = ranges.size() >= stopAfter;
    });
    return ranges;
}

// Runs with few and with many attributes, the keys of one length and each
// asked for with a string of its own (no shared characters): every key
// finds its own value, and a key of the same length that is not there finds
// none.
TEST(AttributedString, attribute_lookup_finds_each_key_of_small_and_large_runs)
{
    // The extra key below makes each run one attribute larger than the count, so the runs hold 2
    // to 13 attributes.
    for (const int count : { 1, 2, 7, 8, 9, 12 }) {
        SCOPED_TRACE(count);
        TextAttributes attributes;
        for (int index = 0; index < count; ++index)
            attributes.insert(QStringLiteral("key%1").arg(index, 2, 10, QLatin1Char('0')), index * 10);
        attributes.insert(QStringLiteral("longer key"), -1);
        MutableAttributedString string = makeString({ { QStringLiteral("xy"), attributes } });
        for (int index = 0; index < count; ++index) {
            // The name is put together anew from bytes, for example "key" + "0" + "3" for index 3.
            // It shares no storage with the stored key, so a lookup that compared only pointers
            // would fail here.
            const QString asked = QString::fromLatin1(
                QByteArray("key") + QByteArray::number(index / 10) + QByteArray::number(index % 10));
            EXPECT_EQ(string.attribute(asked, 1), QVariant(index * 10)) << asked.toStdString();
        }
        EXPECT_EQ(string.attribute(QStringLiteral("longer key"), 0), QVariant(-1));
        EXPECT_FALSE(string.attribute(QStringLiteral("key99"), 0).isValid());
        // This name has the length of the stored keys and differs from "key00" in its third
        // character alone, so matching the length or the last digits is not enough.
        EXPECT_FALSE(string.attribute(QStringLiteral("kex00"), 0).isValid());
        EXPECT_FALSE(string.attribute(QString(), 0).isValid());
        using V = std::vector<Visit>;
        EXPECT_EQ(visitAttribute(string, QStringLiteral("key00"), { 0, 2 }, EnumerationOptions::Forward),
            (V { { 0, { 0, 2 } } }));
    }
}

TEST(AttributedString, enumeration_walks_clipped_runs_both_ways_and_stops)
{
    const MutableAttributedString string = nestedRuns();
    using R = std::vector<TextRange>;
    // The range covers [1,5), so the first and last runs are cut to one character each while the
    // middle one is handed out whole.
    EXPECT_EQ(visitRuns(string, { 1, 4 }, EnumerationOptions::Forward), (R { { 1, 1 }, { 2, 2 }, { 4, 1 } }));
    EXPECT_EQ(visitRuns(string, { 1, 4 }, EnumerationOptions::Reverse), (R { { 4, 1 }, { 2, 2 }, { 1, 1 } }));
    EXPECT_EQ(visitRuns(string, { 1, 4 }, EnumerationOptions::Forward, 2), (R { { 1, 1 }, { 2, 2 } }));
    EXPECT_EQ(visitRuns(string, { 1, 4 }, EnumerationOptions::Reverse, 1), (R { { 4, 1 } }));
    EXPECT_EQ(visitRuns(string, { 3, 100 }, EnumerationOptions::Forward), (R { { 3, 1 }, { 4, 2 } }));
    // Clipping moves the start to 0 but keeps the end at 1, so one character is left. Moving the
    // range as a whole would have given four.
    EXPECT_EQ(visitRuns(string, { -3, 4 }, EnumerationOptions::Reverse), (R { { 0, 1 } }));
    EXPECT_TRUE(visitRuns(string, { 2, 0 }, EnumerationOptions::Forward).empty());
    EXPECT_TRUE(visitRuns(string, TextRange::notFound(), EnumerationOptions::Reverse).empty());

    using V = std::vector<Visit>;
    // Walking one attribute joins runs in which it has the same value: three runs become one visit
    // here. For the other attribute, the stretches without it are visited too, with an invalid
    // value.
    EXPECT_EQ(visitAttribute(string, A, { 1, 4 }, EnumerationOptions::Forward), (V { { 1, { 1, 4 } } }));
    EXPECT_EQ(visitAttribute(string, B, { 1, 4 }, EnumerationOptions::Forward),
        (V { { {}, { 1, 1 } }, { 2, { 2, 2 } }, { {}, { 4, 1 } } }));
    EXPECT_EQ(visitAttribute(string, B, { 1, 4 }, EnumerationOptions::Reverse),
        (V { { {}, { 4, 1 } }, { 2, { 2, 2 } }, { {}, { 1, 1 } } }));
    EXPECT_EQ(
        visitAttribute(string, B, { 0, 6 }, EnumerationOptions::Reverse, 2), (V { { {}, { 4, 2 } }, { 2, { 2, 2 } } }));
}

TEST(AttributedString, reverse_enumeration_may_change_attributes_of_the_current_range)
{
    // Setting every visited range to the same value merges runs behind the
    // walk; the walk must still visit each original range once.
    MutableAttributedString string = nestedRuns();
    std::vector<TextRange> visited;
    string.enumerateAttribute(
        B, TextRange(0, 6), EnumerationOptions::Reverse, [&](const QVariant&, TextRange range, bool&) {
            visited.push_back(range);
            // Only attributes change, never the length, so the ranges still ahead of the walk stay
            // valid. After the second visit [2,6) is already one run, and the walk must go on at
            // [0,2) without handing out the merged part again.
            string.setAttributes({ { A, 7 } }, range);
        });
    EXPECT_EQ(visited, (std::vector<TextRange> { { 4, 2 }, { 2, 2 }, { 0, 2 } }));
    EXPECT_EQ(describeRuns(string), QStringLiteral("0+6{a=7}"));
}

// One row of the merging table. The change is applied to the eight characters "abcdefgh" without
// attributes, so the lengths in the expected runs must add up to 8.
struct MergeCase {
    const char* name;
    std::function<void(MutableAttributedString&)> change;
    QString expectedRuns;
};

class RunMerging : public ::testing::TestWithParam<MergeCase> { };

TEST_P(RunMerging, equal_neighbours_become_one_run)
{
    MutableAttributedString string(QStringLiteral("abcdefgh"));
    GetParam().change(string);
    EXPECT_EQ(describeRuns(string), GetParam().expectedRuns);
}

// Each row gives the only run list that is canonical for its edits, so a leftover border fails the
// test even where every character has the right attributes.
INSTANTIATE_TEST_SUITE_P(Table, RunMerging,
    ::testing::Values(MergeCase { "adjacent_adds",
                          [](auto& s) {
                              s.addAttribute(A, 1, { 0, 2 });
                              s.addAttribute(A, 1, { 2, 2 });
                          },
                          "0+4{a=1} 4+4{}" },
        MergeCase { "remove_restores_one_run",
            [](auto& s) {
                // The two adds leave five runs, with borders at 1, 2, 3 and 6. Removing the first
                // attribute closes the borders at 1 and 3, and removing the second closes those at
                // 2 and 6.
                s.addAttribute(A, 1, { 1, 2 });
                s.addAttribute(B, 2, { 2, 4 });
                s.removeAttribute(A, { 0, 8 });
                s.removeAttribute(B, { 0, 8 });
            },
            "0+8{}" },
        MergeCase { "add_makes_inner_runs_equal",
            [](auto& s) {
                s.addAttribute(A, 1, { 0, 4 });
                s.addAttribute(B, 2, { 2, 2 });
                // Before this call [0,2) has only the first attribute and [2,4) has both. Adding
                // the second to the left part makes them equal, so the border at 2 must go
                // although the right part was not touched.
                s.addAttributes({ { B, 2 } }, { 0, 2 });
            },
            "0+4{a=1,b=2} 4+4{}" },
        MergeCase { "numbers_compare_by_value",
            [](auto& s) {
                // The int, the double and the 64-bit integer all hold 1. They count as equal, so
                // the run keeps growing from 3 to 6 to 8.
                s.addAttribute(A, 1, { 0, 3 });
                s.addAttribute(A, 1.0, { 3, 3 });
                s.addAttribute(A, qint64(1), { 6, 2 });
            },
            "0+8{a=1}" },
        MergeCase { "different_numbers_stay_apart",
            [](auto& s) {
                s.addAttribute(A, 1, { 0, 4 });
                s.addAttribute(A, 1.5, { 4, 4 });
            },
            "0+4{a=1} 4+4{a=1.5}" },
        MergeCase { "equal_objects_merge",
            [](auto& s) {
                // Each marker comes from its own call, so the two runs merge only if the objects
                // are compared by what they hold.
                s.addAttribute(A, marker(QStringLiteral("x")), { 0, 4 });
                s.addAttribute(A, marker(QStringLiteral("x")), { 4, 4 });
            },
            "0+8{a=<x>}" },
        MergeCase { "unequal_objects_stay_apart",
            [](auto& s) {
                s.addAttribute(A, marker(QStringLiteral("x")), { 0, 4 });
                s.addAttribute(A, marker(QStringLiteral("y")), { 4, 4 });
            },
            "0+4{a=<x>} 4+4{a=<y>}" },
        MergeCase { "set_attributes_replaces_all",
            [](auto& s) {
                s.addAttribute(A, 1, { 0, 8 });
                s.addAttribute(B, 2, { 2, 2 });
                // Setting drops the attribute on [2,4) that is not in the new map. What remains
                // equals the text on both sides, so the borders at 1 and 6 vanish as well.
                s.setAttributes({ { A, 1 } }, { 1, 5 });
            },
            "0+8{a=1}" },
        MergeCase { "invalid_value_removes",
            [](auto& s) {
                s.addAttribute(A, 1, { 0, 8 });
                s.addAttribute(A, QVariant(), { 0, 4 });
            },
            "0+4{} 4+4{a=1}" },
        MergeCase { "out_of_range_is_clipped_or_ignored",
            [](auto& s) {
                // Clipping turns (6, 100) into the last two characters and (-2, 3) into the first
                // one. The range at 100 is left empty and changes nothing, nor does the removal
                // over a range that is not found.
                s.addAttribute(A, 1, { 6, 100 });
                s.addAttribute(B, 2, { 100, 5 });
                s.addAttribute(B, 2, { -2, 3 });
                s.removeAttribute(A, TextRange::notFound());
            },
            "0+1{b=2} 1+5{} 6+2{a=1}" }),
    [](const auto& info) { return std::string(info.param.name); });

TEST(AttributedString, equality_compares_characters_and_attribute_values)
{
    MutableAttributedString one = twoRuns();
    MutableAttributedString two = twoRuns();
    EXPECT_EQ(one, two);
    // The changed character still compares equal to the rest of its run, so neither the value nor
    // the runs differ from the first string.
    two.addAttribute(A, 1.0, TextRange(0, 1)); // same value, other type
    EXPECT_EQ(one, two);
    two.addAttribute(A, 2, TextRange(0, 1));
    EXPECT_FALSE(one == two);
    EXPECT_FALSE(one == MutableAttributedString(QStringLiteral("abcdef")));
}

TEST(AttributedString, substring_and_contains_are_clipped)
{
    const MutableAttributedString string = nestedRuns();
    // The range takes one character from each side of the border at 2. The runs of the result
    // count from its own start, so they begin at 0 and 1.
    const AttributedString sub = string.attributedSubstring(TextRange(1, 2));
    EXPECT_EQ(sub.string(), QStringLiteral("bc"));
    EXPECT_EQ(describeRuns(sub), QStringLiteral("0+1{a=1} 1+1{a=1,b=2}"));
    EXPECT_EQ(describeRuns(string.attributedSubstring(TextRange(5, 50))), QStringLiteral("0+1{a=1}"));
    EXPECT_TRUE(string.attributedSubstring(TextRange(50, 5)).runs().empty());

    // One character with the attribute is enough: position 3 has it, 4 and 5 do not. An empty
    // range gives false even at position 2, where the attribute is present.
    EXPECT_TRUE(string.containsAttribute(B, TextRange(3, 10)));
    EXPECT_FALSE(string.containsAttribute(B, TextRange(4, 2)));
    EXPECT_FALSE(string.containsAttribute(B, TextRange(2, 0)));
    EXPECT_FALSE(string.containsAttribute(QStringLiteral("c")));
}

TEST(AttributedString, surrogate_pairs_count_as_two_code_units)
{
    // U+1F600 is two UTF-16 units; ranges are in units, pairs are not kept whole.
    MutableAttributedString string(QString::fromUtf8("a\xF0\x9F\x98\x80"
                                                     "b"));
    ASSERT_EQ(string.length(), 4);
    string.addAttribute(A, 1, TextRange(1, 2));
    EXPECT_EQ(describeRuns(string), QStringLiteral("0+1{} 1+2{a=1} 3+1{}"));
    string.addAttribute(B, 2, TextRange(2, 1)); // the low surrogate alone
    EXPECT_EQ(describeRuns(string), QStringLiteral("0+1{} 1+1{a=1} 2+1{a=1,b=2} 3+1{}"));
    // The insertion falls between the two halves of the pair. The new character takes the
    // attributes of the high surrogate before it, so the run at 1 grows to 2 and the low surrogate
    // moves to 3.
    string.replaceCharacters(TextRange(2, 0), QStringLiteral("x"));
    EXPECT_EQ(string.length(), 5);
    EXPECT_EQ(describeRuns(string), QStringLiteral("0+1{} 1+2{a=1} 3+1{a=1,b=2} 4+1{}"));
}

// Records each processEditing() call with the state it saw.
class RecordingString : public MutableAttributedString {
public:
    using MutableAttributedString::MutableAttributedString;

    struct Call {
        unsigned mask;
        TextRange range;
        qsizetype delta;
        bool operator==(const Call&) const = default;
    };
    std::vector<Call> calls;
    // Runs inside processEditing() after the call has been recorded. Edits it makes are therefore
    // not visible in that record, only in the string or in a further call.
    std::function<void(RecordingString&)> duringProcessing;

protected:
    void processEditing() override
    {
        calls.push_back({ editedMask(), editedRange(), changeInLength() });
        if (duringProcessing) {
            duringProcessing(*this);
        }
    }
};

using Call = RecordingString::Call;
// Stored as unsigned so that they can be combined with | and compared with the mask in a Call.
constexpr unsigned Chars = platform::EditedCharacters;
constexpr unsigned Attrs = platform::EditedAttributes;

TEST(AttributedStringEditing, nested_groups_process_once_with_union_range_and_net_change)
{
    RecordingString string(QStringLiteral("abcdefgh"));
    string.beginEditing();
    string.beginEditing();
    string.replaceCharacters(TextRange(2, 0), QStringLiteral("XY")); // abXYcdefgh, (2,2) +2
    string.deleteCharacters(TextRange(0, 1)); // bXYcdefgh, (0,0) -1
    string.endEditing();
    // Closing the inner group must not process anything: the outer one is still open, and the edit
    // after this line belongs to the same record.
    EXPECT_TRUE(string.calls.empty());
    EXPECT_TRUE(string.isEditing());
    string.addAttribute(A, 1, TextRange(5, 1));
    string.endEditing();
    // The insertion recorded [2,4), and deleting the first character moves it to [1,3). Joined
    // with the empty range at 0 that gives [0,3), and the attribute at 5 stretches it to [0,6).
    // The net change is +2 - 1 = 1.
    EXPECT_EQ(string.calls, (std::vector<Call> { { Chars | Attrs, { 0, 6 }, 1 } }));
    // After processing, the record is cleared. Otherwise the next edit would report this one's
    // range and length change again.
    EXPECT_EQ(string.editedMask(), 0u);
    EXPECT_TRUE(string.editedRange().isNotFound());
    EXPECT_EQ(string.changeInLength(), 0);
}

struct EditingCase {
    const char* name;
    std::function<void(RecordingString&)> edits;
    Call expected;
};

class EditingRanges : public ::testing::TestWithParam<EditingCase> { };

// Wrapping each row in a group means exactly one call is expected. Its range is in positions of
// the final text, not of the text each edit saw.
TEST_P(EditingRanges, recorded_range_follows_later_changes)
{
    RecordingString string(QStringLiteral("0123456789"));
    string.beginEditing();
    GetParam().edits(string);
    string.endEditing();
    EXPECT_EQ(string.calls, (std::vector<Call> { GetParam().expected }));
}

INSTANTIATE_TEST_SUITE_P(Table, EditingRanges,
    ::testing::Values(EditingCase { "later_insert_before_shifts_earlier_range",
                          [](auto& s) {
                              s.addAttribute(A, 1, { 6, 2 });
                              // Three characters go in before the recorded [6,8), which moves to
                              // [9,11). Together with the inserted [1,4) this gives [1,11), or
                              // start 1 and length 10.
                              s.replaceCharacters({ 1, 0 }, QStringLiteral("xyz"));
                          },
                          { Chars | Attrs, { 1, 10 }, 3 } },
        EditingCase { "delete_swallowing_earlier_range",
            [](auto& s) {
                s.addAttribute(A, 1, { 4, 2 });
                // The deletion of [2,8) contains the recorded [4,6), which shrinks to the point 2.
                // The range is empty, yet the attribute flag stays set.
                s.deleteCharacters({ 2, 6 });
            },
            { Chars | Attrs, { 2, 0 }, -6 } },
        EditingCase { "change_after_earlier_range",
            [](auto& s) {
                s.replaceCharacters({ 1, 1 }, QStringLiteral("ab"));
                // The first edit recorded [1,3) with +1. The deletion at 8 adds an empty range
                // there, so the union ends at 8 and the net change is 1 - 2 = -1.
                s.deleteCharacters({ 8, 2 });
            },
            { Chars, { 1, 7 }, -1 } },
        EditingCase { "insert_then_delete_it",
            [](auto& s) {
                s.replaceCharacters({ 3, 0 }, QStringLiteral("ab"));
                // The text is back to what it was, but the edit is still reported: the character
                // flag stays set with an empty range and a net change of 0.
                s.deleteCharacters({ 3, 2 });
            },
            { Chars, { 3, 0 }, 0 } },
        EditingCase { "attributes_only",
            [](auto& s) {
                s.addAttribute(A, 1, { 7, 1 });
                // Position 2 never had the attribute, and the removal still widens the record from
                // [7,8) to [2,8). The recorded range follows where edits were asked for, not where
                // values differ.
                s.removeAttribute(A, { 2, 1 });
            },
            { Attrs, { 2, 6 }, 0 } }),
    [](const auto& info) { return std::string(info.param.name); });

TEST(AttributedStringEditing, changes_outside_groups_process_each_and_empty_groups_none)
{
    RecordingString string(QStringLiteral("abc"));
    string.beginEditing();
    string.endEditing();
    // The text has three characters, so nothing is left of the range after clipping, and such a
    // change starts no processing.
    string.addAttribute(A, 1, TextRange(5, 2)); // clipped to nothing
    string.endEditing(); // unbalanced: ignored
    EXPECT_TRUE(string.calls.empty());

    string.append(QStringLiteral("d"));
    string.addAttribute(A, 1, TextRange(0, 1));
    // Without a group each change is processed at once, with its own mask and range. The append
    // reports the new character at 3, and the attribute change starts from a cleared record with
    // no length change.
    EXPECT_EQ(string.calls, (std::vector<Call> { { Chars, { 3, 1 }, 1 }, { Attrs, { 0, 1 }, 0 } }));
    EXPECT_FALSE(string.isEditing());
}

TEST(AttributedStringEditing, changes_made_while_processing_join_the_edit_without_recursion)
{
    RecordingString string(QStringLiteral("abc"));
    string.duringProcessing = [](RecordingString& s) {
        // Reads the mask while processing is under way, when it still describes the replacement.
        // The condition also keeps the hook from adding again in a call that reports attributes
        // alone.
        if (s.editedMask() & Chars) {
            s.addAttribute(B, 2, TextRange(0, 1));
        }
    };
    string.replaceCharacters(TextRange(1, 1), QStringLiteral("X"));
    // A count of 2 would mean that the change made by the hook was processed by itself or called
    // the hook again.
    ASSERT_EQ(string.calls.size(), 1u);
    EXPECT_EQ(describeRuns(string), QStringLiteral("0+1{b=2} 1+2{}"));
    // The hook's own change set a flag too. It must be cleared with the rest, or it would leak
    // into the next edit's record.
    EXPECT_EQ(string.editedMask(), 0u);
}

} // namespace
