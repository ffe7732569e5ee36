// Assembling a diagnostics report: its settings, the generators run side by side, and the dated ZIP
// handed over.
#include "core/services/Diagnostics/QMDiagnosticReportGenerator.h"

#include "core/services/Diagnostics/QMDiagnosticCopyItemFileGenerator.h"
#include "core/services/Diagnostics/QMDiagnosticEntryIDsFileGenerator.h"
#include "core/services/Diagnostics/QMDiagnosticFileStatisticsGenerator.h"
#include "core/services/Diagnostics/QMDiagnosticServices.h"
#include "core/services/Diagnostics/QMDiagnosticStartupPerformanceFileGenerator.h"
#include "core/services/Diagnostics/QMDiagnosticSummaryFileGenerator.h"
#include "core/foundation/Files/QMTemporaryPaths.h"
#include "core/foundation/Files/QMZipHelper.h"
#include "core/foundation/Logging/QMLog.h"
#include "core/foundation/Localization/QMLocalizedString.h"
#include "core/foundation/BuildAndDevice/QMProductInfo.h"
#include "core/foundation/BuildAndDevice/QMSystemInfo.h"
#include "core/foundation/Scheduling/QMClock.h"
#include "core/model/Store/QMStoreStack.h"
#include "core/entities/Users/QMDevice.h"
#include "core/entities/Users/QMUser.h"

#include <QDir>

#include <mutex>

// Collects settings and file generators in a shared state and turns them into a report with a ZIP.
// Copies of the generator object point to the same state, which is how queued blocks keep it
// alive. A report starts with one block that registers the built-in generators, makes a folder and
// queues a block per generator. A barrier block then waits for those, builds the mail fields and
// packs the folder. Settings should be in place before that start, because registration reads them
// once and hands them to the generators.
struct QMDiagnosticReportGenerator::State {
    mutable std::mutex mutex;
    std::shared_ptr<QMStoreStack> dataModel;
    QList<QUrl> fileStatisticDirectories;
    QMap<QString, QString> customSections;
    QList<std::shared_ptr<QMDiagnosticFileGenerator>> fileGenerators;
    platform::DispatchQueue queue = platform::DispatchQueue::concurrent(QMDiagnosticReportQueueLabel);
};

QMDiagnosticReportGenerator::QMDiagnosticReportGenerator()
    : m_state(std::make_shared<State>())
{
}

std::shared_ptr<QMStoreStack> QMDiagnosticReportGenerator::dataModel() const
{
    std::lock_guard lock(m_state->mutex);
    return m_state->dataModel;
}

void QMDiagnosticReportGenerator::setDataModel(std::shared_ptr<QMStoreStack> dataModel)
{
    std::lock_guard lock(m_state->mutex);
    m_state->dataModel = std::move(dataModel);
}

QList<QUrl> QMDiagnosticReportGenerator::fileStatisticDirectories() const
{
    std::lock_guard lock(m_state->mutex);
    return m_state->fileStatisticDirectories;
}

void QMDiagnosticReportGenerator::setFileStatisticDirectories(const QList<QUrl>& directories)
{
    std::lock_guard lock(m_state->mutex);
    m_state->fileStatisticDirectories = directories;
}

QMap<QString, QString> QMDiagnosticReportGenerator::customSections() const
{
    std::lock_guard lock(m_state->mutex);
    return m_state->customSections;
}

platform::DispatchQueue QMDiagnosticReportGenerator::queue() const
{
    // Read without the lock, because the queue is created with the state and never replaced.
    return m_state->queue;
}

QList<std::shared_ptr<QMDiagnosticFileGenerator>> QMDiagnosticReportGenerator::fileGenerators() const
{
    std::lock_guard lock(m_state->mutex);
    return m_state->fileGenerators;
}

void QMDiagnosticReportGenerator::addFileGenerator(std::shared_ptr<QMDiagnosticFileGenerator> generator)
{
    // Dropping null lets registerSyncStatusGenerator pass on the result of a factory that is not
    // installed without a check of its own.
    if (!generator)
        return;
    std::lock_guard lock(m_state->mutex);
    m_state->fileGenerators.append(std::move(generator));
}

void QMDiagnosticReportGenerator::addCustomSectionWithTitle(const QString& title, const std::optional<QString>& body)
{
    std::lock_guard lock(m_state->mutex);
    // A null QString counts as no body and removes the section, while an empty but non-null one is
    // stored.
    if (body && !body->isNull())
        m_state->customSections.insert(title, *body);
    else
        m_state->customSections.remove(title);
}

