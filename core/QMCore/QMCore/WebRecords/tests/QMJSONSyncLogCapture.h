/*
 * Works through global state: the shared preferences, the default formatter's level and the list
 * of loggers. The constructor saves the switch and level before changing them and the destructor
 * puts them back, so captures must nest or follow one another; overlapping ones would restore each
 * other's settings.
 */
#pragma once
// Captures the log lines of a test with developer sync logging switched on
// or off, restoring the switch and the log level afterwards.

#include "QMCore/Logging/QMLog.h"
#include "QMCore/Logging/QMLogFormatter.h"
#include "QMCore/Preferences/QMPrefs.h"

#include "platform/logging/Log.h"
#include "platform/logging/tests/RecordingLogger.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

class QMJSONSyncLogCapture {
public:
    explicit QMJSONSyncLogCapture(bool syncLoggingOn)
    {
        m_savedLevel = QMLogFormatter::defaultFormatter()->logLevel();
        // Preferences created here stay shared after the capture ends; only the switch is put
        // back.
        if (!QMPrefs::sharedPrefs()) {
            auto prefs = QMPrefs::createWithSuiteName<QMPrefs>(
                QStringLiteral("com.quillmark.tests.jsoncoding"), QStringLiteral("QM"));
            EXPECT_TRUE(prefs.ok());
            if (prefs.ok())
                QMPrefs::setSharedPrefs(*prefs);
        }
        m_savedSwitch = QMPrefs::sharedPrefs()->dev_shouldShowSyncLogging();
        QMPrefs::sharedPrefs()->setDev_shouldShowSyncLogging(syncLoggingOn);
        // Opens the level fully so that it hides no line and the switch is what a test varies.
        QMLogFormatter::defaultFormatter()->setLogLevel(QMLogLevelAll);
        m_logger = std::make_shared<testsupport::RecordingLogger>();
        platform::Log::addLogger(m_logger);
    }
    ~QMJSONSyncLogCapture()
    {
        // The logger goes first, so nothing logged while the settings are restored is recorded.
        platform::Log::removeLogger(m_logger);
        QMPrefs::sharedPrefs()->setDev_shouldShowSyncLogging(m_savedSwitch);
        QMLogFormatter::defaultFormatter()->setLogLevel(m_savedLevel);
    }

    // The messages of the sync context (101).
    std::vector<platform::LogMessage> syncMessages() const
    {
        // Lets pending messages reach the logger before they are read; without it the latest lines
        // could be missing.
        platform::Log::flush();
        std::vector<platform::LogMessage> result;
        for (const platform::LogMessage& message : m_logger->messages()) {
            if (message.context == QMSyncLogContext)
                result.push_back(message);
        }
        return result;
    }

private:
    std::shared_ptr<testsupport::RecordingLogger> m_logger;
    unsigned long m_savedLevel = 0;
    bool m_savedSwitch = false;
};
