#pragma once
// Runs this test program again as a second process of the system, in a
// helper mode chosen by an environment variable. The child shares the
// parent's private home, so both see the same preferences directory.

#include <QMap>
#include <QProcess>
#include <QString>

#include <memory>

namespace defaults_test {

inline constexpr const char* kHelperModeVariable = "QM_DEFAULTS_TEST_HELPER";

// Starts the helper; `environment` is added to the child's environment.
std::unique_ptr<QProcess> startHelper(const QString& mode, const QMap<QString, QString>& environment = {});

// Waits for the helper to end (generous timeout, only against hangs). True
// when it exited normally with status 0; its output is returned in `output`.
bool finishHelper(QProcess& process, QString* output = nullptr);

// Starts, waits and checks in one go.
bool runHelper(const QString& mode, const QMap<QString, QString>& environment = {}, QString* output = nullptr);

// A suite name no other test of this run uses.
QString uniqueSuiteName(const QString& label);

} // namespace defaults_test
