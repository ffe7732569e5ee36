// The analytics event dictionary builders drop absent values.
#include "core/model/UsageEvents/QMPathlogEvent.h"

#include <gtest/gtest.h>

TEST(QMPathlogEvent, dictionary_builders_drop_absent_values)
{
    const std::vector<QMDictionaryPair> pairs = { { "a", 1 }, { "b", QVariant() }, { "c", QStringLiteral("3") } };
    const QVariantMap expected { { "a", 1 }, { "c", QStringLiteral("3") } };
    EXPECT_EQ(_dictof(pairs), expected);
    EXPECT_EQ(_mdictof(pairs), expected);
    EXPECT_TRUE(_dictof({}).isEmpty());
    EXPECT_TRUE(_dictof({ { "x", QVariant() } }).isEmpty());
    // A later key replaces an earlier one; an absent later value leaves it.
    EXPECT_EQ(_dictof({ { "k", 1 }, { "k", 2 } }), (QVariantMap { { "k", 2 } }));
    EXPECT_EQ(_dictof({ { "k", 1 }, { "k", QVariant() } }), (QVariantMap { { "k", 1 } }));
}
