// The media of the entry's day in the bar under an entry: the photo
// library's pictures and movies taken that day, offered in the photo picker
// above the paperclip; the one chosen becomes an attachment of the entry,
// and its full picture or movie is read from the library afterwards.

#include "Quillmark/EntryDisplay/QMXEntryMetadataDetailViewController.h"

#include "Quillmark/Media/QMXPopoverPhotoPicker.h"

#include "QMXKit/Controls/QMXButtons.h"
#include "QMXKit/MediaViews/QMXAttachmentLimitAlerts.h"

#include "core/services/Analytics/QMEventTrackingManager.h"
#include "core/entities/Attachments/Records/QMAttachment.h"
#include "core/entities/Attachments/Import/QMAttachmentFilter.h"
#include "core/entities/Attachments/PhotoLibrary/QMPhotoImageManager.h"
#include "core/entities/Attachments/PhotoLibrary/QMPhotoLibraryAccess.h"
#include "core/entities/Entries/Entry/QMEntry.h"
#include "core/foundation/Localization/QMLocalizedString.h"
#include "core/model/Store/QMContextSaving.h"

#include "platform/dispatch/DispatchQueue.h"
#include "platform/objectstore/context/ManagedObjectContext.h"
#include "platform/photos/PhotoLibrary.h"
#include "platform/ui/Alert.h"
#include "platform/ui/Popover.h"

#include <algorithm>

// Media for the entry's day travels in two asynchronous steps through m_mediaAssets, which holds
// the assets on offer between them. The asset list is filled first, then thumbnails are requested
// for it, and their arrival opens the picker with both lists in the same order. A pick comes back
// through the picker's delegate, runs in the entry's object context, passes the limit check, is
// saved and goes to the pane. Because the bar may be given another entry or be destroyed between
// steps, callbacks check a QPointer, and the later steps also check the entry generation or the
// entry itself.
void QMXEntryMetadataDetailViewController::addPhotoOrVideo()
{
    if (!m_entry || stopsForUneditableEntry() || stopsForUnchangeableBody())
        return;
    // This must run before the thumbnail request, which reads m_mediaAssets and returns without
    // calling back while it is unset.
    fetchMediaAssets();
    QPointer<QMXEntryMetadataDetailViewController> self(this);
    fetchImagesForPhotoPicker([self](const QList<QImage>& images) {
        if (self)
            self->presentPhotoPopoverWithImages(images, self->m_contentButton);
    });
}

QList<platform::PhotoAsset> QMXEntryMetadataDetailViewController::assetsOfEntryDay(
    QMEntry* entry, const platform::PhotoLibrary& library)
{
    const QDateTime created = entry ? entry->creationDate() : QDateTime();
    if (!created.isValid())
        return {};
    // The day is the local one, whatever zone the date was stored in: an entry created at 23:30
    // UTC on 4 May belongs to 5 May where the clock is two hours ahead, so the range runs from 5
    // May 00:00 to 6 May 00:00 local time.
    const QDate day = created.toLocalTime().date();
    platform::PhotoFetchOptions options;
    // Both bounds come from startOfDay() rather than from adding 24 hours, so a day that daylight
    // saving makes 23 or 25 hours long is still covered exactly.
    options.createdFrom = day.startOfDay();
    // Up to the end of the day's last second, and nothing of the next day.
    options.createdBefore = day.addDays(1).startOfDay();
    return library.fetchAssets(options);
}

