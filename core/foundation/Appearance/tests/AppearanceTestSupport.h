#pragma once
// Helpers used by several Appearance tests. Kept here once: the tests of a
// folder are compiled together, where two file-local copies would collide.

#include <QColor>
#include <QGuiApplication>
#include <QString>

#include <cstdio>
#include <cstdlib>
#include <functional>

namespace appearancetest {

// The colour as "red,green,blue,alpha" in 0-255 components, for readable failures.
inline QString rgba(const QColor& color)
{
    const QColor rgb = color.toRgb();
    return QStringLiteral("%1,%2,%3,%4").arg(rgb.red()).arg(rgb.green()).arg(rgb.blue()).arg(rgb.alpha());
}

// What needs a GUI application, which the test program does not have: run
// in a child process (a death test's), which makes an offscreen one, hands
// `checks` the check to call for each condition (a failed one is printed)
// and answers how many failed, for the child's exit code.
using GuiCheck = std::function<void(bool ok, const char* what)>;
inline int failedChecksInGuiApplication(const std::function<void(const GuiCheck& check)>& checks)
{
    setenv("QT_QPA_PLATFORM", "offscreen", 1);
    int argc = 1;
    char name[] = "appearance";
    char* argv[] = { name, nullptr };
    QGuiApplication app(argc, argv);
    int failures = 0;
    checks([&failures](bool ok, const char* what) {
        if (!ok) {
            std::fprintf(stderr, "FAILED: %s\n", what);
            ++failures;
        }
    });
    std::fflush(stderr);
    return failures;
}

} // namespace appearancetest
