// File > Import: its five sources, each started from here with its panel, progress and result.
#include "Quillmark/Import/QMXMenuImportJournal.h"

#include "Quillmark/Errors/QMMPresentError.h"
#include "Quillmark/Import/ImportAccessoryViewController.h"
#include "Quillmark/Import/QMXCSVImportErrorText.h"
#include "Quillmark/Import/QMXMainWindowControllerImport.h"
#include "Quillmark/JournalWindow/MainWindowController.h"

#include "QMXKit/Logging/QMXLog.h"

#include "core/services/Import/QMCSVImporter.h"
#include "core/services/Import/QMImportJSON.h"
#include "core/entities/Journals/QMJournal.h"
#include "core/foundation/Localization/QMLocalizedString.h"

#include "platform/dispatch/DispatchQueue.h"
#include "platform/foundation/Process/HeapRetention.h"
#include "platform/ui/Alert.h"
#include "platform/ui/FileChoice.h"
#include "platform/ui/Window.h"

#include <QDir>
#include <QFileDialog>
#include <QLocale>

#include <algorithm>
#include <atomic>
#include <future>
#include <memory>

namespace {

// Fills the File menu's import submenu and carries its commands through to a result. The Classic
// and Plain Text items go to the window's QMXMainWindowControllerImport, while JSON and CSV stay
// here: chooseImportFile shows a panel, runImporter starts the importer under a progress sheet,
// and finishJSONImport reports for both formats. The importer's callbacks come on its own queue
// and hop to the main queue before they touch the menu or a sheet. m_mainWinControllerBlock is
// asked again at each stage that needs the window's controller, and without one that stage does
// nothing.
QMXMenuImportJournal::ImporterFactory& importerFactory()
{
    static QMXMenuImportJournal::ImporterFactory factory
        = [](const QUrl& url) -> std::shared_ptr<QMImporter> { return std::make_shared<QMImportJSON>(url); };
    return factory;
}

// The formats as plain numbers that an action's data can carry; itemSelected turns them back into
// a JournalImporterClass.
constexpr int textFormatItem = int(JournalImporterClass::txt);
constexpr int classicFormatItem = int(JournalImporterClass::quillmark1x);

} // namespace

void QMXMenuImportJournal::setJSONImporterFactory(ImporterFactory factory)
{
    // An empty factory puts the QMImportJSON one back, so importJSONFromURL can call the stored
    // factory without testing it.
    importerFactory() = factory ? std::move(factory) : [](const QUrl& url) -> std::shared_ptr<QMImporter> {
        return std::make_shared<QMImportJSON>(url);
    };
}

// The block is handed on, not called, so the menu can be built before there is a window to import
// into.
QMXMenuImportJournal* QMXMenuImportJournal::importMenuWithMainWinControllerBlock(
    MainWinControllerBlock block, QWidget* parent)
{
    auto* menu = new QMXMenuImportJournal(parent);
    menu->setMainWinControllerBlock(std::move(block));
    return menu;
}

QMXMenuImportJournal::QMXMenuImportJournal(QWidget* parent)
    : QMenu(parent)
{
    setObjectName(QStringLiteral("QMXMenuImportJournal"));
    setTitle(QMMainLocalizedString(QStringLiteral("Import"), QStringLiteral("The File menu's import submenu")));
    // The menu has no items until it is about to be shown for the first time. Code that needs them
    // earlier has to call menuNeedsUpdate itself.
    connect(this, &QMenu::aboutToShow, this, &QMXMenuImportJournal::menuNeedsUpdate);
}

QMXMenuImportJournal::~QMXMenuImportJournal() = default;