void QMXEntryMetadataDetailViewController::fetchMediaAssets()
{
    const std::shared_ptr<QMPhotoLibrary> library = QMPhotoLibrary::shared();
    const platform::PhotoAuthorizationStatus status = library->authorizationStatus();
    if (status == platform::PhotoAuthorizationStatus::Authorized) {
        m_mediaAssets = assetsOfEntryDay(m_entry, library->library());
        return;
    }
    QMEventTrackingManager::trackPhotoLibraryPermissionRequested();
    // An empty list, not an unset one: it replaces the assets of an earlier fetch and still lets
    // fetchImagesForPhotoPicker go ahead.
    m_mediaAssets = QList<platform::PhotoAsset>();
    // The folder library asks no one: its answer is whether the folder can
    // be read now.
    QPointer<QMXEntryMetadataDetailViewController> self(this);
    // Queued on the main queue, so the alert appears after the current call has returned; the bar
    // may be gone by then, hence the check of self.
    platform::DispatchQueue::main().async([self, status] {
        QMEventTrackingManager::trackPhotoLibraryPermissionStatus(int(status));
        if (self && status != platform::PhotoAuthorizationStatus::Authorized)
            self->showPhotoPermissionAlert();
    });
}

void QMXEntryMetadataDetailViewController::showPhotoPermissionAlert()
{
    QWidget* window = windowForAlerts();
    if (!window)
        return;
    // At most one permission alert stays up: a repeated request closes the earlier one before its
    // pointer is replaced below.
    if (m_photoPermissionAlert)
        m_photoPermissionAlert->close();
    auto* alert = new platform::Alert(window);
    alert->setAttribute(Qt::WA_DeleteOnClose);
    alert->setMessageText(QMMainLocalizedString(QStringLiteral("Photos Permission Required"),
        QStringLiteral("Error title when camera roll access is not granted")));
    alert->setInformativeText(QMMainLocalizedString(
        QStringLiteral("Photo access allows for journal entry creation from Today with the selected photo attached."),
        QStringLiteral("Instructions to allow Photos access for saving to the camera roll. Today is the name of a "
                       "view the user has access to.")));
    m_photoPermissionAlert = alert;
    alert->displayForWindow(window);
}

void QMXEntryMetadataDetailViewController::fetchImagesForPhotoPicker(
    std::function<void(const QList<QImage>& images)> completion)
{
    if (!m_mediaAssets)
        return;
    // The generation is copied now and compared on arrival: thumbnails requested at generation 3
    // are dropped once the bar has moved on to generation 4, even if the same entry has been set
    // again.
    const quint64 generation = m_entryGeneration;
    QPointer<QMXEntryMetadataDetailViewController> self(this);
    // What the request returns is kept so that cancelImageRequests can stop it. The completion
    // does not take it out again, so the list may also name requests that have finished.
    m_imageRequestIDs.append(QMXPopoverPhotoPicker::requestThumbnails(
        *m_mediaAssets, [self, generation, completion = std::move(completion)](const QList<QImage>& images) {
            if (self && self->m_entryGeneration == generation && completion)
                completion(images);
        }));
}

void QMXEntryMetadataDetailViewController::cancelImageRequests()
{
    for (const qint32 request : std::as_const(m_imageRequestIDs))
        QMPhotoImageManager::shared().cancelImageRequest(request);
    // Cleared so that a later cancel does not repeat these ids.
    m_imageRequestIDs.clear();
}

QMXPopoverPhotoPicker* QMXEntryMetadataDetailViewController::photoPicker() const
{
    // Null when no picker was opened or the last one has been deleted, since the QPointer clears
    // itself.
    return qobject_cast<QMXPopoverPhotoPicker*>(m_photoPickerObject.data());
}

