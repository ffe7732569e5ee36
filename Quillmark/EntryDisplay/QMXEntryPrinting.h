#pragma once
// Print and Print Preview of entries: the offer to download missing media,
// then the entries rendered to a temporary PDF behind a progress sheet, then
// the print dialog or the print preview. The exporter of a job is kept
// until its print step ran. The File menu's commands (through the journal
// window's selection) and the single-entry window come here; a preview of
// no entries says "No entries selected" instead.
//
// Main thread only.

#include <QList>

#include <functional>
#include <memory>

class QMEntry;
class QMXPresswickPDFExporter;

class QMXEntryPrinting {
public:
    static void printEntries(const QList<QMEntry*>& entries);
    static void previewEntries(const QList<QMEntry*>& entries);
    // The exporter of the job in progress, if any.
    static std::shared_ptr<QMXPresswickPDFExporter> currentExporter();

private:
    static void run(const QList<QMEntry*>& entries, bool preview);
};
