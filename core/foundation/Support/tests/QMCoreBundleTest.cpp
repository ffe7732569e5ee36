// The core bundle: it is the core's own, both forms of a name give the same image, unknown names
// give none.
#include "core/foundation/Support/QMCoreBundle.h"

#include "platform/foundation/Process/Bundle.h"

#include <gtest/gtest.h>

namespace {

QString coreBundlePrefix()
{
    return QMCoreBundle::bundle().bundleIdentifier() + QLatin1Char('-');
}

TEST(QMCoreBundle, theBundleIsTheCoresOwn)
{
    EXPECT_EQ(QMCoreBundle::bundle().bundleIdentifier(), QStringLiteral("com.fernwright.QMCore"));
    EXPECT_FALSE(QMCoreBundle::bundle().pathForResource(QStringLiteral("Colors"), QStringLiteral("json")).isEmpty());
}

TEST(QMCoreBundle, bothFormsOfANameAnswerTheSameImage)
{
    // Plain name first, then the prefixed one.
    const auto plain = QMCoreBundle::imageNamed(QStringLiteral("one-color-logo"));
    ASSERT_TRUE(plain);
    EXPECT_FALSE(plain->isNull());
    EXPECT_EQ(QMCoreBundle::imageNamed(coreBundlePrefix() + QStringLiteral("one-color-logo")), plain);
    EXPECT_EQ(QMCoreBundle::imageNamed(QStringLiteral("one-color-logo")), plain);

    // Prefixed name first, then the plain one.
    const auto prefixed = QMCoreBundle::imageNamed(coreBundlePrefix() + QStringLiteral("mediapicker-check"));
    ASSERT_TRUE(prefixed);
    EXPECT_EQ(QMCoreBundle::imageNamed(QStringLiteral("mediapicker-check")), prefixed);
    EXPECT_NE(prefixed, plain);
}

TEST(QMCoreBundle, namesWithoutAResourceAnswerNone)
{
    const QString cases[] = {
        QStringLiteral("no-such-image"),
        coreBundlePrefix() + QStringLiteral("no-such-image"),
        // The coreBundlePrefix inside a name is no coreBundlePrefix: it gets one in front and
        // names no resource.
        QStringLiteral("x") + coreBundlePrefix() + QStringLiteral("one-color-logo"),
        QString(),
    };
    for (const QString& name : cases) {
        EXPECT_EQ(QMCoreBundle::imageNamed(name), nullptr) << name.toStdString();
        EXPECT_EQ(QMCoreBundle::imageNamed(name), nullptr) << "asked again: " << name.toStdString();
    }
}

} // namespace
