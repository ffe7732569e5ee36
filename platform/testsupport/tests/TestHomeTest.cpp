// Scratch directories below the test home: fresh and empty on every call, also when another process
// sharing the home (a death test's child) counts from zero again.
#include "platform/testsupport/TestHome.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QRegularExpression>

TEST(TestHome, a_scratch_name_another_process_took_is_passed_over)
{
    const QString first = testsupport::makeScratchDirectory(QStringLiteral("taken"));
    const QRegularExpressionMatch number = QRegularExpression(QStringLiteral("-(\\d+)$")).match(first);
    ASSERT_TRUE(number.hasMatch()) << first.toStdString();
    // What the next call would have named its directory, made and used by
    // someone else first.
    const QString next = QDir(testsupport::testHome())
                             .filePath(QStringLiteral("scratch-taken-%1").arg(number.captured(1).toInt() + 1));
    ASSERT_TRUE(QDir().mkdir(next));
    QFile theirs(QDir(next).filePath(QStringLiteral("Store.sqlite")));
    ASSERT_TRUE(theirs.open(QIODevice::WriteOnly));
    theirs.close();

    const QString second = testsupport::makeScratchDirectory(QStringLiteral("taken"));
    EXPECT_NE(second, next);
    EXPECT_NE(second, first);
    EXPECT_TRUE(QDir(second).isEmpty()) << second.toStdString();
    EXPECT_TRUE(QFile::exists(QDir(next).filePath(QStringLiteral("Store.sqlite")))) << "theirs stays";
}