void QMXMenuImportJournal::menuNeedsUpdate()
{
    // aboutToShow comes at each opening, so without this test the items would be added again every
    // time.
    if (!actions().isEmpty())
        return;
    addAction(QMMainLocalizedString(QStringLiteral("JSON Zip File…"), QStringLiteral("Import menu item")), this,
        &QMXMenuImportJournal::jsonImportSelected);
    QAction* classicFile
        = addAction(QMMainLocalizedString(QStringLiteral("Classic File…"), QStringLiteral("Import menu item")));
    // The format has to be on the action, because itemSelected has nothing else to tell the
    // Classic File and Plain Text items apart.
    classicFile->setData(classicFormatItem);
    connect(classicFile, &QAction::triggered, this, [this, classicFile] { itemSelected(classicFile); });
    addAction(QMMainLocalizedString(QStringLiteral("Classic App…"), QStringLiteral("Import menu item")), this,
        &QMXMenuImportJournal::classicApp);
    QAction* text
        = addAction(QMMainLocalizedString(QStringLiteral("Plain Text File…"), QStringLiteral("Import menu item")));
    text->setData(textFormatItem);
    connect(text, &QAction::triggered, this, [this, text] { itemSelected(text); });
    addAction(QMMainLocalizedString(QStringLiteral("CSV File…"), QStringLiteral("Import menu item")), this,
        &QMXMenuImportJournal::csvImportSelected);
}

void QMXMenuImportJournal::itemSelected(QAction* item)
{
    if (!m_mainWinControllerBlock || !item)
        return;
    MainWindowController* controller = m_mainWinControllerBlock();
    if (!controller)
        return;
    // toInt() gives 0 for an action without data, which would pass for a format. An action
    // connected to this method must therefore have its data set.
    const auto importerClass = JournalImporterClass(item->data().toInt());
    QMXMainWindowControllerImport::of(*controller).showImportJournalOpenPanelWithDefaultImporter(importerClass);
}

void QMXMenuImportJournal::classicApp()
{
    MainWindowController* controller = m_mainWinControllerBlock ? m_mainWinControllerBlock() : nullptr;
    if (controller)
        QMXMainWindowControllerImport::of(*controller).importFromQuillmarkClassic();
}

void QMXMenuImportJournal::jsonImportSelected()
{
    chooseImportFile(QMMainLocalizedString(
                         QStringLiteral("Import JSON Zip Export"), QStringLiteral("Title of the JSON import panel")),
        QStringLiteral("JSONImportOpenPanel"),
        { QMMainLocalizedString(QStringLiteral("JSON Zip Export (*.zip)")),
            QMMainLocalizedString(QStringLiteral("All Files (*)")) },
        [](QMXMenuImportJournal& menu, const QUrl& url) { menu.importJSONFromURL(url); });
}

void QMXMenuImportJournal::csvImportSelected()
{
    chooseImportFile(
        QMMainLocalizedString(QStringLiteral("Import CSV"), QStringLiteral("Title of the CSV import panel")),
        QStringLiteral("CSVImportOpenPanel"),
        { QMMainLocalizedString(QStringLiteral("CSV Files or Zip Archives (*.csv *.CSV *.zip)")),
            QMMainLocalizedString(QStringLiteral("All Files (*)")) },
        [](QMXMenuImportJournal& menu, const QUrl& url) { menu.importCSVFromURL(url); });
}

// The shared path of the JSON and CSV panels. `chosen` is handed the menu instead of capturing it,
// so the QPointer test just before the call decides whether there is still a menu to work on. It
// is not called when the panel is cancelled or returns no file.
void QMXMenuImportJournal::chooseImportFile(const QString& title, const QString& objectName, const QStringList& filters,
    std::function<void(QMXMenuImportJournal&, const QUrl&)> chosen)
{
    MainWindowController* controller = m_mainWinControllerBlock ? m_mainWinControllerBlock() : nullptr;
    // JSON and CSV share one m_openPanel, so either command is ignored while the panel of the
    // other is up.
    if (!controller || m_openPanel)
        return;
    QFileDialog* panel = platform::newFilePanel(controller->window(), title);
    panel->setObjectName(objectName);
    panel->setFileMode(QFileDialog::ExistingFile);
    panel->setNameFilters(filters);
    panel->setDirectory(QDir::homePath());
    m_openPanel = panel;
    const QPointer<QMXMenuImportJournal> self(this);
    const bool begun = platform::SheetPresenter::beginSheet(
        panel, controller->window(), [self, panel, chosen](platform::ModalResponse response) {
            // The deletion is deferred, which keeps selectedFiles() readable for the rest of the
            // handler.
            panel->deleteLater();
            if (self)
                self->m_openPanel = nullptr;
            if (!self || response != QDialog::Accepted || panel->selectedFiles().isEmpty())
                return;
            const QUrl url = QUrl::fromLocalFile(panel->selectedFiles().first());
            // The progress sheet goes up only after the panel's handler has returned. The menu may
            // be deleted before the block runs, so it is tested again there.
            platform::DispatchQueue::main().async([self, url, chosen] {
                if (self)
                    chosen(*self, url);
            });
        });
    if (!begun)
        panel->deleteLater();
}

