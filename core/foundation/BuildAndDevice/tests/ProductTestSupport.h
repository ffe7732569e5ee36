/*
 * Builds real bundle directories on disk and records log output, so that tests can check product
 * facts and messages without the application's own bundle. makeBundle() writes everything into a
 * scratch directory before it opens the bundle there. LogCapture works by lifetime: it sees what
 * is logged between its construction and its destruction, so it has to be created before the call
 * under test.
 */
#pragma once
// Fixture bundles and log capture for the product-information tests.

#include "platform/foundation/Process/Bundle.h"
#include "platform/foundation/Archives/PropertyList.h"
#include "platform/logging/Log.h"
#include "platform/logging/tests/RecordingLogger.h"
#include "platform/testsupport/TestHome.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>

namespace producttest {

// A bundle directory with the given Info.plist; optional extra files
// (relative path -> bytes).
inline platform::Bundle& makeBundle(const QVariantMap& info, const QMap<QString, QByteArray>& files = {})
{
    const QString dir = testsupport::makeScratchDirectory(QStringLiteral("bundle"));
    // EXPECT and not ASSERT, because a gtest ASSERT returns without a value and so cannot be used
    // in a function that returns a reference.
    EXPECT_TRUE(
        platform::PropertyList::writeFile(dir + QStringLiteral("/Info.plist"), info, platform::PropertyListFormat::XML)
            .ok());
    for (auto it = files.cbegin(); it != files.cend(); ++it) {
        const QString path = QDir(dir).filePath(it.key());
        // Opening a file for writing does not create its directories, so the parents of a nested
        // key are made first.
        QDir().mkpath(QFileInfo(path).absolutePath());
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(it.value());
    }
    platform::Bundle* bundle = platform::Bundle::atPath(dir);
    EXPECT_NE(bundle, nullptr);
    return *bundle;
}

// Records what is logged while it exists.
class LogCapture {
public:
    LogCapture()
        : m_logger(std::make_shared<testsupport::RecordingLogger>())
    {
        platform::Log::addLogger(m_logger);
    }
    ~LogCapture() { platform::Log::removeLogger(m_logger); }
    QStringList messages() const
    {
        // Flushing first makes messages that are still on their way to the loggers count in the
        // result.
        platform::Log::flush();
        QStringList texts;
        for (const auto& message : m_logger->messages())
            texts.append(message.message);
        return texts;
    }

private:
    std::shared_ptr<testsupport::RecordingLogger> m_logger;
};

} // namespace producttest
