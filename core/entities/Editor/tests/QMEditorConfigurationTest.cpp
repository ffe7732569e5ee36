// The editor configuration's validator is stored and called, and auto-link detection needs a true
// run.
#include "core/entities/Editor/Editing/QMEditorConfiguration.h"

#include "core/entities/Editor/Styles/QMTextAttributes.h"

#include <gtest/gtest.h>

using platform::AttributedString;
using platform::MutableAttributedString;
using platform::TextRange;

namespace {

// The accessor tests false before a validator is set, returns the stored callable afterwards, and
// tests false again once an empty one is stored.
TEST(QMEditorConfiguration, validatorIsStoredAndCalledWithTextAndRange)
{
    QMEditorConfiguration configuration;
    EXPECT_FALSE(configuration.automaticHeaderValidator());

    int calls = 0;
    TextRange seen;
    // The lambda captures calls and seen by reference, so the stored validator writes to these
    // locals whenever it runs.
    configuration.setAutomaticHeaderValidator([&](const AttributedString& text, TextRange range) {
        ++calls;
        seen = range;
        return text.length() < 10;
    });
    const auto& validator = configuration.automaticHeaderValidator();
    ASSERT_TRUE(validator);
    // "short" has 5 characters and passes the limit of 10, while "much too long" has 13 and fails.
    // seen keeps the last range only, hence (1, 2) below.
    EXPECT_TRUE(validator(AttributedString(QStringLiteral("short")), TextRange(0, 5)));
    EXPECT_FALSE(validator(AttributedString(QStringLiteral("much too long")), TextRange(1, 2)));
    EXPECT_EQ(calls, 2);
    EXPECT_EQ(seen, TextRange(1, 2));

    configuration.setAutomaticHeaderValidator({});
    EXPECT_FALSE(configuration.automaticHeaderValidator());
}

TEST(QMEditorConfiguration, containsAutoLinkURLNeedsATrueRun)
{
    struct Case {
        const char* name;
        QVariant value;
        bool expected;
    };
    // The number 1 counts as true but the string "true" does not, so a bare QVariant::toBool(),
    // which accepts that string, would fail this table.
    const Case cases[] = {
        { "absent", QVariant(), false },
        { "false", QVariant(false), false },
        { "true", QVariant(true), true },
        { "number one", QVariant(1), true },
        { "number zero", QVariant(0), false },
        { "string", QVariant(QStringLiteral("true")), false },
    };
    for (const auto& c : cases) {
        MutableAttributedString text(QStringLiteral("see www.example.com now"));
        // An invalid value means the attribute is not added at all. The link starts at 4, after
        // "see ", and is 15 characters long.
        if (c.value.isValid())
            text.addAttribute(QMTextAttributes::autoLinkURL(), c.value, TextRange(4, 15));
        EXPECT_EQ(containsAutoLinkURL(text), c.expected) << c.name;
    }
    // The false run over 0 to 2 comes first, so the search has to go on past it to the single true
    // character at 4.
    MutableAttributedString mixed(QStringLiteral("abcdef"));
    mixed.addAttribute(QMTextAttributes::autoLinkURL(), false, TextRange(0, 3));
    mixed.addAttribute(QMTextAttributes::autoLinkURL(), true, TextRange(4, 1));
    EXPECT_TRUE(containsAutoLinkURL(mixed));
    EXPECT_FALSE(containsAutoLinkURL(AttributedString()));
}

} // namespace