void QMXMenuImportJournal::importJSONFromURL(const QUrl& url)
{
    // A factory may return null; runImporter then shows no sheet and starts nothing.
    runImporter(importerFactory()(url),
        QMMainLocalizedString(QStringLiteral("Importing JSON…"), QStringLiteral("Text of the JSON import sheet")));
}

void QMXMenuImportJournal::importCSVFromURL(const QUrl& url)
{
    runImporter(std::make_shared<QMCSVImporter>(url),
        QMMainLocalizedString(QStringLiteral("Importing CSV…"), QStringLiteral("Text of the CSV import sheet")));
}

// Sets up the sheet, the document observer and the count question before startImport, because the
// importer may call back from that moment on. The importer then works on its own queue, and the
// completion at the end passes it to finishJSONImport on the main queue.
void QMXMenuImportJournal::runImporter(const std::shared_ptr<QMImporter>& importer, const QString& sheetText)
{
    MainWindowController* controller = m_mainWinControllerBlock ? m_mainWinControllerBlock() : nullptr;
    if (!controller || !importer)
        return;
    // The window can close while the import runs. The pointer then reads as null: the count
    // question is answered with no, and finishJSONImport shows no alert.
    const QPointer<QWidget> window(controller->window());
    const std::shared_ptr<QMNSProgress> progress = importer->createProgress();

    // Replacing the controller destroys the one of an earlier import. Blocks still queued for that
    // import hold only its bare address, hence the comparison in the observer below.
    m_progressSheetController = std::make_unique<QMXWaitForPromiseDragSheetController>();
    QMXWaitForPromiseDragSheetController* sheet = m_progressSheetController.get();
    sheet->setProgress(progress);
    sheet->setText(sheetText);
    // The sheet controller stays until the next import replaces it. A strong reference in its
    // handler would keep the importer, and all it holds, alive for just as long.
    const std::weak_ptr<QMImporter> weakImporter = importer;
    sheet->setCompletionHandler([sheet, weakImporter](platform::ModalResponse response) {
        if (response == platform::ModalResponseOK)
            return;
        // The user's Cancel stops the import; it reports once it stopped.
        if (std::shared_ptr<QMImporter> running = weakImporter.lock())
            running->cancel();
        sheet->setProgress(nullptr);
    });
    sheet->presentOverWindow(window);

    // Told on the import's queue; the sheet shows the latest document. One
    // update waits on the main queue at a time, however fast they come.
    struct DocumentStep {
        // Written on the import's queue and read on the main queue, so the members are atomic. The
        // block and the observer share them through a shared_ptr, and they last as long as either
        // needs them.
        std::atomic<qint64> number = 0;
        std::atomic<qint64> count = 0;
        std::atomic<bool> posted = false;
    };
    auto step = std::make_shared<DocumentStep>();
    const QPointer<QMXMenuImportJournal> owner(this);
    importer->setDocumentObserver([owner, sheet, sheetText, step](qint64 number, qint64 count, const QString&) {
        step->count = count;
        step->number = number;
        // exchange() returns the old value: true means that a block is already waiting and will
        // read the numbers just stored. If documents 1, 2 and 3 of 3 come while the main queue is
        // busy, only the first posts a block, and that block shows "Document 3 of 3".
        if (step->posted.exchange(true))
            return;
        platform::DispatchQueue::main().async([owner, sheet, sheetText, step] {
            // Reset before the numbers are read. A document that arrives after this line posts a
            // block of its own; with the reset last, one arriving between the read and the reset
            // would not be shown.
            step->posted = false;
            // The sheet may have been replaced or the menu deleted since the block was queued. The
            // bare pointer is used only while the menu still holds that same controller.
            if (owner && owner->m_progressSheetController.get() == sheet)
                sheet->setText(documentSheetText(sheetText, step->number, step->count));
        });
    });
    // Asked on the import's queue; the answer comes from the window.
    importer->setJournalCountConfirmation([window](qint64 journals) {
        // Carries the answer from the main queue back to the waiting import. The waiting side
        // holds the promise as well, so it never breaks by itself: a path through the block that
        // set no value would leave the import waiting forever.
        auto answer = std::make_shared<std::promise<bool>>();
        std::future<bool> answered = answer->get_future();
        platform::DispatchQueue::main().async([window, journals, answer] {
            if (!window) {
                // With no window there is nobody to ask, and the answer is no.
                answer->set_value(false);
                return;
            }
            platform::Alert alert(window);
            alert.setObjectName(QStringLiteral("ManyJournalsAlert"));
            alert.setMessageText(manyJournalsMessageText(journals));
            alert.setInformativeText(
                QMMainLocalizedString(QStringLiteral("Each file of the archive becomes a journal of its own."),
                    QStringLiteral("Before an import makes many journals")));
            alert.addButton(QMMainLocalizedString(
                QStringLiteral("Import"), QStringLiteral("Button before an import makes many journals")));
            alert.addButton(QMMainLocalizedString(
                QStringLiteral("Cancel"), QStringLiteral("Button before an import makes many journals")));
            // runModal() returns only once the alert is answered, so the alert can live on the
            // stack. Import was added first and is the one button that means yes.
            answer->set_value(alert.runModal() == platform::AlertFirstButtonReturn);
        });
        // Blocks the import's queue until the user answers. Called on the main thread this would
        // deadlock, as the block that gives the answer runs there.
        return answered.get();
    });
    const QPointer<QMXMenuImportJournal> self(this);
    // The error argument goes unused because finishJSONImport asks the importer itself for its
    // error and its cancelled state. The capture keeps the importer alive until that has been
    // read.
    importer->startImport([self, importer, window](const std::optional<QMError>&) {
        platform::DispatchQueue::main().async([self, importer, window] {
            QMXLogInfo("Done importing %@", importer->importURL().fileName());
            // The window has merged what the import saved, and the merge's
            // reads are freed on this thread: its heap's pages go back too.
            platform::DispatchQueue::global(platform::QualityOfService::Utility).async([] {
                platform::returnFreedHeap();
            });
            if (self)
                self->finishJSONImport(importer, window);
        });
    });
}

