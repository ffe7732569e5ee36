#pragma once
// File > Import: five sources, each started from here.
//   "JSON Zip File"    the JSON export, imported here: a file panel, the
//                      core's JSON importer behind a progress sheet whose
//                      Cancel stops it, then what came in (or why nothing
//                      did), with an offer to show the imported journals;
//   "Classic File"     the import panel preset to the legacy package format;
//   "Classic App"      the legacy application's own journal;
//   "Plain Text File"  the import panel preset to the text format;
//   "CSV File"         a CSV file or a ZIP of CSV files with their media,
//                      through the core's CSV importer, with the JSON
//                      import's progress sheet and endings.
// The items are built the first time the menu opens. Every item asks the
// block for the journal window of that moment.
//
// Main thread only.

#include "QMXKit/Pasteboard/QMXWaitForPromiseDragSheetController.h"

#include "platform/foundation/QMError.h"
#include "platform/ui/ModalResponse.h"

#include <QMenu>
#include <QPointer>
#include <QStringList>

#include <functional>
#include <memory>
#include <optional>

class MainWindowController;
#include <QFileDialog>
class QMJournal;
class QMImporter;
class QMImportJSON;

class QMXMenuImportJournal : public QMenu {
    Q_OBJECT
public:
    using MainWinControllerBlock = std::function<MainWindowController*()>;

    static QMXMenuImportJournal* importMenuWithMainWinControllerBlock(
        MainWinControllerBlock block, QWidget* parent = nullptr);
    explicit QMXMenuImportJournal(QWidget* parent = nullptr);
    ~QMXMenuImportJournal() override;

    void setMainWinControllerBlock(MainWinControllerBlock block) { m_mainWinControllerBlock = std::move(block); }
    // Adds the five items when the menu has none yet.
    void menuNeedsUpdate();

    void jsonImportSelected();
    // "Classic File" and "Plain Text File": the import panel preset to the
    // item's format.
    void itemSelected(QAction* item);
    void classicApp();

    // The JSON import from a chosen file on: progress sheet, importer,
    // completion alert. Tests start here, past the panel.
    void importJSONFromURL(const QUrl& url);
    void csvImportSelected();
    // The CSV import of a chosen file on, as importJSONFromURL.
    void importCSVFromURL(const QUrl& url);

    // The texts and buttons of the completion alert of an import that
    // filled `journalNames` with these counts.
    static QString importedInformativeText(qint64 entries, qint64 media);
    // What an import left out or changed, one paragraph each, or empty:
    // archive members another of the same path replaced, media files
    // refused ("<folder>/<name>"), and the entries dated at the import
    // because their date could not be read: `redatedEntryCount` of them,
    // the first named by `redatedEntryTitles`; and those too long to be
    // kept whole, likewise.
    static QString skippedInformativeText(const QStringList& replacedMembers, const QStringList& refusedMedia,
        const QStringList& redatedEntryTitles = {}, qint64 redatedEntryCount = 0,
        const QStringList& cutEntryTitles = {}, qint64 cutEntryCount = 0);
    // The question before an archive makes more than a handful of journals
    // (QMImporter::journalCountNeedingConfirmation): "Import 1,285 journals?".
    static QString manyJournalsMessageText(qint64 journals);
    // The progress sheet's text while the document `number` of `count` is
    // imported: the format's text, and below it "Document 3 of 120" when
    // the run has more than one.
    static QString documentSheetText(const QString& sheetText, qint64 number, qint64 count);
    // The journals of the store with these names; names without one are
    // left out.
    static QList<QMJournal*> journalsNamed(const QStringList& names, MainWindowController& controller);
    static QStringList importedButtonTitles(const QStringList& journalNames);

    QMXWaitForPromiseDragSheetController* progressSheetController() const { return m_progressSheetController.get(); }
    QFileDialog* openPanel() const { return m_openPanel; }

    // Where the importer of a chosen archive comes from; tests put theirs.
    using ImporterFactory = std::function<std::shared_ptr<QMImporter>(const QUrl& url)>;
    static void setJSONImporterFactory(ImporterFactory factory);

private:
    // A file panel over the journal window; `chosen` gets the file picked.
    void chooseImportFile(const QString& title, const QString& objectName, const QStringList& filters,
        std::function<void(QMXMenuImportJournal&, const QUrl&)> chosen);
    // Runs `importer` behind the progress sheet, then the endings.
    void runImporter(const std::shared_ptr<QMImporter>& importer, const QString& sheetText);
    void finishJSONImport(const std::shared_ptr<QMImporter>& importer, QWidget* window);

    MainWinControllerBlock m_mainWinControllerBlock;
    std::unique_ptr<QMXWaitForPromiseDragSheetController> m_progressSheetController;
    QPointer<QFileDialog> m_openPanel;
};
