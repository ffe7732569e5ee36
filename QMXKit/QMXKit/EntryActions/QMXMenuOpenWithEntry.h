#pragma once
// The Open In submenu of the entry menu: one entry in a window of its own
// ("New Window"), on the journal's map ("Map") or in the desktop's maps
// application ("Maps", a geo: link), and the entries exported to a
// temporary JSON, PDF or plain-text file opened in an application chosen
// from the desktop's list for that kind of file. The exports offer to
// download missing media first. Built the first time it opens.
//
// Main thread only.

#include "qmxkit_export.h"
#include "platform/objectstore/value/ManagedObjectID.h"

#include <QMenu>
#include <QUrl>

#include <functional>
#include <memory>

class QMEntry;
class QMExporter;
class QMXMenuOpenWithFile;
class QMXPresswickPDFExporter;

class QMXKIT_EXPORT QMXMenuOpenWithEntry : public QMenu {
    Q_OBJECT
public:
    static constexpr int singleEntryTag = 1000;
    using EntriesBlock = std::function<QList<QMEntry*>()>;
    using FileCompletion = std::function<void(const QUrl& file)>;

    explicit QMXMenuOpenWithEntry(QWidget* parent = nullptr);
    // Every entry of the shared store, oldest first.
    static QMXMenuOpenWithEntry* openMenuForAllEntries(QWidget* parent = nullptr);

    void setEntriesBlock(EntriesBlock block) { m_entriesBlock = std::move(block); }
    QList<QMEntry*> entries() const { return m_entriesBlock ? m_entriesBlock() : QList<QMEntry*>(); }
    // The entries' object IDs in export order.
    QList<platform::ManagedObjectID> entryIDs() const;

    void menuNeedsUpdate();
    void validateItems();
    QAction* newWindowItem() const { return m_newWindow; }
    QAction* mapItem() const { return m_map; }
    QAction* mapsApplicationItem() const { return m_mapsApplication; }
    QMXMenuOpenWithFile* jsonMenu() const { return m_json; }
    QMXMenuOpenWithFile* pdfMenu() const { return m_pdf; }
    QMXMenuOpenWithFile* txtMenu() const { return m_txt; }

    void clickedOpenInNewWindow();
    void openInMapItemClicked();
    void openInAppleMapsItemClicked();
    // The geo: link of the entry's place; empty without one.
    static QUrl geoURLForEntry(QMEntry* entry);

    // Runs the core exporter into a temporary folder and hands the first
    // file it wrote (or the folder) to the completion.
    static void produceFileFromExporter(const std::shared_ptr<QMExporter>& exporter, FileCompletion completion);

private:
    void produceWithDownloadPrompt(const QList<QMEntry*>& entries, std::function<void()> produce);

    EntriesBlock m_entriesBlock;
    QAction* m_newWindow = nullptr;
    QAction* m_map = nullptr;
    QAction* m_mapsApplication = nullptr;
    QMXMenuOpenWithFile* m_json = nullptr;
    QMXMenuOpenWithFile* m_pdf = nullptr;
    QMXMenuOpenWithFile* m_txt = nullptr;
};