QString QMXMenuImportJournal::manyJournalsMessageText(qint64 journals)
{
    // The number is written the way the user's locale does it: 1200 gives "Import 1,200 journals?"
    // in US English.
    return QMMainLocalizedString(
        QStringLiteral("Import %1 journals?"), QStringLiteral("Before an import makes many journals"))
        .arg(QLocale().toString(journals));
}

QString QMXMenuImportJournal::documentSheetText(const QString& sheetText, qint64 number, qint64 count)
{
    // A single document, or a count not known yet, adds no second line. "Importing CSV…" with 2
    // and 5 becomes that text with "Document 2 of 5" beneath it.
    if (count < 2)
        return sheetText;
    return sheetText + u'\n'
        + QMMainLocalizedString(QStringLiteral("Document %1 of %2"),
            QStringLiteral("Under the text of an import sheet: the document being imported"))
              .arg(QLocale().toString(number), QLocale().toString(count));
}

QString QMXMenuImportJournal::importedInformativeText(qint64 entries, qint64 media)
{
    const QString comment = QStringLiteral("What a JSON import brought in");
    const QString entryCount
        = QMMainLocalizedCount(entries, QStringLiteral("%d entry"), QStringLiteral("%d entries"), comment);
    // Media are named only when there are some: 3 entries and 0 media give "3 entries", 3 and 1
    // give "3 entries, 1 media item".
    if (media >= 1)
        return QMMainLocalizedString(QStringLiteral("%1, %2"), comment)
            .arg(entryCount,
                QMMainLocalizedCount(
                    media, QStringLiteral("%d media item"), QStringLiteral("%d media items"), comment));
    return entryCount;
}

