// The import preview sheet: parsing the file, stepping through the found entries, and importing
// them.
#include "Quillmark/Import/ImportSheetController.h"

#include "Quillmark/Errors/QMMPresentError.h"

#include "core/services/Import/QMEntryMetadataFormatter.h"
#include "core/services/Import/QMLocalizedDateFormatter.h"
#include "core/entities/Entries/Entry/QMEntry.h"
#include "core/services/Import/JournalImporter.h"
#include "core/services/Import/TXTJournalImporter.h"
#include "core/foundation/Localization/QMLocalizedString.h"

#include "platform/ui/text/LongLineWrapping.h"

#include <QComboBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLocale>
#include <QPlainTextEdit>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

// Finds an importer that can parse the chosen file, previews its entries one at a time and runs
// the import. beginImportSheetForURL sets m_importer and opens the sheet; the stepping buttons
// move m_entryIndex, and a format change swaps m_importer once the new parse succeeds. import()
// passes the importer an ImporterOutcome, whose callbacks end the sheet with one of these two
// codes. importSheetDidEndWithReturnCode then reads the code and m_importError to choose the
// delegate call, so the error must be stored before the sheet ends.
constexpr platform::ModalResponse importEndedCode = 1000;
// Differs from importEndedCode so that the end handler can tell a cancelled import from a finished
// one and leave the delegate alone.
constexpr platform::ModalResponse importCancelledCode = 1001;

} // namespace

// The importer's delegate; it outlives neither the sheet nor its import, so
// it holds the sheet by a guarded pointer.
class ImportSheetController::ImporterOutcome : public JournalImporterDelegate {
public:
    explicit ImporterOutcome(ImportSheetController* sheet)
        : m_sheet(sheet)
    {
    }
    void importerDidFinish(JournalImporter&) override
    {
        // The importer may call back after the sheet is gone; the guarded pointer is null by then
        // and the call does nothing.
        if (m_sheet)
            m_sheet->importerDidFinish();
    }
    void importerDidFailWithError(JournalImporter&, const QMError& error) override
    {
        if (m_sheet)
            m_sheet->importerDidFailWithError(error);
    }
    void importWasCancelled(JournalImporter&) override
    {
        if (m_sheet)
            m_sheet->importWasCancelled();
    }

private:
    QPointer<ImportSheetController> m_sheet;
};

