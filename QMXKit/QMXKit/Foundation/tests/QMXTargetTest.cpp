#include "QMXKit/Foundation/QMXTarget.h"

#include <gtest/gtest.h>

TEST(QMXTarget, the_process_kind_comes_from_case_sensitive_keys_in_the_path)
{
    const struct {
        const char* path;
        QMXTarget expected;
    } cases[] = {
        { "/opt/Quillmark.app/Contents/PlugIns/Quillmark Safari Extension.appex/Contents/MacOS/ext", QMXTarget::safari },
        { "/opt/Quillmark.app/Contents/PlugIns/Quillmark Share Extension.appex/x", QMXTarget::share },
        { "/usr/lib/quillmark/quillmark agent/bin/helper", QMXTarget::agent },
        { "/usr/lib/quillmark/Quillmark Agent/bin/helper", QMXTarget::mac },
        { "/usr/bin/quillmark", QMXTarget::mac },
        { "", QMXTarget::unknown },
    };
    for (const auto& row : cases)
        EXPECT_EQ(QMXTargets::forExecutablePath(QString::fromUtf8(row.path)), row.expected) << row.path;
    EXPECT_EQ(QMXTargets::current(), QMXTarget::mac) << "a test program";
}
