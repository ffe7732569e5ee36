// The share target that saves a copy of one file where the user picks, in a save sheet.
#include "QMXKit/EntryActions/QMXSaveToDiskSharingService.h"

#include "QMXKit/Localization/QMXKitLocalizedString.h"

#include "platform/foundation/Files/AtomicFile.h"
#include "platform/ui/FileChoice.h"
#include "platform/ui/Sheet.h"

#include <QDir>
#include <QFile>
#include <QFileDialog>

QMXSaveToDiskSharingService::QMXSaveToDiskSharingService(QWidget* baseWindow, const QUrl& sourceURL, QObject* parent)
    : QObject(parent)
    , m_baseWindow(baseWindow)
    , m_sourceURL(sourceURL)
    , m_defaultFilename(sourceURL.fileName())
{
}

QString QMXSaveToDiskSharingService::title()
{
    return QMXKitLocalizedString(
        QStringLiteral("Save to disk"), QStringLiteral("Name of an option to save a file to disk."));
}

bool QMXSaveToDiskSharingService::canPerformWithItems(const QVariantList& items)
{
    // The size is tested first, so first() is not called on an empty list. A path held in a
    // QString is refused too, as the variant must hold a QUrl.
    if (items.size() != 1 || items.first().typeId() != QMetaType::QUrl)
        return false;
    return items.first().toUrl().isLocalFile();
}

void QMXSaveToDiskSharingService::saveCopy(const QUrl& source, const QUrl& destination)
{
    // A copy beside the chosen file replaces it once complete: a failed
    // save leaves what was there.
    (void)platform::AtomicFile::copy(source.toLocalFile(), destination.toLocalFile(), 0600);
}

void QMXSaveToDiskSharingService::performWithItems(const QVariantList& items)
{
    if (items.isEmpty() || items.first().typeId() != QMetaType::QUrl)
        return;
    // Held by value, because the sheet's answer comes after this function may have returned and
    // the caller's list may be gone.
    const QUrl source = items.first().toUrl();
    QFileDialog* panel = platform::newFilePanel(m_baseWindow);
    panel->setObjectName(QStringLiteral("SaveToDiskPanel"));
    panel->setAcceptMode(QFileDialog::AcceptSave);
    panel->setDirectory(QDir::homePath());
    panel->selectFile(m_defaultFilename);
    // A QPointer, so savePanel() turns null by itself once the panel is deleted.
    m_savePanel = panel;
    const bool begun
        = platform::SheetPresenter::beginSheet(panel, m_baseWindow, [panel, source](platform::ModalResponse response) {
              // deleteLater() only queues the deletion, so the panel can still be asked for its
              // selected files below.
              panel->deleteLater();
              if (response == QDialog::Accepted && !panel->selectedFiles().isEmpty())
                  saveCopy(source, QUrl::fromLocalFile(panel->selectedFiles().first()));
          });
    // Without a sheet nobody will answer, so the panel is given up here.
    if (!begun)
        panel->deleteLater();
}
