#pragma once
// Shared pieces of the preferences tests: a preferences class with one
// property of every type, unique suite names, waiting helpers, and the helper
// process that plays a second process of the system.

#include "core/foundation/Preferences/QMPrefsAbstract.h"

#include <QMap>
#include <QProcess>
#include <QString>

#include <chrono>
#include <functional>
#include <memory>

#define QM_TEST_PREF_PROPERTIES(X)                                                                                     \
    X(Bool, isEnabled, setIsEnabled)                                                                                   \
    X(Integer, count, setCount)                                                                                        \
    X(Float, fontSize, setFontSize)                                                                                    \
    X(Double, ratio, setRatio)                                                                                         \
    X(String, title, setTitle)                                                                                         \
    X(Date, lastSeen, setLastSeen)                                                                                     \
    X(Data, blob, setBlob)                                                                                             \
    X(Array, tags, setTags)                                                                                            \
    X(Dictionary, settings, setSettings)                                                                               \
    X(Bool, reportUsageMetrics, setReportUsageMetrics)                                                                 \
    X(String, _hidden, set_hidden)

class TestPrefs : public QMPrefsAbstract {
public:
    explicit TestPrefs(CreationKey key)
        : QMPrefsAbstract(key)
    {
    }
    QM_TEST_PREF_PROPERTIES(QM_PREF_PROPERTY)
    QM_PREF_PROPERTY_TABLE(QM_TEST_PREF_PROPERTIES, QMPrefsAbstract)
    const char* className() const override { return "TestPrefs"; }
};

namespace prefs_test {

// A suite name no other test of this run (or of a helper process) uses.
QString uniqueSuiteName(const QString& label);

// A namespace no other test of this process uses: registered defaults last
// for the whole process.
QString uniqueNamespace(const QString& label);

std::shared_ptr<TestPrefs> makeTestPrefs(const std::optional<QString>& suite, const std::optional<QString>& ns);

// Waits while processing events and the main queue; the timeout only guards
// against hangs.
bool waitFor(const std::function<bool()>& done, std::chrono::milliseconds timeout = std::chrono::seconds(60));

inline constexpr const char* kHelperModeVariable = "QM_PREFS_TEST_HELPER";
// Runs this test program again in helper mode `mode` (see PrefsHelperModes.cpp)
// and returns whether it succeeded; its output goes to `output`.
bool runHelper(const QString& mode, const QMap<QString, QString>& environment, QString* output);

} // namespace prefs_test
