// Collection helpers: grouping caps, keyed-by, safe access and removal, sorting, joining and joined
// attributed strings.
#include "core/foundation/Collections/QMCollectionUtilities.h"
#include "core/foundation/Collections/QMSortingAndJoining.h"

#include <gtest/gtest.h>

#include <QString>
#include <QStringList>

#include <vector>

namespace {

// Checks the collection helpers against small literal lists, mostly as tables of input and
// expected result. Grouping and keying share this function as their key: it returns the first
// character, and nothing for an empty string, which makes "" the element without a key. Joining is
// tried on a small text type defined here and on attributed strings, whose attributes must survive
// at the right positions.
std::optional<QChar> letter(const QString& s)
{
    if (s.isEmpty())
        return std::nullopt;
    return s.at(0);
}

// A Joinable that records how it was built, to check the order of joins.
struct Piece {
    QString text;
    // Together with operator+ this satisfies the default JoinableTraits, so the type needs no
    // specialisation.
    static Piece empty() { return { QStringLiteral("") }; }
    Piece operator+(const Piece& other) const { return { text + other.text }; }
};

} // namespace

TEST(QMCollectionUtilities, grouped_by_caps_groups_not_group_sizes)
{
    // With a limit of 2, a1 and b1 open the two groups and c1 and c2 are dropped, yet a2 and b2
    // still join because their groups exist.
    const QStringList items { "a1", "b1", "", "c1", "a2", "b2", "c2" };
    const struct {
        std::optional<qsizetype> limit;
        QHash<QChar, QList<QString>> expected;
    } cases[] = {
        { 2, { { 'a', { "a1", "a2" } }, { 'b', { "b1", "b2" } } } },
        { std::nullopt, { { 'a', { "a1", "a2" } }, { 'b', { "b1", "b2" } }, { 'c', { "c1", "c2" } } } },
        { 0, {} },
        { -1, {} },
        { 10, { { 'a', { "a1", "a2" } }, { 'b', { "b1", "b2" } }, { 'c', { "c1", "c2" } } } },
    };
    // The 999 only labels the case without a limit in a failure message.
    for (const auto& c : cases)
        EXPECT_EQ(groupedBy(items, letter, c.limit), c.expected) << c.limit.value_or(999);

    // Keyless elements do not use up a group.
    const QStringList keylessFirst { "", "", "x1", "y1" };
    // Both empty strings are skipped before the limit is looked at, leaving room for x and y.
    EXPECT_EQ(groupedBy(keylessFirst, letter, 2).size(), 2);
}

TEST(QMCollectionUtilities, keyed_by_keeps_the_last_element_per_key)
{
    const std::vector<QString> items { "x1", "x2", "", "y1" };
    const QHash<QChar, QString> keyed = keyedBy(items, letter);
    EXPECT_EQ(keyed, (QHash<QChar, QString> { { 'x', "x2" }, { 'y', "y1" } }));
}

TEST(QMCollectionUtilities, safe_access_and_removal)
{
    const QList<int> numbers { 1, 2, 3 };
    EXPECT_EQ(safeAt(numbers, -1), std::nullopt);
    // For three elements, 3 is the first index past the end and 2 the last valid one.
    EXPECT_EQ(safeAt(numbers, 3), std::nullopt);
    EXPECT_EQ(safeAt(QList<int> {}, 0), std::nullopt);
    EXPECT_EQ(safeAt(numbers, 2), 3);
    EXPECT_EQ(safeAt(numbers, 0), 1);

    // In the last case 2, 1 and 1 empty the list, and the third 1 finds nothing and changes
    // nothing.
    const struct {
        QList<int> list;
        QList<int> remove;
        QList<int> expected;
    } cases[] = {
        { { 1, 2, 1 }, { 1 }, { 2, 1 } },
        { { 1, 2, 1 }, { 1, 1 }, { 2 } },
        { { 1, 2, 1 }, { 5 }, { 1, 2, 1 } },
        { { 1, 2, 1 }, { 2, 1, 1, 1 }, {} },
    };
    // Taken by value because the table is const and removeObjects() edits its list in place.
    for (auto c : cases) {
        removeObjects(c.list, c.remove);
        // Compared as std::vector: Qt's == on empty lists trips UBSan.
        EXPECT_EQ(
            std::vector<int>(c.list.begin(), c.list.end()), std::vector<int>(c.expected.begin(), c.expected.end()));
    }
    QList<int> single { 1, 2, 1 };
    removeObject(single, 1);
    EXPECT_EQ(single, (QList<int> { 2, 1 }));

    EXPECT_EQ(asSet(QList<int> { 1, 2, 1 }), (QSet<int> { 1, 2 }));
    EXPECT_TRUE(prefix(numbers, 0).isEmpty());
    EXPECT_EQ(prefix(numbers, 2), (QList<int> { 1, 2 }));
    // A count beyond the size is cut down to the size.
    EXPECT_EQ(prefix(numbers, 10), numbers);
}

