// The import panel's format chooser, keeping allowed files in step and handing over an importer.
#include "Quillmark/Import/ImportAccessoryViewController.h"

#include "core/services/Import/Quillmark1xImporter.h"
#include "core/services/Import/TXTJournalImporter.h"
#include "core/foundation/Localization/QMLocalizedString.h"

#include <QComboBox>
#include <QFileDialog>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>

// Offers the two import formats in a combo box and keeps an importer for the chosen one. The
// constructor puts the default format first, selects its importer and places the view in the
// panel. A later pick goes from the combo box text through the title lookup to a new importer, and
// setSelectedImporter then adjusts the panel's file mode and name filter. Titles are the lookup
// keys, so the formats need distinct ones.
QList<JournalImporterClass> ImportAccessoryViewController::avaliableExportClasses()
{
    return { JournalImporterClass::txt, JournalImporterClass::quillmark1x };
}

QHash<JournalImporterClass, QString> ImportAccessoryViewController::exportClassToTitle()
{
    return { { JournalImporterClass::txt, TXTJournalImporter::defaultTitle() },
        { JournalImporterClass::quillmark1x, Quillmark1xImporter::defaultTitle() } };
}

// Swaps the pairs of exportClassToTitle, so a format added there is found here too. Two equal
// titles would leave a single entry, since insert replaces the earlier value.
QHash<QString, JournalImporterClass> ImportAccessoryViewController::titleToExportClass()
{
    QHash<QString, JournalImporterClass> inverse;
    const QHash<JournalImporterClass, QString> titles = exportClassToTitle();
    for (auto it = titles.begin(); it != titles.end(); ++it)
        inverse.insert(it.value(), it.key());
    return inverse;
}

// The result has no dot. For the legacy format it has to equal the importer's own fileType(),
// because setSelectedImporter compares the two to decide on folder mode.
QString ImportAccessoryViewController::fileTypeOfClass(JournalImporterClass importerClass)
{
    return importerClass == JournalImporterClass::txt ? QStringLiteral("txt") : QStringLiteral("quillmark");
}

// Any class other than quillmark1x gets the text importer, so a new enum value needs its own
// branch here.
std::shared_ptr<JournalImporter> ImportAccessoryViewController::makeImporter(JournalImporterClass importerClass)
{
    if (importerClass == JournalImporterClass::quillmark1x)
        return std::make_shared<Quillmark1xImporter>();
    return std::make_shared<TXTJournalImporter>();
}

ImportAccessoryViewController::ImportAccessoryViewController(
    QFileDialog* panel, std::optional<JournalImporterClass> defaultImporter, QObject* parent)
    : platform::ViewController(parent)
    , m_openPanel(panel)
{
    const JournalImporterClass defaultClass = defaultImporter && avaliableExportClasses().contains(*defaultImporter)
        ? *defaultImporter
        : JournalImporterClass::txt;
    const QHash<JournalImporterClass, QString> titles = exportClassToTitle();
    // The default goes first because a filled combo box starts on its first item, which must match
    // the importer selected below. With quillmark1x as default the order is quillmark1x, txt.
    m_availableFileFormats.append(titles.value(defaultClass));
    for (JournalImporterClass importerClass : avaliableExportClasses()) {
        if (importerClass != defaultClass)
            m_availableFileFormats.append(titles.value(importerClass));
    }
    setSelectedImporter(makeImporter(defaultClass));
    // A non-native panel has a grid of its own controls; the chooser goes
    // in a row of its own under them.
    if (m_openPanel) {
        // rowCount() is one past the last row: with 4 rows the chooser goes into row index 4 and
        // spans all columns. A panel without a grid layout gives null here, and the chooser is not
        // added.
        if (auto* grid = qobject_cast<QGridLayout*>(m_openPanel->layout()))
            grid->addWidget(view(), grid->rowCount(), 0, 1, grid->columnCount());
    }
}

ImportAccessoryViewController::~ImportAccessoryViewController() = default;

QWidget* ImportAccessoryViewController::loadView()
{
    auto* view = new QWidget;
    auto* label = new QLabel(QMMainLocalizedString(QStringLiteral("File Format:"),
                                 QStringLiteral("Label of the format pop-up of the import panel")),
        view);
    m_fileFormatButton = new QComboBox(view);
    m_fileFormatButton->setObjectName(QStringLiteral("fileFormatButton"));
    m_fileFormatButton->addItems(m_availableFileFormats);
    label->setBuddy(m_fileFormatButton);
    auto* row = new QHBoxLayout(view);
    row->setContentsMargins(0, 6, 0, 0);
    row->addStretch();
    row->addWidget(label);
    row->addWidget(m_fileFormatButton);
    row->addStretch();
    // activated fires only on a user's choice, not when code sets the index.
    connect(m_fileFormatButton, &QComboBox::activated, this, [this] { fileFormatChanged(); });
    return view;
}

QComboBox* ImportAccessoryViewController::fileFormatButton()
{
    // The button is null until loadView has run, so the view is asked for first.
    view();
    return m_fileFormatButton;
}

std::shared_ptr<JournalImporter> ImportAccessoryViewController::importerWithTitle(const QString& title) const
{
    const QHash<QString, JournalImporterClass> classes = titleToExportClass();
    const auto found = classes.find(title);
    if (found == classes.end())
        return nullptr;
    return makeImporter(found.value());
}

void ImportAccessoryViewController::fileFormatChanged()
{
    setSelectedImporter(importerWithTitle(fileFormatButton()->currentText()));
}

void ImportAccessoryViewController::setSelectedImporter(std::shared_ptr<JournalImporter> importer)
{
    m_selectedImporter = std::move(importer);
    // Without an importer the panel keeps its last mode and filter. m_openPanel becomes null by
    // itself when the dialog is destroyed.
    if (!m_selectedImporter || !m_openPanel)
        return;
    const QString fileType = m_selectedImporter->fileType();
    // For the type "txt" this gives the title followed by "(*.txt)". Both values go in through one
    // arg call, so a "%2" inside a title would not be replaced.
    const QString filter = QStringLiteral("%1 (*.%2)").arg(m_selectedImporter->title(), fileType);
    if (fileType == fileTypeOfClass(JournalImporterClass::quillmark1x))
        m_openPanel->setFileMode(QFileDialog::Directory);
    else
        m_openPanel->setFileMode(QFileDialog::ExistingFile);
    m_openPanel->setNameFilters({ filter });
}