// Builds the controls, layouts and connections once; the entry fields get their content later,
// from transferToUI after a successful parse. The controls are children of the sheet, so Qt
// deletes them with it and the raw member pointers need no cleanup.
ImportSheetController::ImportSheetController(QWidget* parent)
    : platform::Sheet(parent)
    , m_outcome(std::make_shared<ImporterOutcome>(this))
    , m_formatPicker(new QComboBox(this))
    , m_countLabel(new QLabel(this))
    , m_countDescriptionLabel(new QLabel(QMMainLocalizedString(QStringLiteral("entries found"),
                                             QStringLiteral("Words after the count of the import sheet")),
          this))
    , m_dateLabel(new QLabel(this))
    , m_timeLabel(new QLabel(this))
    , m_textLabel(new QPlainTextEdit(this))
    , m_starredLabel(new QLabel(QMMainLocalizedString(QStringLiteral("★ Starred"),
                                    QStringLiteral("Mark of a starred entry in the import sheet")),
          this))
    , m_entryIndexLabel(new QLabel(this))
    , m_importingLabel(new QLabel(
          QMMainLocalizedString(QStringLiteral("Importing…"), QStringLiteral("Shown while the import sheet imports")),
          this))
    , m_progress(new QProgressBar(this))
    , m_previousButton(new QPushButton(QStringLiteral("◀"), this))
    , m_nextButton(new QPushButton(QStringLiteral("▶"), this))
    , m_importButton(new QPushButton(
          QMMainLocalizedString(QStringLiteral("Import"), QStringLiteral("Button of the import sheet")), this))
    , m_cancelButton(new QPushButton(QMMainLocalizedString(QStringLiteral("Cancel")), this))
{
    setObjectName(QStringLiteral("ImportSheet"));
    setWindowTitle(
        QMMainLocalizedString(QStringLiteral("Import Journal"), QStringLiteral("Title of the import sheet")));
    // The picker is filled with the same titles that importerWithTitle compares, which lets
    // formatChanged get from the picker's text back to the importer.
    m_importers.append(std::make_shared<TXTJournalImporter>());
    for (const auto& importer : m_importers)
        m_formatPicker->addItem(importer->title());

    QFont countFont = m_countLabel->font();
    // Scales the style's own size instead of setting a fixed one: 10 points become 16.
    countFont.setPointSizeF(countFont.pointSizeF() * 1.6);
    countFont.setBold(true);
    m_countLabel->setFont(countFont);
    m_starredLabel->setStyleSheet(QStringLiteral("color: #c98a00;"));
    m_textLabel->setReadOnly(true);
    m_textLabel->setMinimumSize(420, 180);
    m_entryIndexLabel->setAlignment(Qt::AlignCenter);
    m_entryIndexLabel->setMinimumWidth(90);
    m_previousButton->setAccessibleName(QMMainLocalizedString(QStringLiteral("Previous Entry")));
    m_nextButton->setAccessibleName(QMMainLocalizedString(QStringLiteral("Next Entry")));
    m_importButton->setDefault(true);
    m_progress->setTextVisible(false);
    m_progress->hide();
    m_importingLabel->hide();

    auto* format = new QFormLayout;
    format->addRow(
        QMMainLocalizedString(QStringLiteral("Format:"), QStringLiteral("Label of the import sheet's format")),
        m_formatPicker);
    auto* count = new QHBoxLayout;
    count->addWidget(m_countLabel);
    count->addWidget(m_countDescriptionLabel);
    count->addStretch();
    auto* when = new QHBoxLayout;
    when->addWidget(m_dateLabel);
    when->addWidget(m_timeLabel);
    when->addStretch();
    when->addWidget(m_starredLabel);
    auto* stepping = new QHBoxLayout;
    stepping->addStretch();
    stepping->addWidget(m_previousButton);
    stepping->addWidget(m_entryIndexLabel);
    stepping->addWidget(m_nextButton);
    stepping->addStretch();
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(m_importingLabel);
    buttons->addWidget(m_progress, 1);
    buttons->addStretch();
    buttons->addWidget(m_cancelButton);
    buttons->addWidget(m_importButton);
    auto* column = new QVBoxLayout(this);
    column->addLayout(format);
    column->addLayout(count);
    column->addLayout(when);
    column->addWidget(m_textLabel, 1);
    column->addLayout(stepping);
    column->addLayout(buttons);

    // activated is used because it ignores changes made by code: setupUI can set the picker's
    // index without starting another parse.
    connect(m_formatPicker, &QComboBox::activated, this, [this] { formatChanged(); });
    connect(m_previousButton, &QPushButton::clicked, this, [this] { previousEntry(); });
    connect(m_nextButton, &QPushButton::clicked, this, [this] { nextEntry(); });
    connect(m_importButton, &QPushButton::clicked, this, [this] { import(); });
    // Cancel goes through endImportSheet, since during an import it must not close the sheet at
    // once.
    connect(m_cancelButton, &QPushButton::clicked, this, [this] { endImportSheet(); });
}

ImportSheetController::~ImportSheetController() = default;

QStringList ImportSheetController::availableFileFormats() const
{
    QStringList titles;
    for (const auto& importer : m_importers)
        titles.append(importer->title());
    return titles;
}

std::shared_ptr<JournalImporter> ImportSheetController::importerWithTitle(const QString& title) const
{
    for (const auto& importer : m_importers) {
        if (importer->title() == title)
            return importer;
    }
    return nullptr;
}

