#pragma once
// The preview sheet of a file import: parses the chosen file with a journal
// importer, shows how many entries it found and steps through them (date,
// time, text, starred mark), parses again when the user picks another
// format, and imports with a running indicator. Cancel during the import
// asks the importer to stop; the sheet closes when the importer says it
// stopped.
//
// It ends with 1000 when the import finished or failed (the delegate is
// told which), 1001 when the import was cancelled and with Cancel (0) from
// the preview; only 1000 reaches the delegate.
//
// Main thread only.

#include "platform/foundation/QMError.h"
#include "platform/ui/Sheet.h"

#include <QList>
#include <QUrl>

#include <memory>
#include <optional>

class ImportSheetController;
class JournalImporter;
class QComboBox;
class QLabel;
class QPlainTextEdit;
class QProgressBar;
class QPushButton;

class ImportSheetControllerDelegate {
public:
    virtual ~ImportSheetControllerDelegate() = default;
    virtual void importSheetControllerDidFinish(ImportSheetController& sheet) = 0;
    virtual void importSheetControllerDidFailWithError(ImportSheetController& sheet, const QMError& error) = 0;
};

class ImportSheetController : public platform::Sheet {
    Q_OBJECT
public:
    // The sheet's importers: one text importer.
    explicit ImportSheetController(QWidget* parent = nullptr);
    ~ImportSheetController() override;

    // The first importer of the sheet with that title; null when none.
    std::shared_ptr<JournalImporter> importerWithTitle(const QString& title) const;

    // Parses `url` with the sheet's importer titled `importerTitle` first,
    // then the others; the first that parses wins and the sheet is begun on
    // `window`. False when none parses, with the first importer's error in
    // `error` (when it gave one).
    bool beginImportSheetForURL(
        const QUrl& url, const QString& importerTitle, QWidget* window, std::optional<QMError>* error = nullptr);

    // Parses again with the picker's format; a failure is presented and the
    // sheet goes back to the format it had.
    void formatChanged();
    void previousEntry();
    void nextEntry();
    void import();
    // The cancel button: a running import is asked to stop, else the sheet
    // ends with Cancel.
    void endImportSheet();

    JournalImporter* importer() const { return m_importer.get(); }
    void setDelegate(ImportSheetControllerDelegate* delegate) { m_delegate = delegate; }
    ImportSheetControllerDelegate* delegate() const { return m_delegate; }
    const QUrl& fileURL() const { return m_fileURL; }
    qsizetype entryIndex() const { return m_entryIndex; }
    const std::optional<QMError>& importError() const { return m_importError; }
    QStringList availableFileFormats() const;

    // Its controls, for the window's tests.
    QComboBox* formatPicker() const { return m_formatPicker; }
    QLabel* countLabel() const { return m_countLabel; }
    QLabel* dateLabel() const { return m_dateLabel; }
    QLabel* timeLabel() const { return m_timeLabel; }
    QPlainTextEdit* textLabel() const { return m_textLabel; }
    QLabel* starredLabel() const { return m_starredLabel; }
    QLabel* entryIndexLabel() const { return m_entryIndexLabel; }
    QLabel* importingLabel() const { return m_importingLabel; }
    QProgressBar* progress() const { return m_progress; }
    QPushButton* previousButton() const { return m_previousButton; }
    QPushButton* nextButton() const { return m_nextButton; }
    QPushButton* importButton() const { return m_importButton; }
    QPushButton* cancelButton() const { return m_cancelButton; }

    void reject() override;

private:
    class ImporterOutcome;

    void setupUI();
    void transferToUI();
    void updateEntry();
    void enableButtons();
    void cleanupProgress();
    void importerDidFinish();
    void importerDidFailWithError(const QMError& error);
    void importWasCancelled();
    void importSheetDidEndWithReturnCode(platform::ModalResponse code);

    QList<std::shared_ptr<JournalImporter>> m_importers;
    std::shared_ptr<JournalImporter> m_importer;
    std::shared_ptr<ImporterOutcome> m_outcome;
    ImportSheetControllerDelegate* m_delegate = nullptr;
    QUrl m_fileURL;
    qsizetype m_entryIndex = 0;
    std::optional<QMError> m_importError;

    QComboBox* m_formatPicker;
    QLabel* m_countLabel;
    QLabel* m_countDescriptionLabel;
    QLabel* m_dateLabel;
    QLabel* m_timeLabel;
    QPlainTextEdit* m_textLabel;
    QLabel* m_starredLabel;
    QLabel* m_entryIndexLabel;
    QLabel* m_importingLabel;
    QProgressBar* m_progress;
    QPushButton* m_previousButton;
    QPushButton* m_nextButton;
    QPushButton* m_importButton;
    QPushButton* m_cancelButton;
};