// Builds one paragraph for each kind of loss that occurred, in a fixed order, and returns an empty
// string when there was none. The two title lists may hold fewer names than their counts say; the
// counts then decide the numbers in the text.
QString QMXMenuImportJournal::skippedInformativeText(const QStringList& replacedMembers,
    const QStringList& refusedMedia, const QStringList& redatedEntryTitles, qint64 redatedEntryCount,
    const QStringList& cutEntryTitles, qint64 cutEntryCount)
{
    const QString comment = QStringLiteral("What an import left out");
    // A long list would hide the alert's buttons.
    constexpr qsizetype shownNames = 5;
    // The first names of `total` things, the rest counted.
    const auto quotedNames = [](const QStringList& names, qint64 total) {
        QStringList quoted;
        for (const QString& name : names.mid(0, shownNames))
            quoted.append(name.isEmpty() ? QMMainLocalizedString(
                              QStringLiteral("an entry without text"), QStringLiteral("What an import left out"))
                                         : QStringLiteral("\u201C%1\u201D").arg(name));
        QString list = quoted.join(QStringLiteral(", "));
        // The larger of the two numbers is taken, so the rest cannot turn negative when `total` is
        // smaller than the list. With 7 names and a total of 12, five are quoted and "and 7 more"
        // follows.
        const qint64 unnamed = std::max<qint64>(total, names.size()) - quoted.size();
        if (unnamed > 0)
            list += QStringLiteral(", ")
                + QMMainLocalizedCount(unnamed, QStringLiteral("and %d more"), QStringLiteral("and %d more"),
                    QStringLiteral("After the names an import left out"));
        return list;
    };
    QStringList paragraphs;
    if (!replacedMembers.isEmpty())
        paragraphs.append(QMMainLocalizedString(
            QStringLiteral("The archive holds %1 more than once; only the last copy was imported."), comment)
                              .arg(quotedNames(replacedMembers, replacedMembers.size())));
    if (!refusedMedia.isEmpty())
        paragraphs.append(QMMainLocalizedCount(refusedMedia.size(),
            QStringLiteral("%d media file was left out because it is damaged or not of its folder\u2019s kind: %1"),
            QStringLiteral(
                "%d media files were left out because they are damaged or not of their folder\u2019s kind: %1"),
            comment)
                              .arg(quotedNames(refusedMedia, refusedMedia.size())));
    // The count is raised to the number of titles if it is lower, so the sentence never states
    // fewer entries than it can name: a count of 0 with 2 titles reads as 2.
    redatedEntryCount = std::max<qint64>(redatedEntryCount, redatedEntryTitles.size());
    if (redatedEntryCount > 0)
        paragraphs.append(QMMainLocalizedCount(redatedEntryCount,
            QStringLiteral("%d entry had no date that could be read and is dated at the time of the import: %1"),
            QStringLiteral("%d entries had no date that could be read and are dated at the time of the import: %1"),
            comment)
                              .arg(quotedNames(redatedEntryTitles, redatedEntryCount)));
    // The same correction as for the redated entries, before the count decides whether there is a
    // paragraph at all.
    cutEntryCount = std::max<qint64>(cutEntryCount, cutEntryTitles.size());
    if (cutEntryCount > 0)
        paragraphs.append(QMMainLocalizedCount(cutEntryCount,
            QStringLiteral("%d entry was too long to be kept whole and lost the end of its text: %1"),
            QStringLiteral("%d entries were too long to be kept whole and lost the end of their text: %1"), comment)
                              .arg(quotedNames(cutEntryTitles, cutEntryCount)));
    return paragraphs.join(QStringLiteral("\n\n"));
}

// The order matters to finishJSONImport, which adds the buttons as listed. With journals the
// opening button is first and OK second; without any, OK is the only button and so the first.
QStringList QMXMenuImportJournal::importedButtonTitles(const QStringList& journalNames)
{
    QStringList titles;
    if (journalNames.size() == 1)
        titles.append(
            QMMainLocalizedString(QStringLiteral("Open Journal"), QStringLiteral("Button after a JSON import")));
    else if (journalNames.size() > 1)
        titles.append(
            QMMainLocalizedString(QStringLiteral("Open Journals"), QStringLiteral("Button after a JSON import")));
    titles.append(QStringLiteral("OK"));
    return titles;
}

