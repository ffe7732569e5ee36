#pragma once
// Process-wide objects (the `shared()` of a class) are installed by the
// composition root of each program, in order, before anything reaches them.
// Reaching one that was not installed is a wiring fault of that program:
//   - debug builds stop with a message naming the object and the program;
//   - other builds log that message once per object, and the object's own
//     shared() goes on with the inert fallback it documents, so a user never
//     loses work to the fault.
// Tests catch the reports instead with MissingSharedObjects. Once the
// outermost composition has ended the process is ending: work still running
// then meets the fallbacks without a report.
//
// Composition is the root's record of what it installed: each step installs
// at once, and the steps are torn down in reverse order when it ends.

#include "platform_foundation_export.h"
#include <QString>
#include <QStringList>

#include <functional>
#include <vector>

namespace platform {

// `name` is the accessor that was reached ("QMTempPrefs::shared()").
PLATFORM_FOUNDATION_EXPORT void sharedObjectMissing(const char* name);

// While one lives, reports go to it rather than to the log (innermost wins;
// any thread). For tests that check what a composition installs.
class PLATFORM_FOUNDATION_EXPORT MissingSharedObjects {
public:
    MissingSharedObjects();
    ~MissingSharedObjects();
    MissingSharedObjects(const MissingSharedObjects&) = delete;
    MissingSharedObjects& operator=(const MissingSharedObjects&) = delete;

    // Each name once, in the order first reported.
    QStringList names() const;
    void clear();

private:
    friend PLATFORM_FOUNDATION_EXPORT void sharedObjectMissing(const char* name);
    void record(const QString& name);

    mutable std::vector<QString> m_names;
    MissingSharedObjects* m_outer = nullptr;
};

class PLATFORM_FOUNDATION_EXPORT Composition {
public:
    explicit Composition(QString program);
    ~Composition(); // tears down in reverse
    Composition(const Composition&) = delete;
    Composition& operator=(const Composition&) = delete;

    // Runs `install` now; `teardown` runs when the composition ends.
    void install(const QString& name, const std::function<void()>& install, std::function<void()> teardown);

    const QString& program() const { return m_program; }
    // In the order installed.
    QStringList installed() const;

    // The program whose composition is alive, for the fault's message.
    static QString currentProgram();
    // True once the outermost composition of the process ended: the process
    // is ending.
    static bool processCompositionEnded();

private:
    struct Step {
        QString name;
        std::function<void()> teardown;
    };
    QString m_program;
    std::vector<Step> m_steps;
    Composition* m_outer = nullptr;
};

} // namespace platform
