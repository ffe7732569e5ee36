// The sheet listing legacy entries that failed to import, and saving copies of their files.
#include "Quillmark/Migration/QMXDataMigrationErrorsSheetController.h"

#include "core/foundation/Files/QMFileNaming.h"
#include "core/foundation/Localization/QMLocalizedString.h"

#include "platform/ui/FileChoice.h"

#include <QDesktopServices>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTableWidget>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>

namespace {

// Lists the entry files that failed to import with their errors, and copies them to a new folder
// on request. setErrorsByURL stores the errors and sorts their file addresses, and the table, the
// photo lookup and the copying all follow that sorted list. The Save button opens a folder panel,
// whose answer leads to saveConfirmedWithURL, which copies, reveals the result and ends the sheet.
// The header, the details box and the sheet's size are refreshed together in updateUIState.
constexpr int collapsedErrorsBoxHeight = 10;

// Holds one function for the whole process, created on first use and replaced through setRevealer.
// It receives the newly written folder and then the folder the user chose; the default opens the
// first in the desktop's file manager and ignores the second.
QMXDataMigrationErrorsSheetController::Revealer& revealer()
{
    static QMXDataMigrationErrorsSheetController::Revealer reveal
        = [](const QUrl& folder, const QUrl&) { QDesktopServices::openUrl(folder); };
    return reveal;
}

// Drops only the last suffix, so a file named A.B.ext gives A.B. The same name is used to find the
// entry's photo.
QString entryIDOf(const QUrl& url)
{
    return QFileInfo(url.toLocalFile()).completeBaseName();
}

} // namespace

// Builds the widgets, connects the buttons and ends with a first updateUIState, so the sheet is
// consistent before any errors are set; its header then counts 0 entries.
QMXDataMigrationErrorsSheetController::QMXDataMigrationErrorsSheetController(QWidget* parent)
    : platform::Sheet(parent)
    , m_headerTextField(new QLabel(this))
    , m_errorsBox(new QGroupBox(this))
    , m_errorDisclosureButton(new QToolButton(this))
    , m_table(new QTableWidget(0, 2, m_errorsBox))
    , m_saveButton(new QPushButton(
          QMMainLocalizedString(QStringLiteral("Save…"), QStringLiteral("Button that saves the damaged entries")),
          this))
    , m_dontSaveButton(new QPushButton(
          QMMainLocalizedString(QStringLiteral("Don't Save"), QStringLiteral("Button that leaves the damaged entries")),
          this))
{
    setObjectName(QStringLiteral("QMXDataMigrationErrorsSheetController"));
    QFont bold = m_headerTextField->font();
    bold.setBold(true);
    m_headerTextField->setFont(bold);
    auto* explanation
        = new QLabel(QMMainLocalizedString(
                         QStringLiteral("You can save copies of the damaged entries and their photos to a folder."),
                         QStringLiteral("Explanation of the migration errors sheet")),
            this);
    explanation->setWordWrap(true);

    m_errorDisclosureButton->setCheckable(true);
    // The details start open. This runs before the signals are connected, and the closing
    // updateUIState reads it.
    m_errorDisclosureButton->setChecked(true);
    m_errorDisclosureButton->setAutoRaise(true);
    m_errorDisclosureButton->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    m_table->setObjectName(QStringLiteral("errorsTable"));
    m_table->setHorizontalHeaderLabels(
        { QMMainLocalizedString(QStringLiteral("Entry")), QMMainLocalizedString(QStringLiteral("Error")) });
    // The visible titles are translated, so each column also carries a fixed name under the user
    // role.
    m_table->horizontalHeaderItem(0)->setData(Qt::UserRole, QStringLiteral("EntryID"));
    m_table->horizontalHeaderItem(1)->setData(Qt::UserRole, QStringLiteral("Error"));
    m_table->horizontalHeader()->setStretchLastSection(true);
    m_table->verticalHeader()->hide();
    m_table->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_table->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_table->setColumnWidth(0, 260);
    auto* boxColumn = new QVBoxLayout(m_errorsBox);
    boxColumn->addWidget(m_table);
    m_errorsBox->setMinimumWidth(560);

    m_saveButton->setDefault(true);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(m_dontSaveButton);
    buttons->addWidget(m_saveButton);
    auto* column = new QVBoxLayout(this);
    column->addWidget(m_headerTextField);
    column->addWidget(explanation);
    column->addWidget(m_errorDisclosureButton, 0, Qt::AlignLeft);
    column->addWidget(m_errorsBox);
    column->addLayout(buttons);

    // A checkable button has already switched when clicked is sent, so the handler finds the new
    // state in isChecked.
    connect(m_errorDisclosureButton, &QToolButton::clicked, this, [this] { clickedDisclosureTriangle(); });
    connect(m_saveButton, &QPushButton::clicked, this, [this] { clickedSave(); });
    connect(m_dontSaveButton, &QPushButton::clicked, this, [this] { clickedDontSave(); });
    updateUIState();
}

