#pragma once
// Runs this test program again as a child process limited to one helper
// test (a DISABLED_ test, so it never runs on its own), with changed
// environment, and collects its result.

#include <QMap>
#include <QString>
#include <QStringList>

namespace foundationtests {

struct ChildResult {
    bool started = false;
    bool finished = false; // false: killed after the timeout
    int exitCode = -1;
    qint64 processIdentifier = 0;
    QString output;        // stdout and stderr together
    // True when gtest reports exactly one test run and passed.
    bool helperPassed() const;
};

// `environment` values replace inherited ones; a null QString removes the
// variable. Gives up (and kills the child) after `timeoutMs`.
ChildResult runHelperTest(const QString& gtestFilter, const QMap<QString, QString>& environment, int timeoutMs = 60000);

} // namespace foundationtests