bool ImportSheetController::beginImportSheetForURL(
    const QUrl& url, const QString& importerTitle, QWidget* window, std::optional<QMError>* error)
{
    // The requested importer is tried first, then the rest in list order without repeating it. An
    // unknown title simply leaves the list order.
    QList<std::shared_ptr<JournalImporter>> order;
    if (auto first = importerWithTitle(importerTitle))
        order.append(first);
    for (const auto& importer : m_importers) {
        if (!order.contains(importer))
            order.append(importer);
    }
    // Kept so that formatChanged can parse the same file again with another importer.
    m_fileURL = url;
    std::optional<QMError> firstError;
    for (const auto& candidate : order) {
        m_importer = candidate;
        m_importer->setFileURL(url);
        const QMStatus parsed = m_importer->parseFiles();
        if (parsed.ok()) {
            setupUI();
            transferToUI();
            // The result of beginSheet is passed on, so false can also come from here; `error` is
            // not written in that case.
            return beginSheet(window, [this](platform::ModalResponse code) { importSheetDidEndWithReturnCode(code); });
        }
        // Keeps the earliest error that has a domain; one without a domain counts as no
        // explanation. If the first importer fails without a domain and the second with one, the
        // second's error is reported.
        if (!firstError && parsed.error().domain() != QString())
            firstError = parsed.error();
    }
    // Written even when no importer gave an error, which leaves the caller's optional empty.
    if (error)
        *error = firstError;
    return false;
}

// Makes the picker show the current importer's title. It runs after m_importer has been set, both
// when the sheet opens and when a failed format change is undone.
void ImportSheetController::setupUI()
{
    if (m_importer)
        m_formatPicker->setCurrentIndex(m_formatPicker->findText(m_importer->title()));
}

void ImportSheetController::transferToUI()
{
    const qsizetype count = m_importer ? m_importer->numberOfEntries() : 0;
    m_countLabel->setText(QString::number(count));
    m_countLabel->show();
    m_countDescriptionLabel->show();
    // A new parse may find fewer entries than the last one, so stepping restarts at the first. The
    // reset comes before the two calls below because both read the index.
    m_entryIndex = 0;
    updateEntry();
    enableButtons();
}

void ImportSheetController::updateEntry()
{
    const qsizetype count = m_importer ? m_importer->numberOfEntries() : 0;
    // With no entries there is nothing to fetch, so the fields are blanked and entryAtIndex is not
    // called.
    if (count == 0) {
        m_dateLabel->clear();
        m_timeLabel->clear();
        m_entryIndexLabel->clear();
        m_textLabel->clear();
        m_starredLabel->hide();
        return;
    }
    // The index has to lie between 0 and count - 1; transferToUI, previousEntry and nextEntry keep
    // it there.
    QMEntry* entry = m_importer->entryAtIndex(m_entryIndex);
    // The date and time as the journal window writes an entry's.
    QMLocalizedDateFormatter dates;
    dates.setLocalizedDateFormatFromTemplate(QMEntryMetadataFormatter::dateTemplate());
    QMLocalizedDateFormatter times;
    times.setLocalizedDateFormatFromTemplate(QMEntryMetadataFormatter::timeTemplate());
    m_dateLabel->setText(dates.stringFromDate(entry->creationDate()));
    m_timeLabel->setText(times.stringFromDate(entry->creationDate()));
    platform::setPlainTextWrappedQuickly(*m_textLabel, entry->markdownText());
    m_starredLabel->setVisible(entry->starredValue());
    // The index counts from 0 but is shown from 1: index 0 of 3 entries reads "1 of 3".
    m_entryIndexLabel->setText(QMMainLocalizedString(
        QStringLiteral("%1 of %2"), QStringLiteral("Which entry of how many the import sheet shows"))
                                   .arg(m_entryIndex + 1)
                                   .arg(count));
}

// With 3 entries, index 0 enables only the next button, index 1 both, and index 2 only the
// previous one. With one entry or none, both are off.
void ImportSheetController::enableButtons()
{
    const qsizetype count = m_importer ? m_importer->numberOfEntries() : 0;
    m_previousButton->setEnabled(m_entryIndex > 0);
    m_nextButton->setEnabled(count > 0 && m_entryIndex < count - 1);
}

void ImportSheetController::previousEntry()
{
    // The bound is checked here as well as on the button, since the method is public and can be
    // called directly. At the first entry it just redraws.
    if (m_entryIndex > 0)
        --m_entryIndex;
    updateEntry();
    enableButtons();
}

void ImportSheetController::nextEntry()
{
    // Stops at the last entry: with 3 entries the index goes no further than 2. With none, the
    // comparison is against -1 and the index stays 0.
    if (m_importer && m_entryIndex < m_importer->numberOfEntries() - 1)
        ++m_entryIndex;
    updateEntry();
    enableButtons();
}

