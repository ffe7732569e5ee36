// Embedded content styles: plain styles, equality over every value, independent mutable copies,
// signed zero and NaN.
#include "core/entities/Editor/Styles/QMTextEmbeddedContentStyle.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

TEST(QMTextEmbeddedContentStyle, plain_styles_are_zero_and_equal)
{
    const QMTextEmbeddedContentStyle a;
    const QMMutableTextEmbeddedContentStyle b;
    EXPECT_TRUE(a.isEqual(&b));
    EXPECT_TRUE(b.isEqual(&a));
    EXPECT_EQ(a.hash(), b.hash());
    EXPECT_EQ(a.insets(), QMEdgeInsets::zero());
    EXPECT_EQ(a.size(), QSizeF(0, 0));
    EXPECT_FALSE(a.isEqual(nullptr));
}

TEST(QMTextEmbeddedContentStyle, every_value_takes_part_in_equality)
{
    const QMTextEmbeddedContentStyle base(QSizeF(100, 50), QMEdgeInsets { 1, 2, 3, 4 });
    const QSizeF sizes[] = { QSizeF(101, 50), QSizeF(100, 51) };
    for (const QSizeF& size : sizes)
        EXPECT_FALSE(base.isEqual(std::make_shared<QMTextEmbeddedContentStyle>(size, base.insets()).get()));
    const QMEdgeInsets insets[] = { { 9, 2, 3, 4 }, { 1, 9, 3, 4 }, { 1, 2, 9, 4 }, { 1, 2, 3, 9 } };
    for (const QMEdgeInsets& inset : insets)
        EXPECT_FALSE(base.isEqual(std::make_shared<QMTextEmbeddedContentStyle>(base.size(), inset).get()));
    // QSizeF's own comparison is fuzzy; this one is exact.
    EXPECT_FALSE(
        base.isEqual(std::make_shared<QMTextEmbeddedContentStyle>(QSizeF(100 + 1e-13, 50), base.insets()).get()));
}

TEST(QMTextEmbeddedContentStyle, mutable_copy_is_independent)
{
    const QMTextEmbeddedContentStyle original(QSizeF(10, 20), QMEdgeInsets { 1, 1, 1, 1 });
    const auto copy = original.typedMutableCopy();
    EXPECT_TRUE(copy->isEqual(&original));
    copy->setSize(QSizeF(11, 20));
    EXPECT_FALSE(copy->isEqual(&original));
    EXPECT_EQ(original.size(), QSizeF(10, 20));
}

TEST(QMTextEmbeddedContentStyle, signed_zero_and_nan)
{
    const QMTextEmbeddedContentStyle positive(QSizeF(0, 0), QMEdgeInsets { 0, 0, 0, 0 });
    const QMTextEmbeddedContentStyle negative(QSizeF(-0.0, 0), QMEdgeInsets { -0.0, 0, -0.0, 0 });
    EXPECT_TRUE(positive.isEqual(&negative));
    EXPECT_EQ(positive.hash(), negative.hash());

    const QMTextEmbeddedContentStyle nan(QSizeF(std::numeric_limits<double>::quiet_NaN(), 1), QMEdgeInsets {});
    EXPECT_FALSE(nan.isEqual(&nan));
}