QMXDataMigrationErrorsSheetController::~QMXDataMigrationErrorsSheetController() = default;

// Takes effect for every sheet in the process, as the function is shared.
void QMXDataMigrationErrorsSheetController::setRevealer(Revealer reveal)
{
    revealer() = std::move(reveal);
}

// Replaces the whole set of errors. The order matters: the keys are sorted first, then the table
// is filled from them, then the header counts them.
void QMXDataMigrationErrorsSheetController::setErrorsByURL(const QHash<QUrl, QMError>& errors)
{
    m_errorsByURL = errors;
    m_sortedKeys = errors.keys();
    // A QHash returns its keys in no fixed order, so they are sorted by file name to keep the rows
    // steady. The folder plays no part, and capitals come before small letters.
    std::sort(m_sortedKeys.begin(), m_sortedKeys.end(), [](const QUrl& a, const QUrl& b) {
        return QFileInfo(a.toLocalFile()).fileName() < QFileInfo(b.toLocalFile()).fileName();
    });
    reloadTable();
    updateUIState();
}

void QMXDataMigrationErrorsSheetController::reloadTable()
{
    // Also removes the rows left over from a longer list; an empty list clears the table but keeps
    // its header.
    m_table->setRowCount(int(m_sortedKeys.size()));
    for (int row = 0; row < m_sortedKeys.size(); ++row) {
        const QUrl& key = m_sortedKeys.at(row);
        // The table owns its items and deletes the one that setItem replaces, so filling it again
        // leaks nothing.
        m_table->setItem(row, 0, new QTableWidgetItem(entryIDOf(key)));
        m_table->setItem(row, 1, new QTableWidgetItem(m_errorsByURL.value(key).localizedDescription()));
    }
}

// Derives everything shown from the errors and the disclosure button's checked state, so it can be
// called again at any time.
void QMXDataMigrationErrorsSheetController::updateUIState()
{
    m_headerTextField->setText(QMMainLocalizedString(
        QStringLiteral("%1 entries could not be imported"), QStringLiteral("Header of the migration errors sheet"))
                                   .arg(m_errorsByURL.size()));
    const bool open = m_errorDisclosureButton->isChecked();
    m_errorDisclosureButton->setArrowType(open ? Qt::DownArrow : Qt::RightArrow);
    const QString title = open ? QMMainLocalizedString(QStringLiteral("Hide Details"))
                               : QMMainLocalizedString(QStringLiteral("Show Details"));
    m_errorsBox->setTitle(title);
    m_errorDisclosureButton->setText(title);
    // Both states use a fixed height, which the layout cannot stretch. Closed, the box shrinks to
    // 10 pixels and the table is hidden as well.
    m_errorsBox->setFixedHeight(open ? int(m_expandedErrorsBoxHeight) : collapsedErrorsBoxHeight);
    m_table->setVisible(open);
    // Fits the sheet to the box's new height; without it the sheet would keep its old size after
    // the details close.
    adjustSize();
}

// The button has changed its own state by now, so only the display has to follow.
void QMXDataMigrationErrorsSheetController::clickedDisclosureTriangle()
{
    updateUIState();
}

