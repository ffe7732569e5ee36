#pragma once
// The summary after a legacy journal import that did not fail outright:
// how many entries and photos came in, how many duplicates were skipped and
// how many entries failed. When entries failed, Show Errors replaces it with
// the errors sheet on the same window.
//
// Both buttons end it with 1. Main thread only.

#include "platform/foundation/QMError.h"
#include "platform/ui/Sheet.h"

#include <QHash>
#include <QUrl>

class QLabel;
class QPushButton;

class QMXDataMigrationFinishedSheetController : public platform::Sheet {
    Q_OBJECT
public:
    explicit QMXDataMigrationFinishedSheetController(QWidget* parent = nullptr);
    ~QMXDataMigrationFinishedSheetController() override;

    // Set before the sheet is begun; the summary is filled when it shows.
    qint64 importedEntriesCount = 0;
    qint64 importedPhotosCount = 0;
    qint64 ignoredDuplicateCount = 0;
    // From each failed legacy entry file to its error.
    QHash<QUrl, QMError> entryErrors;

    // The summary's sentences joined by single blanks.
    QString summaryText() const;
    // Fills the label and hides Show Errors when nothing failed.
    void windowDidLoad();

    void clickedOK();
    void clickedShowErrors();

    QLabel* importFinishedLabel() const { return m_importFinishedLabel; }
    QPushButton* showErrorsButton() const { return m_showErrorsButton; }
    QPushButton* okButton() const { return m_okButton; }

protected:
    void showEvent(QShowEvent* event) override;

private:
    QLabel* m_importFinishedLabel;
    QPushButton* m_showErrorsButton;
    QPushButton* m_okButton;
};
