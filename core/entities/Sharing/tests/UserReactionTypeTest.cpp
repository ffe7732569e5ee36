// Reaction types: parsing old and new names, display order, most used.

#include "core/entities/Sharing/UserReactionType.h"

#include <gtest/gtest.h>

namespace {

using T = UserReactionType;

TEST(UserReactionTypeTest, parses_raw_values_and_the_two_older_names_only)
{
    // Matching is exact, with no trimming and no folding of case. Of the older names, "surprised"
    // is accepted but the near miss "surprise" is not.
    const struct {
        const char* raw;
        std::optional<T> type;
    } cases[] = {
        { "angry", T::angry },
        { "care", T::care },
        { "haha", T::haha },
        { "like", T::like },
        { "love", T::love },
        { "sad", T::sad },
        { "wow", T::wow },
        { "laugh", T::haha },
        { "surprised", T::wow },
        { "surprise", std::nullopt },
        { "Like", std::nullopt },
        { "LIKE", std::nullopt },
        { " like", std::nullopt },
        { "", std::nullopt },
    };
    for (const auto& c : cases)
        EXPECT_EQ(UserReactionTypeFromRawValue(QString::fromLatin1(c.raw)), c.type) << c.raw;
    // Each type's own raw value has to parse back to it, which catches a type added to the list
    // without a matching parse.
    for (T type : UserReactionTypeAllCases)
        EXPECT_EQ(UserReactionTypeFromRawValue(rawValue(type)), type);
}

TEST(UserReactionTypeTest, view_priority_orders_like_first_and_angry_last)
{
    QList<T> ordered(UserReactionTypeAllCases.begin(), UserReactionTypeAllCases.end());
    // A lower priority value comes first. std::sort doesn't keep the order of equals, so the
    // expected list also relies on the values being distinct.
    std::sort(ordered.begin(), ordered.end(), [](T a, T b) { return viewPriority(a) < viewPriority(b); });
    EXPECT_EQ(ordered, (QList<T> { T::like, T::love, T::care, T::haha, T::wow, T::sad, T::angry }));
    EXPECT_EQ(displayName(T::haha), QStringLiteral("Haha"));
    EXPECT_EQ(displayName(T::like), QStringLiteral("Like"));
}

TEST(UserReactionTypeTest, most_used_ranks_by_count_then_priority)
{
    // Counts decide first: three angry beat two like. Ties go to the view priority, so sad and wow
    // with two each give wow, then sad, and the single like is left out. One type alone has no
    // second, however often it occurs.
    const struct {
        QList<T> types;
        std::optional<T> most;
        std::optional<T> second;
    } cases[] = {
        { {}, std::nullopt, std::nullopt },
        { { T::angry }, T::angry, std::nullopt },
        { { T::love, T::like }, T::like, T::love },
        { { T::sad, T::sad, T::wow, T::wow, T::like }, T::wow, T::sad },
        { { T::angry, T::angry, T::angry, T::like, T::like }, T::angry, T::like },
        { { T::care, T::care }, T::care, std::nullopt },
    };
    for (const auto& c : cases) {
        EXPECT_EQ(mostUsed(c.types), c.most) << c.types.size();
        EXPECT_EQ(secondMostUsed(c.types), c.second) << c.types.size();
    }
}

} // namespace
