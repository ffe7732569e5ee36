#pragma once
// Routes the analytics package's messages into the core log (context 100),
// each message passed whole so it is never read as a format.

#include "core/services/Analytics/Pathlog/PathlogLogging.h"

class QMPathlogLoggingDelegate : public PathlogLoggingDelegate {
public:
    void logError(const QString& message) override;
    void logWarning(const QString& message) override;
    void logInfo(const QString& message) override;
    void logDebug(const QString& message) override;
    void logVerbose(const QString& message) override;
};