void QMXDataMigrationErrorsSheetController::clickedDontSave()
{
    endSheet(platform::ModalResponseCancel);
}

// Opens the folder panel as a sheet on this one and returns; the copying happens in the callback.
// Cancelling the panel leaves this sheet open, so the user can choose again.
void QMXDataMigrationErrorsSheetController::clickedSave()
{
    QFileDialog* panel = platform::newFilePanel(this);
    panel->setObjectName(QStringLiteral("DamagedEntriesPanel"));
    panel->setFileMode(QFileDialog::Directory);
    panel->setOption(QFileDialog::ShowDirsOnly);
    panel->setAcceptMode(QFileDialog::AcceptOpen);
    panel->setLabelText(QFileDialog::Accept, QMMainLocalizedString(QStringLiteral("Select")));
    panel->setWindowTitle(QMMainLocalizedString(QStringLiteral("Choose where the damaged entries should be saved"),
        QStringLiteral("Message of the damaged-entries folder panel")));
    const bool begun
        = platform::SheetPresenter::beginSheet(panel, this, [this, panel](platform::ModalResponse response) {
              // The panel is released on every answer, but only later, because it may still be at
              // work while its callback runs. Its selected files can still be read below.
              panel->deleteLater();
              if (response != QDialog::Accepted)
                  return;
              const QStringList chosen = panel->selectedFiles();
              saveConfirmedWithURL(chosen.isEmpty() ? QUrl() : QUrl::fromLocalFile(chosen.first()));
          });
    // A panel that never began is released here instead.
    if (!begun)
        panel->deleteLater();
}

// Ends the sheet with OK in either case; with an empty address nothing is copied or revealed.
void QMXDataMigrationErrorsSheetController::saveConfirmedWithURL(const QUrl& folder)
{
    if (!folder.isEmpty()) {
        const QUrl written = saveFilesToNewDirectoryInsideURL(folder);
        revealer()(written, folder);
    }
    endSheet(platform::ModalResponseOK);
}

// Looks for each entry's picture in the photos folder beside the folder of its file:
// entries/ABC.ext leads to photos/ABC.jpg. Entries without such a file are left out, so the result
// can be shorter than the list of errors.
QList<QUrl> QMXDataMigrationErrorsSheetController::photoURLs() const
{
    QList<QUrl> photos;
    for (const QUrl& key : m_sortedKeys) {
        const QDir entries = QFileInfo(key.toLocalFile()).absoluteDir();
        // Resolves the step up to the parent, so the address returned contains no dots.
        const QString path = QDir::cleanPath(entries.filePath(QStringLiteral("../photos/%1.jpg").arg(entryIDOf(key))));
        if (QFileInfo::exists(path))
            photos.append(QUrl::fromLocalFile(path));
    }
    return photos;
}

// Makes a new folder inside the given one, copies the entry files and then their photos into it,
// and returns its address for the revealer. The originals stay where they are.
QUrl QMXDataMigrationErrorsSheetController::saveFilesToNewDirectoryInsideURL(const QUrl& folder)
{
    const QString parent = folder.toLocalFile();
    const QString name = qm_nextFileNameWithPrefix(QMMainLocalizedString(QStringLiteral("Damaged entries"),
                                                       QStringLiteral("Folder of the damaged legacy entries")),
        parent);
    const QString target = QDir(parent).filePath(name);
    QDir().mkpath(target);
    for (const QUrl& key : m_sortedKeys) {
        const QString source = key.toLocalFile();
        // The extra suffix is added to the full name, so ABC.ext becomes ABC.ext.txt and opens as
        // plain text. Photos keep their names.
        QFile::copy(source, QDir(target).filePath(QFileInfo(source).fileName() + QStringLiteral(".txt")));
    }
    for (const QUrl& photo : photoURLs()) {
        const QString source = photo.toLocalFile();
        QFile::copy(source, QDir(target).filePath(QFileInfo(source).fileName()));
    }
    return QUrl::fromLocalFile(target);
}
