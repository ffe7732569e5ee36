// The export sheet's archive formats over the core exporters: JSON, plain text and CSV, with
// progress.
#include "QMXKit/EntryActions/QMXExporter.h"

#include "QMXKit/EntryActions/ExportUtils.h"
#include "QMXKit/Localization/QMXKitLocalizedString.h"

#include "core/entities/Entries/Entry/QMEntry.h"
#include "core/services/Export/QMCSVExporter.h"
#include "core/services/Export/QMExporterError.h"
#include "core/services/Export/QMJSONExporter.h"
#include "core/services/Export/QMPlainTextExporter.h"
#include "core/entities/Places/QMLocationFormatter.h"
#include "core/services/Import/QMWeatherFormatter.h"
#include "core/entities/Places/Records/QMLocation.h"
#include "core/entities/Places/Weather/QMWeather.h"
#include "core/foundation/Text/QMStringListUtilities.h"
#include "core/sync/NetServices/Sessions/QMNSProgress.h"

#include "platform/dispatch/DispatchQueue.h"
#include "platform/text/AttributedString.h"
#include "platform/ui/Alert.h"
#include "platform/ui/CommandRouter.h"
#include "platform/ui/ProgressSheet.h"

#include <QFileDialog>

// Runs an export from the chosen entries to a zip file and reports the outcome on the main queue.
// The shared exportEntries turns entries into sorted object IDs, gets the format's core exporter
// from coreExporterWithEntryIDs, and links its progress and cancellation to a sheet. That exporter
// and sheet are kept as members, so the cancel button can reach a running export. The plain text
// format can also build its text directly from entries, without a core exporter or a file.
QMXExporter::~QMXExporter() = default;

QString QMXExporter::savePaneMessage()
{
    return QMXKitLocalizedString(QStringLiteral("Export zip file name:"),
        QStringLiteral(
            "Label on a field where the user chooses the name of the zip file to which entries will be exported."));
}

void QMXExporter::configureSavePanel(QFileDialog& panel)
{
    // The sentence names the file-name field; a title takes no colon.
    panel.setWindowTitle(QMXKitLocalizedString(QStringLiteral("Export"), QStringLiteral("Export save panel title")));
    panel.setLabelText(QFileDialog::FileName, savePaneMessage());
    panel.setNameFilters({ QStringLiteral("ZIP archive (*.zip)") });
    // A name typed without an extension gets this one, so "journal" is saved as "journal.zip".
    panel.setDefaultSuffix(QStringLiteral("zip"));
}

void QMXExporter::indicateExportCompletionForURL(const QUrl& url)
{
    QMXRevealFileInFileManager(url);
}

void QMXExporter::didClickCancelButton()
{
    // Both checks are needed: there is no exporter before the first export, and no sheet when the
    // export had no window to present on. The sheet's own handler also cancels on this response,
    // which covers a sheet that ends with it by another route.
    if (m_exporter)
        m_exporter->cancel();
    if (m_progressWindow)
        m_progressWindow->endSheet(platform::ModalResponseCancel);
}

void QMXExporter::exportEntries(const QList<QMEntry*>& entries, const QUrl& url, Completion completion)
{
    // The core exporter receives object IDs in the order ExportUtils gives, not the entry
    // pointers.
    QList<platform::ManagedObjectID> ids;
    for (QMEntry* entry : ExportUtils::sortEntriesForExport(entries))
        ids.append(entry->objectID());
    m_exporter = coreExporterWithEntryIDs(ids);
    m_exporter->setFilePerJournal(m_filePerJournal);

    // Without a presentation window the export still runs, just with no sheet.
    if (QWidget* window = presentationWindow()) {
        auto* sheet = new platform::ProgressSheet(window);
        sheet->setObjectName(QStringLiteral("QMXExportProgressWindow"));
        sheet->setText(QStringLiteral("Processing entries for export…"));
        sheet->setFractionCompleted(0);
        m_progressWindow = sheet;
        // The sheet's handler holds the exporter weakly, so an open sheet does not keep it alive.
        // shared_from_this also means that the object must already be owned by a shared_ptr when
        // exportEntries is called.
        const std::weak_ptr<QMXExporter> weakSelf = shared_from_this();
        sheet->beginSheet(window, [weakSelf, sheet](platform::ModalResponse response) {
            sheet->deleteLater();
            const auto self = weakSelf.lock();
            if (self && response == platform::ModalResponseCancel && self->m_exporter)
                self->m_exporter->cancel();
        });
    }

    // Progress is created and observed before the export starts, so early steps are not missed.
    m_progress = m_exporter->createProgress();
    const QPointer<platform::ProgressSheet> sheet = m_progressWindow;
    m_progressObservation = m_progress->observeFractionCompleted([sheet](double fraction) {
        // Widgets may only be touched on the main thread, hence the hop. The guarded pointer is
        // tested inside the queued block because the sheet may be deleted before it runs.
        platform::DispatchQueue::main().async([sheet, fraction] {
            if (sheet)
                sheet->setFractionCompleted(fraction);
        });
    });

    // The exporter lives until its completion has run.
    const std::shared_ptr<QMXExporter> self = shared_from_this();
    const std::shared_ptr<QMExporter> core = m_exporter;
    // Capturing core as well keeps this run's exporter available for its error, whatever
    // m_exporter holds by then.
    core->exportToZipFile(url, [self, core, completion = std::move(completion)](bool success) {
        platform::DispatchQueue::main().async([self, core, completion, success] {
            if (self->m_progressWindow) {
                self->m_progressWindow->setFractionCompleted(1);
                // Cancelling may already have ended the sheet, so it is dismissed only if still
                // open.
                if (self->m_progressWindow->isSheetOpen())
                    self->m_progressWindow->dismiss();
            }
            self->m_progressObservation.reset();
            // The error is read only after a failure. A cancelled export therefore reaches the
            // completion as false with no error, and callers must tell that apart from a failure,
            // which carries the core's error when there is one.
            std::optional<QMError> error = success ? std::nullopt : core->error();
            // The user stopped it: nothing to tell.
            if (error && error->domain() == QMExporterErrorDomain
                && error->code() == int(QMExporterErrorCode::userCancelled))
                error.reset();
            if (completion)
                completion(success, error);
        });
    });
}

