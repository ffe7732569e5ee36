/*
 * Changes process-wide logging state for the lifetime of one object: the formatter's level, the
 * sync logging preference and the set of loggers. The constructor saves the first two before
 * overwriting them and adds its recording logger last; the destructor undoes these steps in
 * reverse order. The query methods flush the log before they read what the logger has recorded.
 */
#pragma once
// Developer sync logging switched on (or off) at every log level while a
// test runs, with the switch and the level put back afterwards, and the
// lines written meanwhile recorded.

#include "core/foundation/Logging/QMLog.h"
#include "core/foundation/Logging/QMLogFormatter.h"
#include "core/foundation/Preferences/QMPrefs.h"

#include "platform/logging/Log.h"
#include "platform/logging/tests/RecordingLogger.h"

#include <gtest/gtest.h>

#include <QStringList>

#include <memory>
#include <vector>

class QMSyncLogCapture {
public:
    explicit QMSyncLogCapture(bool syncLoggingOn = true)
    {
        m_savedLevel = QMLogFormatter::defaultFormatter()->logLevel();
        // Preferences created here stay shared after the capture ends; those already present are
        // used and only their switch is changed.
        if (!QMPrefs::sharedPrefs()) {
            auto prefs = QMPrefs::createWithSuiteName<QMPrefs>(
                QStringLiteral("com.quillmark.tests.synclog"), QStringLiteral("QM"));
            EXPECT_TRUE(prefs.ok());
            if (prefs.ok())
                QMPrefs::setSharedPrefs(*prefs);
        }
        m_savedSwitch = QMPrefs::sharedPrefs()->dev_shouldShowSyncLogging();
        QMPrefs::sharedPrefs()->setDev_shouldShowSyncLogging(syncLoggingOn);
        QMLogFormatter::defaultFormatter()->setLogLevel(QMLogLevelAll);
        platform::Log::addLogger(m_logger);
    }
    // Captures that overlap must end in reverse order of creation, or the later one puts back the
    // values the earlier one had set.
    ~QMSyncLogCapture()
    {
        platform::Log::removeLogger(m_logger);
        QMPrefs::sharedPrefs()->setDev_shouldShowSyncLogging(m_savedSwitch);
        QMLogFormatter::defaultFormatter()->setLogLevel(m_savedLevel);
    }
    // A copy would remove the logger and restore the saved values a second time.
    QMSyncLogCapture(const QMSyncLogCapture&) = delete;
    QMSyncLogCapture& operator=(const QMSyncLogCapture&) = delete;

    // Every line so far, after the asynchronous ones were written.
    std::vector<platform::LogMessage> records() const
    {
        platform::Log::flush();
        return m_logger->messages();
    }
    QStringList messages() const
    {
        QStringList texts;
        for (const platform::LogMessage& message : records())
            texts.append(message.message);
        return texts;
    }
    // Matches a whole line, not a part of one: "sync" is not found in "sync started".
    bool logged(const QString& text) const { return messages().contains(text); }
    // The lines of the sync context (101).
    std::vector<platform::LogMessage> syncMessages() const
    {
        std::vector<platform::LogMessage> result;
        for (const platform::LogMessage& message : records()) {
            if (message.context == QMSyncLogContext)
                result.push_back(message);
        }
        return result;
    }

private:
    std::shared_ptr<testsupport::RecordingLogger> m_logger = std::make_shared<testsupport::RecordingLogger>();
    unsigned long m_savedLevel = 0;
    bool m_savedSwitch = false;
};
