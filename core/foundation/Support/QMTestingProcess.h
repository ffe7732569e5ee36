#pragma once
// Whether this process is a test runner. A shipped program never is: only a
// test program says so (setTestingProcess, from its main or a fixture), and
// no environment variable changes it, since what a test runner skips (the
// data version and single-instance guards, migrations, reported save errors)
// is what keeps a user's store safe.

#include "qmcorefoundation_export.h"
#include <QMap>
#include <QString>

inline const QString QMTestConfigurationEnvironmentKey = QStringLiteral("XCTestConfigurationFilePath");

// False unless a test program set it.
QMCOREFOUNDATION_EXPORT bool isTestingProcess();
QMCOREFOUNDATION_EXPORT void setTestingProcess(bool testing);

// How a test runner is told among processes: its executable named "xctest",
// or the configuration key in its environment (any value). A test program's
// launcher may read it to decide what to hand setTestingProcess; the
// running process never reads its own environment for it.
QMCOREFOUNDATION_EXPORT bool isTestingProcess(const QString& processName, const QMap<QString, QString>& environment);