void QMDiagnosticReportGenerator::attachURL(const QUrl& url)
{
    addFileGenerator(std::make_shared<QMDiagnosticCopyItemFileGenerator>(url));
}

void QMDiagnosticReportGenerator::registerSummaryGenerator()
{
    // The accessors and addFileGenerator each take the mutex themselves. It is not recursive, so
    // holding it across this method would deadlock.
    auto summary = std::make_shared<QMDiagnosticSummaryFileGenerator>();
    summary->setDataModel(dataModel());
    summary->setCustomSections(customSections());
    addFileGenerator(summary);
}

void QMDiagnosticReportGenerator::registerFileStatisticDirectories()
{
    // One read, so that the emptiness test and the generator see the same list.
    const QList<QUrl> directories = fileStatisticDirectories();
    if (!directories.isEmpty())
        addFileGenerator(std::make_shared<QMDiagnosticFileStatisticsGenerator>(directories));
}

void QMDiagnosticReportGenerator::registerEntryIDsGenerator()
{
    addFileGenerator(std::make_shared<QMDiagnosticEntryIDsFileGenerator>());
}

void QMDiagnosticReportGenerator::registerSyncStatusGenerator()
{
    addFileGenerator(QMDiagnosticServices::makeSyncStatusGenerator());
}

void QMDiagnosticReportGenerator::registerStartupPerformanceGenerator()
{
    addFileGenerator(std::make_shared<QMDiagnosticStartupPerformanceFileGenerator>());
}

void QMDiagnosticReportGenerator::registerAllFileGenerators()
{
    // These are appended behind generators added earlier, such as attachments. The order decides
    // only which block is queued first; on a concurrent queue any of them may finish first.
    registerSummaryGenerator();
    registerFileStatisticDirectories();
    registerEntryIDsGenerator();
    registerSyncStatusGenerator();
    registerStartupPerformanceGenerator();
}

QString QMDiagnosticReportGenerator::additionalBodyText() const
{
    QString userID;
    // Without a shared store stack the ID stays empty and the text reads "(not signed in)".
    if (std::shared_ptr<QMStoreStack> shared = QMStoreStack::shared()) {
        platform::ManagedObjectContext& context = shared->mainContext();
        context.performAndWait([&] {
            // The user object belongs to the context, so only its ID string leaves the block.
            if (QMUser* user = QMUser::currentUserInContext(context))
                userID = user->userID();
        });
    }
    const QString deviceID = QMDevice::currentDeviceIdentifier();

    QString text = QString(24, QLatin1Char('-')) + QLatin1Char('\n');
    text += QStringLiteral("User: ") + (userID.isEmpty() ? QStringLiteral("(not signed in)") : userID)
        + QLatin1Char('\n');
    text += QStringLiteral("Device ID: ") + (deviceID.isEmpty() ? QStringLiteral("(none)") : deviceID)
        + QLatin1Char('\n');
    text += QLatin1Char('\n');
    text += QMProductName() + QLatin1Char(' ') + QMProductVersion() + QStringLiteral(" (") + QMProductBuildNumber()
        + QStringLiteral(")\n");
    text += QMOpSystemName() + QLatin1Char(' ') + QMOpSystemVersion() + QLatin1Char('\n');
    text += QMDeviceType() + QLatin1Char(' ') + QMDeviceModel() + QLatin1Char('\n');
    return text;
}

std::shared_ptr<QMDiagnosticReport> QMDiagnosticReportGenerator::generateReport() const
{
    auto report = std::make_shared<QMDiagnosticReport>();
    report->setEmailRecipient(QMDiagnosticServices::supportEmailAddress());
    report->setEmailSubject(QStringLiteral("Quillmark Diagnostics"));
    // The blank lines at the end of the localized text leave room for the user's description above
    // the device lines.
    report->setBody(QMCoreLocalizedString(
                        QStringLiteral("QUILLMARK SUPPORT REQUEST\n\nDescribe the issue you're experiencing:\n\n\n\n"),
                        QStringLiteral("Body text of diagnostics email."))
        + additionalBodyText());
    return report;
}

