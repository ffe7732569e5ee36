#pragma once
// Whether this process is a test runner: its executable is named "xctest", or
// its environment holds "XCTestConfigurationFilePath" (any value). The
// environment is read afresh on each call.

#include <QMap>
#include <QString>

inline const QString QMTestConfigurationEnvironmentKey = QStringLiteral("XCTestConfigurationFilePath");

bool isTestingProcess();
bool isTestingProcess(const QString& processName, const QMap<QString, QString>& environment);
