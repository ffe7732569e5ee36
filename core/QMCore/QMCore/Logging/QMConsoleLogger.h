#pragma once
// A logger that writes each formatted line, followed by a line feed, to the
// standard error stream (one write per line). Writes nothing when its
// formatter yields no line.

#include "platform/logging/Logger.h"

class QMConsoleLogger : public platform::Logger {
public:
    void logMessage(const platform::LogMessage& message) override;
};
