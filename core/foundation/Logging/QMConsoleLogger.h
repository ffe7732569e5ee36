#pragma once
// A logger that writes each formatted line, followed by a line feed, to the
// standard error stream (one write per line). Writes nothing when its
// formatter yields no line, nor for a message whose level its own mask
// leaves out (all levels unless set: a process that also logs to a file
// keeps its terminal to warnings and errors).

#include "qmcorefoundation_export.h"
#include "platform/logging/Logger.h"

#include <atomic>

class QMCOREFOUNDATION_EXPORT QMConsoleLogger : public platform::Logger {
public:
    void logMessage(const platform::LogMessage& message) override;

    unsigned long levelMask() const { return m_levelMask.load(std::memory_order_relaxed); }
    void setLevelMask(unsigned long mask) { m_levelMask.store(mask, std::memory_order_relaxed); }

private:
    std::atomic<unsigned long> m_levelMask { ~0ul };
};