TEST(QMSortingAndJoining, sorted_by_key_and_default)
{
    const QStringList words { "ccc", "a", "bb" };
    EXPECT_EQ(sortedBy(words, [](const QString& s) { return s.size(); }), (QList<QString> { "a", "bb", "ccc" }));

    struct Item {
        QString name;
        std::optional<int> rank;
    };
    // The item without a rank sorts as 0, which places it between -1 and 1.
    const std::vector<Item> items { { "minus", -1 }, { "none", std::nullopt }, { "two", 2 }, { "one", 1 } };
    int defaultCalls = 0;
    const QList<Item> sorted = sortedBy(
        items, [](const Item& i) { return i.rank; },
        [&] {
            ++defaultCalls;
            return 0;
        });
    QStringList names;
    for (const Item& i : sorted)
        names << i.name;
    EXPECT_EQ(names, (QStringList { "minus", "none", "one", "two" }));
    // How often the fallback runs depends on the comparisons std::sort makes, so only its use is
    // checked, not a number.
    EXPECT_GT(defaultCalls, 0);
}

TEST(QMSortingAndJoining, joined_puts_separators_only_between)
{
    static_assert(Joinable<Piece>);
    // int has operator+ but no static empty(), so it fails the concept.
    static_assert(!Joinable<int>);
    const QList<Piece> three { { "a" }, { "b" }, { "c" } };
    EXPECT_EQ(joined(three, std::optional<Piece>(Piece { ", " })).text, QStringLiteral("a, b, c"));
    // Without a separator argument T cannot be deduced from the collection, so it is named
    // explicitly.
    EXPECT_EQ(joined<Piece>(three).text, QStringLiteral("abc"));
    EXPECT_EQ(joined(QList<Piece> { { "only" } }, std::optional<Piece>(Piece { "-" })).text, QStringLiteral("only"));
    // With no elements the loop never runs and the neutral value comes back without a separator.
    EXPECT_EQ(joined(QList<Piece> {}, std::optional<Piece>(Piece { "-" })).text, QStringLiteral(""));
}

TEST(QMSortingAndJoining, attributed_strings_join_with_their_attributes)
{
    static_assert(Joinable<platform::AttributedString>);
    const platform::TextAttributes bold { { "bold", true } };
    const QList<platform::AttributedString> parts { platform::AttributedString("one", bold),
        platform::AttributedString("two") };
    const platform::AttributedString plain = joined<platform::AttributedString>(parts);
    EXPECT_EQ(plain.string(), "onetwo");
    EXPECT_EQ(plain.attributesAt(0), bold);
    // "one" fills positions 0 to 2, so position 3 is the first character of "two", which carries
    // no attributes.
    EXPECT_TRUE(plain.attributesAt(3).isEmpty());

    const platform::AttributedString separated
        = joined(parts, std::optional(platform::AttributedString(", ", { { "sep", 1 } })));
    EXPECT_EQ(separated.string(), "one, two");
    // Here position 3 is the comma, so the separator has kept its own attribute.
    EXPECT_EQ(separated.attributesAt(3).value("sep"), 1);
    EXPECT_TRUE(joined<platform::AttributedString>(QList<platform::AttributedString> {}).string().isEmpty());
}