std::shared_ptr<QMExporter> QMXExporterJSON::coreExporterWithEntryIDs(const QList<platform::ManagedObjectID>& ids) const
{
    return std::make_shared<QMJSONExporter>(ids);
}

void QMXExporterJSON::indicateExportCompletionForURL(const QUrl& url)
{
    auto* alert = new platform::Alert(presentationWindow());
    alert->setObjectName(QStringLiteral("ExportCompletedAlert"));
    alert->setAlertStyle(platform::Alert::Style::Informational);
    alert->setMessageText(QMXKitLocalizedString(QStringLiteral("Export completed"),
        QStringLiteral("Status text shown after exporting journal entries completes")));
    alert->addButton(QMXKitLocalizedString(QStringLiteral("OK"), QStringLiteral("Button to dismiss alert")));
    alert->addButton(QMXKitLocalizedString(QStringLiteral("Show .zip in File Manager"),
        QStringLiteral("Button text for showing an exported zip file in the file manager.")));
    m_completionAlert = alert;
    // One handler serves both ways of showing the alert. The second button added is the one that
    // reveals the file; any other response just closes. Deletion is deferred because the handler
    // can run while the alert is still finishing.
    const auto finish = [url, alert](platform::ModalResponse response) {
        if (response == platform::AlertSecondButtonReturn)
            QMXRevealFileInFileManager(url);
        alert->deleteLater();
    };
    // A sheet needs a visible window to attach to. Otherwise runModal blocks until answered and
    // its response goes to the same handler.
    if (QWidget* window = presentationWindow(); window && window->isVisible())
        alert->beginSheetModal(window, finish);
    else
        finish(alert->runModal());
}

std::shared_ptr<QMExporter> QMXExporterCSV::coreExporterWithEntryIDs(const QList<platform::ManagedObjectID>& ids) const
{
    return std::make_shared<QMCSVExporter>(ids);
}

QMXExporterTXT::QMXExporterTXT()
{
    m_dateFormatter.setDateStyle(QMLocalizedDateFormatter::Style::longStyle);
    m_dateFormatter.setTimeStyle(QMLocalizedDateFormatter::Style::shortStyle);
}

std::shared_ptr<QMExporter> QMXExporterTXT::coreExporterWithEntryIDs(const QList<platform::ManagedObjectID>& ids) const
{
    return std::make_shared<QMPlainTextExporter>(ids);
}

// Builds a tab-indented header, one blank line, then the entry's text. The date line is always
// there and the others appear only when they have a value: a starred entry tagged "b" and "a",
// with nothing else set, gives Date, "Tags: a, b" and Starred.
QByteArray QMXExporterTXT::dataForEntry(QMEntry* entry, const QString& photoFileName) const
{
    QString text = QStringLiteral("\tDate:\t%1\n").arg(m_dateFormatter.stringFromDate(entry->creationDate()));
    const QStringList tags = entry->tagNames();
    if (!tags.isEmpty()) {
        text += QStringLiteral("\tTags:\t%1\n").arg(qm_sortedArrayOfLocalizedStrings(tags).join(QStringLiteral(", ")));
    }
    if (QMLocation* location = entry->location())
        text += QStringLiteral("\tLocation:\t%1\n").arg(QMLocationFormatter().stringForObjectValue(location));
    if (QMWeather* weather = entry->weather())
        text += QStringLiteral("\tWeather:\t%1\n").arg(QMWeatherFormatter().stringFromWeather(weather));
    // Needs both a file name from the caller and a photo in the entry.
    if (!photoFileName.isEmpty() && entry->hasPhotos())
        text += QStringLiteral("\tPhoto:\t%1\n").arg(photoFileName);
    if (entry->starredValue())
        text += QStringLiteral("\tStarred\n");
    text += QLatin1Char('\n');
    text += entry->attributedEntryText().string();
    return text.toUtf8();
}

QString QMXExporterTXT::exportEntriesAsString(const QList<QMEntry*>& entries) const
{
    // Sorts a copy, oldest first, leaving the caller's list alone. The stable sort keeps entries
    // with equal creation dates in the order given.
    QList<QMEntry*> sorted = entries;
    std::stable_sort(
        sorted.begin(), sorted.end(), [](QMEntry* a, QMEntry* b) { return a->creationDate() < b->creationDate(); });
    QByteArray data;
    for (qsizetype index = 0; index < sorted.size(); ++index) {
        // The separator goes between entries only, so three entries get two and an empty list
        // gives an empty string.
        if (index > 0)
            data += "\n\n";
        data += dataForEntry(sorted.at(index));
    }
    return QString::fromUtf8(data);
}
