#pragma once
// The format chooser under the import open panel: a pop-up of the
// importable formats that keeps the panel's allowed files in step with the
// chosen format and hands the main window controller an importer of it.
//
// The text format lets the panel pick one ".txt" file; a legacy journal
// package is a folder, so its format turns the panel to folders named
// "*.quillmark".
//
// Main thread only.

#include "platform/ui/ViewController.h"

#include <QHash>
#include <QPointer>
#include <QStringList>

#include <memory>
#include <optional>

class JournalImporter;
class QComboBox;
class QFileDialog;

// The importer classes a file can be imported with.
enum class JournalImporterClass { txt, quillmark1x };

class ImportAccessoryViewController : public platform::ViewController {
    Q_OBJECT
public:
    // The importable classes in pop-up order.
    static QList<JournalImporterClass> avaliableExportClasses();
    static QHash<JournalImporterClass, QString> exportClassToTitle();
    static QHash<QString, JournalImporterClass> titleToExportClass();
    static QString fileTypeOfClass(JournalImporterClass importerClass);
    static std::shared_ptr<JournalImporter> makeImporter(JournalImporterClass importerClass);

    // No default class, or one that is not importable: the text format.
    // The view is put under the panel's own controls when it is a
    // non-native file dialog.
    ImportAccessoryViewController(
        QFileDialog* panel, std::optional<JournalImporterClass> defaultImporter, QObject* parent = nullptr);
    ~ImportAccessoryViewController() override;

    // A new importer of the class with that title; none for another title.
    std::shared_ptr<JournalImporter> importerWithTitle(const QString& title) const;
    const std::shared_ptr<JournalImporter>& selectedImporter() const { return m_selectedImporter; }
    // Keeps the importer; when one is given the panel allows only its
    // format's files.
    void setSelectedImporter(std::shared_ptr<JournalImporter> importer);
    QFileDialog* openPanel() const { return m_openPanel; }
    const QStringList& availableFileFormats() const { return m_availableFileFormats; }
    QComboBox* fileFormatButton();

    void fileFormatChanged();

protected:
    QWidget* loadView() override;

private:
    QPointer<QFileDialog> m_openPanel;
    QStringList m_availableFileFormats;
    std::shared_ptr<JournalImporter> m_selectedImporter;
    QComboBox* m_fileFormatButton = nullptr;
};
