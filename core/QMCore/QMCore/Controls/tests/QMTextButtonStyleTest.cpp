/*
 * Checks which parts of a QMTextButtonStyle count towards equality: two styles that differ just in
 * their handler must match in isEqual() and hash(), and a change to any other constructor argument
 * must make them unequal.
 */
#include "QMCore/Editor/QMTextButtonStyle.h"

#include <gtest/gtest.h>

TEST(QMTextButtonStyle, equality_ignores_the_handler_only)
{
    const auto image = std::make_shared<const QImage>(4, 4, QImage::Format_ARGB32);
    const QString type = QMTextButtonStyle::makeTypeIdentifier(QStringLiteral("/src/Fixer.cpp"), QStringLiteral("place()"), 12);
    EXPECT_EQ(type, QStringLiteral("QMTextButtonStyleType-/src/Fixer.cpp.place().12"));

    int clicks = 0;
    const QMTextButtonStyle a(true, image, nullptr, type, [&](QObject*) { ++clicks; });
    const QMTextButtonStyle b(true, image, nullptr, type, nullptr);
    EXPECT_TRUE(a.isEqual(&b));
    EXPECT_EQ(a.hash(), b.hash());
    // Calls the handler directly with no sender, showing that it is kept although equality ignores
    // it.
    a.handler()(nullptr);
    EXPECT_EQ(clicks, 1);

    struct Case {
        const char* name;
        QMTextButtonStyle other;
    };
    // Each entry changes one argument of `a` and leaves the handler null, as in `b`, so the
    // inequality cannot come from the handler.
    const Case cases[] = {
        { "selection", QMTextButtonStyle(false, image, nullptr, type, nullptr) },
        { "selected image", QMTextButtonStyle(true, nullptr, nullptr, type, nullptr) },
        { "unselected image", QMTextButtonStyle(true, image, image, type, nullptr) },
        { "type", QMTextButtonStyle(true, image, nullptr, type + QLatin1Char('x'), nullptr) },
    };
    for (const Case& c : cases)
        EXPECT_FALSE(a.isEqual(&c.other)) << c.name;
    EXPECT_FALSE(a.isEqual(nullptr));
}
