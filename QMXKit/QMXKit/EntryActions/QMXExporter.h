#pragma once
// The archive formats of the export sheet, over the core's exporters:
// QMXExporterJSON (the JSON archive), QMXExporterTXT (the plain-text
// archive) and QMXExporterCSV (one CSV file per journal, or one for all,
// with the media folders). Both show a progress sheet on the main window while the core
// writes the ZIP file; its Cancel stops the export. A finished plain-text
// or CSV export shows the file in the file manager; a finished JSON export
// says so in an alert that offers the same.
//
// A failed export reports the core's error (a cancelled one reports none),
// so the sheet can tell the user what went wrong.
//
// Main thread only.

#include "qmxkit_export.h"
#include "QMXKit/EntryActions/QMXJournalExporter.h"

#include "core/services/Import/QMLocalizedDateFormatter.h"

#include "platform/objectstore/value/ManagedObjectID.h"
#include "platform/ui/Alert.h"
#include "platform/ui/ProgressSheet.h"

#include <QByteArray>
#include <QPointer>

class QMExporter;
class QMNSProgress;

class QMXKIT_TESTING_EXPORT QMXExporter : public QMXJournalExporter, public std::enable_shared_from_this<QMXExporter> {
public:
    ~QMXExporter() override;

    void exportEntries(const QList<QMEntry*>& entries, const QUrl& url, Completion completion) override;
    void configureSavePanel(QFileDialog& panel) override;
    // Shows the file in the file manager.
    void indicateExportCompletionForURL(const QUrl& url) override;
    bool filePerJournal() const override { return m_filePerJournal; }
    void setFilePerJournal(bool perJournal) override { m_filePerJournal = perJournal; }
    bool supportsFilePerJournal() const override { return true; }

    // "Export zip file name:"
    static QString savePaneMessage();
    // The core exporter of the format for the entries' object IDs.
    virtual std::shared_ptr<QMExporter> coreExporterWithEntryIDs(const QList<platform::ManagedObjectID>& ids) const = 0;

    const std::shared_ptr<QMExporter>& exporter() const { return m_exporter; }
    platform::ProgressSheet* progressWindow() const { return m_progressWindow.data(); }
    // The progress sheet's Cancel.
    void didClickCancelButton();

protected:
    QMXExporter() = default;

private:
    bool m_filePerJournal = false;
    std::shared_ptr<QMExporter> m_exporter;
    std::shared_ptr<QMNSProgress> m_progress;
    std::shared_ptr<void> m_progressObservation;
    QPointer<platform::ProgressSheet> m_progressWindow;
};

class QMXKIT_TESTING_EXPORT QMXExporterJSON : public QMXExporter {
public:
    QMXExportFormat format() const override { return QMXExportFormat::json; }
    std::shared_ptr<QMExporter> coreExporterWithEntryIDs(const QList<platform::ManagedObjectID>& ids) const override;
    // "Export completed" with "OK" and "Show .zip in File Manager".
    void indicateExportCompletionForURL(const QUrl& url) override;
    platform::Alert* completionAlert() const { return m_completionAlert.data(); }

private:
    QPointer<platform::Alert> m_completionAlert;
};

class QMXKIT_TESTING_EXPORT QMXExporterTXT : public QMXExporter {
public:
    QMXExporterTXT();
    QMXExportFormat format() const override { return QMXExportFormat::txt; }
    std::shared_ptr<QMExporter> coreExporterWithEntryIDs(const QList<platform::ManagedObjectID>& ids) const override;

    // The entries oldest first, each as dataForEntry, one empty line
    // between two entries; never fails.
    QString exportEntriesAsString(const QList<QMEntry*>& entries) const;
    // One entry: its date, tags, place, weather, photo file and starred
    // lines ("\t<label>:\t<value>\n"), an empty line, then its text.
    QByteArray dataForEntry(QMEntry* entry, const QString& photoFileName = {}) const;

    QMLocalizedDateFormatter& dateFormatter() { return m_dateFormatter; }

private:
    QMLocalizedDateFormatter m_dateFormatter;
};

class QMXKIT_TESTING_EXPORT QMXExporterCSV : public QMXExporter {
public:
    QMXExportFormat format() const override { return QMXExportFormat::csv; }
    std::shared_ptr<QMExporter> coreExporterWithEntryIDs(const QList<platform::ManagedObjectID>& ids) const override;
};
