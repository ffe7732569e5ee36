#pragma once
// The list of legacy entries that failed to import, each with its error, and
// the way to keep them: Save copies every failed entry file (with ".txt"
// added, so the property list opens as text) and the photo of each that had
// one into a new "Damaged entries" folder inside a folder the user picks,
// then shows that folder in the file manager. Nothing of the legacy journal
// is lost that way.
//
// Ends with 1 after Save (or an empty choice) and 0 from Don't Save.
// Main thread only.

#include "platform/foundation/QMError.h"
#include "platform/ui/Sheet.h"

#include <QHash>
#include <QList>
#include <QUrl>

#include <functional>

class QGroupBox;
class QLabel;
class QPushButton;
class QTableWidget;
class QToolButton;

class QMXDataMigrationErrorsSheetController : public platform::Sheet {
    Q_OBJECT
public:
    // Shows a folder in the file manager; tests put a recorder in.
    using Revealer = std::function<void(const QUrl& folder, const QUrl& root)>;

    explicit QMXDataMigrationErrorsSheetController(QWidget* parent = nullptr);
    ~QMXDataMigrationErrorsSheetController() override;

    void setErrorsByURL(const QHash<QUrl, QMError>& errors);
    const QHash<QUrl, QMError>& errorsByURL() const { return m_errorsByURL; }
    // The failed entry files by file name, ascending: the table's rows.
    const QList<QUrl>& sortedKeys() const { return m_sortedKeys; }
    qint64 ignoredDuplicatesCount = 0;

    // Header text, and the details box open or shut with the disclosure.
    void updateUIState();
    // The photos of the failed entries that exist: "../photos/<id>.jpg"
    // beside each entry file's folder.
    QList<QUrl> photoURLs() const;
    // Makes the "Damaged entries" folder (numbered when taken) in `folder`
    // and copies the failed entries and their photos into it; copy
    // failures are skipped. The new folder's URL.
    QUrl saveFilesToNewDirectoryInsideURL(const QUrl& folder);

    void clickedDisclosureTriangle();
    void clickedDontSave();
    // Asks for a folder in a panel over this sheet.
    void clickedSave();
    // What a confirmed panel does with its choice (an empty URL: nothing
    // is written), then the sheet ends with 1.
    void saveConfirmedWithURL(const QUrl& folder);

    static void setRevealer(Revealer revealer);

    QLabel* headerTextField() const { return m_headerTextField; }
    QGroupBox* errorsBox() const { return m_errorsBox; }
    QToolButton* errorDisclosureButton() const { return m_errorDisclosureButton; }
    QTableWidget* table() const { return m_table; }
    QPushButton* saveButton() const { return m_saveButton; }
    QPushButton* dontSaveButton() const { return m_dontSaveButton; }
    double expandedErrorsBoxHeight() const { return m_expandedErrorsBoxHeight; }

private:
    void reloadTable();

    QHash<QUrl, QMError> m_errorsByURL;
    QList<QUrl> m_sortedKeys;
    double m_expandedErrorsBoxHeight = 220;
    QLabel* m_headerTextField;
    QGroupBox* m_errorsBox;
    QToolButton* m_errorDisclosureButton;
    QTableWidget* m_table;
    QPushButton* m_saveButton;
    QPushButton* m_dontSaveButton;
};
