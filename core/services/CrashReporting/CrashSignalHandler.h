#pragma once
// Writes a crash report when the process receives SIGSEGV, SIGABRT, SIGBUS,
// SIGILL or SIGFPE.
//
// The handler makes only async-signal-safe calls: it writes a fresh hidden
// file ".<seconds>-<pid>.partial" in the reports directory with open(2) and
// write(2) (the fixed header given at install, then the signal, its code,
// the faulting address and the stack from backtrace(), which install() calls
// once beforehand so that it never loads code inside the handler), syncs it
// and renames it to "<seconds>-<pid>.qmcrash". A reader therefore never sees
// half a report under the final name. The handler then puts back the
// disposition it replaced (or the default one) and raises the signal again,
// so the process still ends by that signal. Handlers run on an alternate
// stack, set up for the installing thread, so that a stack overflow there is
// still reported.

#include "qmcoreservices_export.h"
#include "platform/foundation/QMError.h"

#include <QByteArray>
#include <QString>

namespace platform {

class QMCORESERVICES_TESTING_EXPORT CrashSignalHandler {
public:
    // The file-name suffix of a finished report.
    static constexpr const char* reportSuffix = ".qmcrash";

    // Installs the handlers (replacing an earlier installation of ours).
    // `directory` must exist; `header` is written at the top of every
    // report (truncated to 4 KiB). Fails when the path is too long.
    static QMStatus install(const QString& directory, const QByteArray& header);
    // Puts the replaced dispositions back.
    static void uninstall();
    static bool isInstalled();
};

} // namespace platform
