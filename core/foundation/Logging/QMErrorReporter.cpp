// The shared error reporter: installing a client and reporting handled errors with a severity,
// dropped without one.
#include "core/foundation/Logging/QMErrorReporter.h"

#include <mutex>

namespace {

// Holds one process-wide client behind a mutex and hands it each reported error with a small map
// of the level's name and the localised message. The mutex and the client pointer are
// function-local statics, built on first use, so other static initialisers can already reach them.
// Reporting copies the shared pointer under the lock and calls through the copy, so a client
// replaced in the meantime stays alive until that call returns.
std::mutex& errorReporterMutex()
{
    static std::mutex mutex;
    return mutex;
}

std::shared_ptr<QMErrorReporterClient>& installedErrorReporter()
{
    static std::shared_ptr<QMErrorReporterClient> reporter;
    return reporter;
}

} // namespace

std::optional<QMErrorReporterLevel> QMErrorReporterLevelFromInteger(long long value)
{
    // The bounds repeat the enum's first and last values: 4 gives emergency, 5 gives none. A level
    // added after emergency needs the upper bound raised too.
    if (value < 0 || value > 4)
        return std::nullopt;
    return static_cast<QMErrorReporterLevel>(value);
}

QString QMErrorReporterLevelName(QMErrorReporterLevel level)
{
    switch (level) {
    case QMErrorReporterLevel::low:
        return QStringLiteral("low");
    case QMErrorReporterLevel::medium:
        return QStringLiteral("medium");
    case QMErrorReporterLevel::high:
        return QStringLiteral("high");
    case QMErrorReporterLevel::veryhigh:
        return QStringLiteral("veryhigh");
    case QMErrorReporterLevel::emergency:
        return QStringLiteral("emergency");
    }
    // Reached by a level cast from an integer outside the enum.
    return {};
}

std::shared_ptr<QMErrorReporterClient> QMErrorReporter::sharedReporter()
{
    std::lock_guard lock(errorReporterMutex());
    return installedErrorReporter();
}

void QMErrorReporter::setSharedReporter(std::shared_ptr<QMErrorReporterClient> client)
{
    std::lock_guard lock(errorReporterMutex());
    // Passing null uninstalls the client; reportError then finds none and drops the report.
    installedErrorReporter() = std::move(client);
}

void QMErrorReporter::reportError(const QMError& error, QMErrorReporterLevel level)
{
    const QVariantMap additional {
        { QStringLiteral("level"), QMErrorReporterLevelName(level) },
        { QStringLiteral("message"), error.localizedDescription() },
    };
    // The client is called outside the lock, so it may report in turn.
    if (const std::shared_ptr<QMErrorReporterClient> client = sharedReporter())
        client->recordError(error, additional);
}

void QMErrorReporter::reportErrorIfNecessary(const std::optional<QMError>& error, QMErrorReporterLevel level)
{
    if (error)
        reportError(*error, level);
}