QString QMDiagnosticReportGenerator::archiveName(const QString& deviceType, const QDateTime& date)
{
    QString type = deviceType;
    // For example, type "A/B" at 23:30 on the 5th in a zone two hours behind UTC gives "A-B" and
    // the 6th, since it is already 01:30 there in UTC.
    type.replace(QLatin1Char('/'), QLatin1Char('-'));
    type.remove(QChar(0));
    const QString day = date.toUTC().date().toString(QStringLiteral("yyyy-MM-dd"));
    // The two-argument form of arg() fills both places in one pass, so a "%2" inside the device
    // type is not replaced by the day.
    return QStringLiteral("QuillmarkDiagnostics-%1-%2.zip").arg(type, day);
}

void QMDiagnosticReportGenerator::generateReportWithCompletionHandler(Completion completion)
{
    // The blocks hold a generator of their own over the same state, so the
    // caller's object may go away meanwhile.
    QMDiagnosticReportGenerator self = *this;
    // The block is mutable so that it can move the completion on into the barrier block instead of
    // copying it.
    self.queue().async([self, completion = std::move(completion)]() mutable {
        self.registerAllFileGenerators();
        QMResult<QUrl> folder = tempDirectoryURL();
        if (!folder) {
            QMLogError("Unable to create the diagnostics report folder: %@", folder.error());
            // With no folder no generator runs, yet the callback still gets a report with its mail
            // fields, so a waiting caller is not left hanging.
            std::shared_ptr<QMDiagnosticReport> report = self.generateReport();
            if (completion)
                completion(report);
            return;
        }
        const QString folderPath = folder->toLocalFile();
        // The loop walks a copy of the list taken under the lock; generators added after this
        // point are not part of this report.
        for (const std::shared_ptr<QMDiagnosticFileGenerator>& generator : self.fileGenerators()) {
            self.queue().async([generator, folderPath] {
                // The generators share one folder and run at the same time, so their file names
                // must differ; two equal names would mean two writers on one path.
                const QUrl destination = QUrl::fromLocalFile(QDir(folderPath).filePath(generator->fileName()));
                QMStatus status = generator->generateFileAtURL(destination);
                if (!status)
                    QMLogError("Error generating diagnostics file for %@ - %@", generator->className(), status.error());
            });
        }
        // Queued after all generator blocks, the barrier runs only when they have returned, so the
        // folder is complete before it is packed. A plain async block could pack half-written
        // files. This also means that generateFileAtURL must finish its writing before it returns:
        // the barrier does not wait for work a generator starts elsewhere.
        self.queue().barrierAsync([self, folder = *folder, completion = std::move(completion)]() mutable {
            std::shared_ptr<QMDiagnosticReport> report = self.generateReport();
            const QString name = archiveName(QMDeviceType(), QMClock::currentDateUtc());
            // The archive gets a folder of its own, so that it does not end up inside the folder
            // being packed.
            QMResult<QUrl> archiveFolder = tempDirectoryURL();
            if (!archiveFolder) {
                QMLogError("Error zipping diagnostic report: %@", archiveFolder.error());
                if (completion)
                    completion(report);
                return;
            }
            const QUrl archiveURL = QUrl::fromLocalFile(QDir(archiveFolder->toLocalFile()).filePath(name));
            // The callback holds the report, the location and the completion by value, because it
            // may run after this block has ended.
            QMZipHelper::create(folder, archiveURL)
                ->commenceZipping([report, archiveURL, completion](const std::optional<QMError>& error) {
                    if (error)
                        QMLogError("Error zipping diagnostic report: %@", *error);
                    // Only an archive that was written is offered for sending
                    // (one without a skipped special file still is).
                    if (QMZipHelperWroteArchive(error))
                        report->setDiagnosticsZipURL(archiveURL);
                    if (completion)
                        completion(report);
                });
        });
    });
}

std::future<std::shared_ptr<QMDiagnosticReport>> QMDiagnosticReportGenerator::generateReportAsync()
{
    // std::function needs a copyable callable and std::promise can only be moved, so the promise
    // and the flag are held through shared pointers.
    auto promise = std::make_shared<std::promise<std::shared_ptr<QMDiagnosticReport>>>();
    auto fulfilled = std::make_shared<std::once_flag>();
    std::future<std::shared_ptr<QMDiagnosticReport>> future = promise->get_future();
    generateReportWithCompletionHandler([promise, fulfilled](std::shared_ptr<QMDiagnosticReport> report) {
        // A second set_value would throw std::future_error; the flag turns a repeated callback
        // into a no-op.
        std::call_once(*fulfilled, [&] { promise->set_value(std::move(report)); });
    });
    return future;
}
