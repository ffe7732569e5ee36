// Writing "logs.zip": a log folder's contents packed as one ZIP archive.
#include "core/services/Diagnostics/QMDiagnosticLogArchiveFileGenerator.h"

#include "core/foundation/Files/QMZipHelper.h"
#include "core/foundation/Logging/QMLog.h"
#include "core/foundation/Localization/QMLocalizedString.h"

#include <QFileInfo>

#include <future>

// Packs the configured log folder into a ZIP at the requested place, turning the helper's callback
// into a blocking call. The folder is read once per run under the mutex, so a change made
// meanwhile affects later runs only. Different causes end in one general write error; the specific
// cause goes to the log.
QUrl QMDiagnosticLogArchiveFileGenerator::logDirectory() const
{
    std::lock_guard lock(m_mutex);
    return m_logDirectory;
}

void QMDiagnosticLogArchiveFileGenerator::setLogDirectory(const QUrl& url)
{
    std::lock_guard lock(m_mutex);
    m_logDirectory = url;
}

QMStatus QMDiagnosticLogArchiveFileGenerator::generateFileAtURL(const QUrl& url)
{
    const QUrl source = logDirectory();
    std::optional<QMError> failure;
    // A default-constructed URL is not a local file, so a generator that was given no folder fails
    // here before any zipping starts.
    if (!source.isLocalFile() || !QFileInfo(source.toLocalFile()).isDir()) {
        failure = QMError::withDescription(
            QMCocoaErrorDomain, QMFileNoSuchFileError, QStringLiteral("The log folder does not exist."));
    } else {
        // The callback refers to this promise on the stack, so the wait below must stay and must
        // not get a timeout.
        std::promise<std::optional<QMError>> done;
        std::future<std::optional<QMError>> result = done.get_future();
        QMZipHelper::create(source, url)->commenceZipping([&done](const std::optional<QMError>& error) {
            done.set_value(error);
        });
        failure = result.get();
        // Files left out (a FIFO among the logs, say) still leave a usable
        // archive of the rest; the helper has logged them.
        if (QMZipHelperWroteArchive(failure))
            return {};
    }

    QMLogError("Unable to write log archive: %@", *failure);
    QMError error(QMCocoaErrorDomain, QMFileWriteUnknownError,
        {
            { QMLocalizedDescriptionKey,
                QMCoreLocalizedString(QStringLiteral("Unknown error writing log archive"),
                    QStringLiteral("Error message when creating a log archive fails.")) },
            { QStringLiteral("SourcePath"), source.toLocalFile() },
            { QStringLiteral("DestinationPath"), url.toLocalFile() },
        });
    return error;
}