void ImportSheetController::formatChanged()
{
    const std::shared_ptr<JournalImporter> previous = m_importer;
    const QString title = m_formatPicker->currentText();
    std::shared_ptr<JournalImporter> chosen = importerWithTitle(title);
    // Picking the current format again returns without parsing, so the user keeps their place
    // among the entries.
    if (!chosen || chosen == previous)
        return;
    m_importer = chosen;
    m_importer->setFileURL(m_fileURL);
    const QMStatus parsed = m_importer->parseFiles();
    if (parsed.ok()) {
        transferToUI();
        return;
    }
    // An error without a domain has nothing useful to show, so a general message naming the chosen
    // format takes its place.
    QMError error = parsed.error();
    if (error.domain().isEmpty())
        error = QMMImportError(QMMainLocalizedString(QStringLiteral("Unrecognized file format")),
            QMMainLocalizedString(QStringLiteral("The selected file does not contain valid data for the %1 file type."))
                .arg(title));
    QMMPresentError(error, this);
    // m_importer goes back first because setupUI reads its title. The entry fields still show the
    // previous importer's entry, as transferToUI runs only after success, so only the picker needs
    // resetting.
    m_importer = previous;
    setupUI();
}

void ImportSheetController::import()
{
    // A second call during a running import is ignored, so one import is not started on top of
    // another.
    if (!m_importer || m_importer->isImportInProgress())
        return;
    // Stepping, format changes and a second start are blocked during the import. The cancel button
    // stays enabled, as it is how the user stops it.
    m_nextButton->setEnabled(false);
    m_previousButton->setEnabled(false);
    m_importButton->setEnabled(false);
    m_formatPicker->setEnabled(false);
    // An error left from an earlier run would make a successful import be reported as failed.
    m_importError.reset();
    m_importingLabel->show();
    // Nothing counts the saves, so the bar runs without a fraction.
    m_progress->setRange(0, 0);
    m_progress->show();
    // Comes last so that an outcome delivered during this very call already finds the indicator
    // shown and can hide it again.
    m_importer->beginImportWithDelegate(m_outcome);
}

void ImportSheetController::cleanupProgress()
{
    m_progress->hide();
    // A range of 0 to 0 means a busy bar in Qt; a real range ends that state.
    m_progress->setRange(0, 1);
    m_importingLabel->hide();
}

// Success is the ended code with m_importError still empty, as import() left it.
void ImportSheetController::importerDidFinish()
{
    cleanupProgress();
    endSheet(importEndedCode);
}

void ImportSheetController::importerDidFailWithError(const QMError& error)
{
    // Stored before endSheet, because the end handler reads it. Failure ends with the same code as
    // success, and only this value tells them apart.
    m_importError = error;
    cleanupProgress();
    endSheet(importEndedCode);
}

// Reached through the importer's answer to cancelImport, not from the button itself, so the sheet
// stays open until the importer has stopped.
void ImportSheetController::importWasCancelled()
{
    cleanupProgress();
    endSheet(importCancelledCode);
}

void ImportSheetController::endImportSheet()
{
    // During an import this only asks the importer to stop and returns; the sheet is ended later
    // by whichever outcome the importer reports. In the preview there is nothing to wait for, so
    // it ends directly.
    if (m_importer && m_importer->isImportInProgress()) {
        m_importer->cancelImport();
        return;
    }
    endSheet(platform::ModalResponseCancel);
}

void ImportSheetController::reject()
{
    // Escape and the close button act as Cancel: they never drop a running
    // import's outcome.
    endImportSheet();
}

void ImportSheetController::importSheetDidEndWithReturnCode(platform::ModalResponse code)
{
    // A cancelled import and a cancelled preview both stop here. The delegate is optional and not
    // owned, so whoever sets it must keep it alive or reset it before the sheet ends.
    if (code != importEndedCode || !m_delegate)
        return;
    if (m_importError)
        m_delegate->importSheetControllerDidFailWithError(*this, *m_importError);
    else
        m_delegate->importSheetControllerDidFinish(*this);
}