QList<QMJournal*> QMXMenuImportJournal::journalsNamed(const QStringList& names, MainWindowController& controller)
{
    QList<QMJournal*> journals;
    if (!controller.context())
        return journals;
    // A name that no longer matches a journal in the context is passed over, so the result can be
    // shorter than `names` or empty.
    for (const QString& name : names) {
        if (QMJournal* journal = QMJournal::existingJournalWithName(name, *controller.context()))
            journals.append(journal);
    }
    return journals;
}

// Runs on the main queue once the import has ended, whether it finished, failed or was cancelled.
// There are three outcomes: silence, an error alone, or the alert that says what came in, what was
// left out and, after a partial failure, why.
void QMXMenuImportJournal::finishJSONImport(const std::shared_ptr<QMImporter>& importer, QWidget* window)
{
    // Done before any of the returns below, so the progress sheet goes away even when there is
    // nothing to report.
    if (m_progressSheetController)
        m_progressSheetController->dismissSheet();
    const QStringList names = importer->journalNamesCompleted();
    const std::optional<QMError> error = importer->error();
    const bool cancelled = importer->isCancelled();
    if (!window)
        return;
    // A cancelled import that finished no journal has nothing to tell; a
    // failed one that finished none says why.
    if (names.isEmpty() && cancelled)
        return;
    const QString fileName = importer->importURL().fileName();
    if (error && !cancelled)
        QMXLogError("Import of %@ failed: %@", fileName, error->description());
    // Only a failure that finished no journal ends with the error alone. If some journals were
    // completed first, the error is added to the alert below instead.
    if (names.isEmpty() && error) {
        QMMPresentError(QMMImportError(QMMainLocalizedString(QStringLiteral("Unable to import file")),
                            QMXImportErrorText(*error, fileName)),
            window);
        return;
    }
    // Reached with at least one finished journal, or with none and no error. A cancelled import
    // that had finished some journals gets this alert too.
    auto* alert = new platform::Alert(window);
    alert->setObjectName(QStringLiteral("JournalImportedAlert"));
    alert->setAlertStyle(platform::Alert::Style::Informational);
    alert->setMessageText(
        QMMainLocalizedString(QStringLiteral("Journal Imported"), QStringLiteral("After a JSON import")));
    // Only what came in is counted; what was left out is named below.
    QString informative = importedInformativeText(importer->totalEntryCount(), importer->mediaMovedCount());
    if (const QString skipped = skippedInformativeText(importer->replacedArchiveMembers(),
            importer->skippedMediaFiles(), importer->redatedEntryTitles(), importer->redatedEntryCount(),
            importer->cutEntryTitles(), importer->cutEntryCount());
        !skipped.isEmpty())
        informative += QStringLiteral("\n\n") + skipped;
    // A cancelled import may carry an error as well. It is left out here, as the user asked for
    // the stop.
    if (error && !cancelled)
        informative += QStringLiteral("\n\n")
            + QMMainLocalizedString(QStringLiteral("Some files could not be imported: %1"))
                  .arg(QMXImportErrorText(*error, fileName));
    alert->setInformativeText(informative);
    for (const QString& title : importedButtonTitles(names))
        alert->addButton(title);
    const QPointer<QMXMenuImportJournal> self(this);
    alert->beginSheetModal(window, [self, alert, names](platform::ModalResponse response) {
        alert->deleteLater();
        // With no journals OK is the first button, so its response alone would look like the
        // opening one; the test of `names` catches that.
        if (!self || response == platform::AlertSecondButtonReturn || names.isEmpty())
            return;
        // The alert can stay up for a while, so the controller is asked for again now. The
        // journals are looked up in the context of the one returned and selected in its window.
        MainWindowController* controller = self->m_mainWinControllerBlock ? self->m_mainWinControllerBlock() : nullptr;
        if (!controller)
            return;
        const QList<QMJournal*> journals = journalsNamed(names, *controller);
        // If none of the names is found any more, the window keeps its current selection.
        if (!journals.isEmpty())
            controller->setSelectedJournals(journals);
    });
}
