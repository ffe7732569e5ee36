// Debugger detection decided by the tracer line of the process status.
#include "core/foundation/Support/QMDebuggerIsAttached.h"

#include <gtest/gtest.h>

#include <QFile>

TEST(QMDebuggerTest, the_tracer_line_of_the_process_status_decides)
{
    struct Case {
        const char* status;
        long long tracer;
    };
    const Case cases[] = {
        { "Name:\tquillmark\nState:\tR (running)\nTracerPid:\t0\nUid:\t0\n", 0 },
        { "Name:\tquillmark\nTracerPid:\t4242\nUid:\t0\n", 4242 },
        { "Name:\tquillmark\nUid:\t0\n", 0 },
        { "TracerPid:\tgarbage\n", 0 },
        { "", 0 },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.status);
        EXPECT_EQ(QMTracerPidFromProcessStatus(QByteArray(c.status)), c.tracer);
    }
    // This process answers from its own status (a test run may be traced).
    QFile status(QStringLiteral("/proc/self/status"));
    ASSERT_TRUE(status.open(QIODevice::ReadOnly));
    EXPECT_EQ(QMDebuggerIsAttached(), QMTracerPidFromProcessStatus(status.readAll()) != 0);
}
