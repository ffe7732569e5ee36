#include "QMXKit/EntryActions/QMXSaveToDiskSharingService.h"

#include "QMXKit/Localization/QMXKitLocalizedString.h"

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
    return QMXKitLocalizedString(QStringLiteral("Save to disk"), QStringLiteral("Name of an option to save a file to disk."));
}

bool QMXSaveToDiskSharingService::canPerformWithItems(const QVariantList& items)
{
    if (items.size() != 1 || items.first().typeId() != QMetaType::QUrl)
        return false;
    return items.first().toUrl().isLocalFile();
}

void QMXSaveToDiskSharingService::saveCopy(const QUrl& source, const QUrl& destination)
{
    const QString target = destination.toLocalFile();
    QFile::remove(target);
    QFile::copy(source.toLocalFile(), target);
}

void QMXSaveToDiskSharingService::performWithItems(const QVariantList& items)
{
    if (items.isEmpty() || items.first().typeId() != QMetaType::QUrl)
        return;
    const QUrl source = items.first().toUrl();
    auto* panel = new QFileDialog(m_baseWindow);
    panel->setObjectName(QStringLiteral("SaveToDiskPanel"));
    panel->setOption(QFileDialog::DontUseNativeDialog);
    panel->setAcceptMode(QFileDialog::AcceptSave);
    panel->setDirectory(QDir::homePath());
    panel->selectFile(m_defaultFilename);
    m_savePanel = panel;
    const bool begun = platform::SheetPresenter::beginSheet(panel, m_baseWindow, [panel, source](platform::ModalResponse response) {
        panel->deleteLater();
        if (response == QDialog::Accepted && !panel->selectedFiles().isEmpty())
            saveCopy(source, QUrl::fromLocalFile(panel->selectedFiles().first()));
    });
    if (!begun)
        panel->deleteLater();
}
