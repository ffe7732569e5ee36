#pragma once
// Whether this process is a test runner: its executable is named "xctest", or
// its environment holds "XCTestConfigurationFilePath" (any value). The
// environment is read afresh on each call.

#include "qmcorefoundation_export.h"
#include <QMap>
#include <QString>

inline const QString QMTestConfigurationEnvironmentKey = QStringLiteral("XCTestConfigurationFilePath");

QMCOREFOUNDATION_EXPORT bool isTestingProcess();
QMCOREFOUNDATION_EXPORT bool isTestingProcess(const QString& processName, const QMap<QString, QString>& environment);
