#pragma once
// The Export submenu of entry and journal menus: "JSON", "PDF" and
// "Plain Text / Markdown", built the first time it opens. Choosing one runs
// the export sheet (the download prompt first) over the menu's target
// window with that format first in the sheet's list.
//
// Main thread only.

#include "qmxkit_export.h"
#include "QMXKit/EntryActions/QMXJournalExporter.h"

#include <QMenu>
#include <QPointer>

class QMJournal;

class QMXKIT_EXPORT QMXMenuExportEntry : public QMenu {
    Q_OBJECT
public:
    using RunExporterBlock = std::function<void(QMXMenuExportEntry* menu, QMXExportFormat format)>;
    using EntriesBlock = std::function<QList<QMEntry*>(QMXMenuExportEntry* menu)>;

    explicit QMXMenuExportEntry(QWidget* parent = nullptr);

    static QMXMenuExportEntry* exportMenuForJournal(QMJournal* journal, QWidget* parent = nullptr);
    // One archive for all journals, the suggested name.
    static QMXMenuExportEntry* exportMenuForEntries(const QList<QMEntry*>& entries, QWidget* parent = nullptr);
    // The entries asked for when a format is chosen.
    static QMXMenuExportEntry* exportMenuWithEntriesBlock(EntriesBlock block, QWidget* parent = nullptr);
    static QMXMenuExportEntry* exportMenuWithExportBlock(RunExporterBlock block, QWidget* parent = nullptr);

    // The window the sheet attaches to; the main window when unset.
    QWidget* targetWindow() const;
    void setTargetWindow(QWidget* window) { m_targetWindow = window; }
    void setRunExporterBlock(RunExporterBlock block) { m_runExporterBlock = std::move(block); }

    // Adds the three items when there are none.
    void menuNeedsUpdate();
    void itemSelected(QAction* item);
    // The item of a format; null before the menu was built.
    QAction* itemForFormat(QMXExportFormat format) const;

private:
    QPointer<QWidget> m_targetWindow;
    RunExporterBlock m_runExporterBlock;
};
