#pragma once
// Each test program runs with its own temporary home directory, exported as
// QUILLMARK_HOME before any test starts; the container, the defaults suites
// and the per-process folders all live below it.

#include <QString>

namespace testsupport {

// The private home of this test process (created before the first test).
QString testHome();

// A fresh, empty directory below the test home, unique per call.
QString makeScratchDirectory(const QString& label);

} // namespace testsupport
