#pragma once
// Runs this test program again as a second process of the system, limited to
// one helper test (a DISABLED_ test, so it never runs on its own). The child
// inherits the parent's private home, so both see the same container.

#include <QMap>
#include <QProcess>
#include <QString>

#include <memory>

namespace testsupport {

struct SelfRun {
    bool started = false;
    bool finished = false; // false: killed after the timeout
    int exitCode = -1; // -1 when the child crashed or was killed
    qint64 processIdentifier = 0;
    QString output; // stdout and stderr together

    bool succeeded() const { return finished && exitCode == 0; }
    // True when GoogleTest reports exactly one test run, passed and not skipped.
    bool helperPassed() const;
};

// Starts the child with `--gtest_filter=<gtestFilter>`. `environment` values
// replace inherited ones; a null QString removes the variable.
std::unique_ptr<QProcess> startSelf(const QString& gtestFilter, const QMap<QString, QString>& environment = {});

// Waits for a child started by startSelf (the timeout only guards against
// hangs; a child still running then is killed) and collects its result.
SelfRun finishSelf(QProcess& process, int timeoutMs = 240000);

SelfRun runSelf(const QString& gtestFilter, const QMap<QString, QString>& environment = {}, int timeoutMs = 240000);

} // namespace testsupport