void QMXEntryMetadataDetailViewController::presentPhotoPopoverWithImages(
    const QList<QImage>& images, QWidget* sourceView)
{
    // The grid shows one item per thumbnail: both lists must match.
    if (!m_mediaAssets || !sourceView || images.size() != m_mediaAssets->size())
        return;
    // A picker still open is closed first, so that m_photoPickerObject refers to the one on
    // screen.
    if (QMXPopoverPhotoPicker* previous = photoPicker())
        previous->close();
    auto* picker = new QMXPopoverPhotoPicker(this);
    picker->setObjectName(QStringLiteral("entryMediaPicker"));
    picker->pickerController()->context = m_entry ? m_entry->managedObjectContext() : nullptr;
    picker->setImageAssets(*m_mediaAssets);
    picker->setImages(images);
    picker->setBehavior(platform::Popover::Behavior::Transient);
    // The bar takes the chosen photo while it lives.
    picker->setPopoverPhotoDelegate(std::make_shared<QMXPopoverPhotoPickerChoiceDelegate>(
        [panel = QPointer<QMXEntryMetadataDetailViewController>(this)](const platform::PhotoAsset& asset) {
            if (panel)
                panel->didPickPhotoAsset(asset);
        }));
    // The bar is the picker's parent and would otherwise keep every closed picker until its own
    // end. Deletion is deferred because the picker is still emitting its signal here.
    connect(picker, &platform::Popover::didClose, picker, &QObject::deleteLater);
    m_photoPickerObject = picker;
    // Above the button: the bar sits at the foot of the pane.
    picker->show(QRect(), sourceView, platform::Popover::Edge::Top);
}

bool QMXEntryMetadataDetailViewController::isMediaExcluded(const platform::PhotoAsset& asset)
{
    if (!m_entry || !m_entry->managedObjectContext())
        return false;
    // Every attachment counts against the entry's limit, whatever its kind.
    const int existing = int(m_entry->orderedAttachments().size());
    // The asset is checked alone against the number already attached, and an entry without a
    // journal type is treated as one in a personal journal.
    const QMFilteredAttachmentContents filtered = QMAttachmentFilter::filteredAttachmentContents(
        { asset }, m_entry->journalType().value_or(QMJournalType::personal), existing);
    if (filtered.excludedAttachments.empty())
        return false;
    QWidget* window = windowForAlerts();
    // Only one asset was passed in, so the first exclusion is the one that concerns it.
    const QMExcludedAttachment& excluded = filtered.excludedAttachments.front();
    if (excluded.reason == QMExcludedAttachmentReason::attachmentTooLarge) {
        QMXAttachmentLimitAlerts::maxVideoLengthAlert(window, { asset.originalFilename() });
    } else if (window) {
        auto* alert = new platform::Alert(window);
        alert->setAttribute(Qt::WA_DeleteOnClose);
        alert->setMessageText(QMAttachmentFilter::maxLimitReachedTitle());
        alert->setInformativeText(QMAttachmentFilter::maxLimitReachedDetail());
        alert->displayForWindow(window);
    }
    // The asset is refused even when there was no window to show the reason in.
    return true;
}

void QMXEntryMetadataDetailViewController::didPickPhotoAsset(const platform::PhotoAsset& asset)
{
    // The entry is noted at the moment of the pick, so the deferred work can tell whether the bar
    // still shows it.
    QMEntry* entry = m_entry;
    platform::ManagedObjectContext* context = entry ? entry->managedObjectContext() : nullptr;
    if (!context)
        return;
    QPointer<QMXEntryMetadataDetailViewController> self(this);
    context->perform([self, entry, context, asset] {
        // The bar may have moved on to another entry meanwhile.
        if (!self || self->m_entry != entry || entry->isDeleted())
            return;
        if (self->isMediaExcluded(asset))
            return;
        QList<QMAttachment*> made;
        if (QMAttachment* attachment = QMAttachment::createVisualMediaAttachmentIfPossible(asset, *context))
            made.append(attachment);
        // The new attachment is saved before the pane receives it, and its identifier is read only
        // afterwards.
        saveIfPossible(*context);
        if (self->m_delegate)
            self->m_delegate->insertMedia(made);
        QStringList identifiers;
        for (QMAttachment* attachment : std::as_const(made))
            identifiers.append(attachment->identifier());
        // The follow-up import gets identifiers instead of object pointers, and is skipped when no
        // attachment could be made.
        if (!identifiers.isEmpty())
            QMAttachment::updateAppleMediaIdentifiersAndImportDataIfPossible(identifiers);
    });
}
