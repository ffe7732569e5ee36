// The context menu of a photo or video in an entry: information lines, clipboard, favourite,
// rotation and place.
#include "QMXKit/EditController/QMXMediaContextMenu.h"

#include "QMXKit/Controls/QMXDestructiveMenuItems.h"
#include "QMXKit/EditController/QMXEntryEditViewController.h"
#include "QMXKit/Localization/QMXKitLocalizedString.h"

#include "core/entities/Attachments/Records/QMAttachment.h"
#include "core/entities/Attachments/Photos/QMPhoto.h"
#include "core/entities/Editor/Embedded/QMMomentURL.h"
#include "core/entities/Entries/Entry/QMEntry.h"
#include "core/services/Import/QMLocalizedDateFormatter.h"
#include "core/entities/Places/QMLocationFormatter.h"
#include "core/foundation/Localization/QMLocalizedString.h"
#include "core/model/ManagedObjects/QMDetachedObjects.h"
#include "core/entities/Places/Records/QMLocation.h"
#include "core/entities/Places/Geocoding/TimeZoneFallback.h"
#include "platform/ui/commands/BodyEditing.h"
#include "platform/ui/text/Mnemonics.h"

#include <QMenu>
#include <QPointer>

namespace {

// Shared by every menu: medium date and time.
QMLocalizedDateFormatter& contextMenuDateFormatter()
{
    static QMLocalizedDateFormatter formatter = [] {
        QMLocalizedDateFormatter made;
        made.setDateStyle(QMLocalizedDateFormatter::Style::mediumStyle);
        made.setTimeStyle(QMLocalizedDateFormatter::Style::mediumStyle);
        return made;
    }();
    return formatter;
}

QAction* addItem(QMenu* menu, const QString& title, std::function<void()> action)
{
    QAction* item = menu->addAction(title);
    if (action)
        QObject::connect(item, &QAction::triggered, menu, std::move(action));
    return item;
}

// The disabled line of the date, in the zone of the attachment's place.
bool addDateLine(QMenu* menu, QMAttachment* attachment, QMLocation* location)
{
    const QDateTime date = attachment->date();
    if (!date.isValid())
        return false;
    QMLocalizedDateFormatter& formatter = contextMenuDateFormatter();
    if (location) {
        std::optional<QTimeZone> zone = location->timeZone();
        if (!zone) {
            const QTimeZone fallback = TimeZoneFallback::timeZoneForCoordinate(location->coordinate());
            if (fallback.isValid())
                zone = fallback;
        }
        formatter.setTimeZone(zone);
    }
    QAction* item = menu->addAction(formatter.stringFromDate(date));
    item->setEnabled(false);
    return true;
}

// The disabled line of the place, filled in when its details arrive.
bool addPlaceLine(QMenu* menu, QMLocation* location)
{
    if (!location)
        return false;
    const QString text = QMLocationFormatter().stringForObjectValue(location);
    if (text.isEmpty())
        return false;
    QAction* item = menu->addAction(platform::titleShowing(text));
    item->setEnabled(false);
    if (!location->hasDetails()) {
        const QPointer<QAction> weakItem(item);
        // The details go into the attachment's place, saved with the
        // entry's next save, whether or not the menu still shows.
        location->fetchDetailsWithCompletion([location, weakItem](QMDetachedObject found) {
            if (!found)
                return;
            copyAttributesFromObject(*location, *found);
            const QString title = QMLocationFormatter().stringForObjectValue(location);
            if (weakItem && !title.isEmpty())
                weakItem->setText(platform::titleShowing(title));
        });
    }
    return true;
}

void addClipboardItems(QMenu* menu, QMXEntryEditViewController* target, QMAttachment* attachment)
{
    platform::markEditsEntryBody(addItem(menu,
        QMXKitLocalizedString(QStringLiteral("Cut"), QStringLiteral("String for cutting a photo or video")),
        [target, attachment] { target->cutAttachment(attachment); }));
    addItem(menu, QMXKitLocalizedString(QStringLiteral("Copy"), QStringLiteral("String for copying a photo or video")),
        [target, attachment] { target->copyAttachment(attachment); });
    menu->addSeparator();
}

// Favourite, Insert Text Below and, for a photo, Rotate Left.
void addMediaItems(QMenu* menu, QMXEntryEditViewController* target, QMAttachment* attachment, const QMEmbeddedURL& url)
{
    const QString favorite = attachment->favoriteValue()
        ? QMMainLocalizedString(QStringLiteral("Unfavorite"), QStringLiteral("Option to unfavorite photo"))
        : QMMainLocalizedString(QStringLiteral("Favorite"), QStringLiteral("Option to favorite photo"));
    addItem(menu, favorite, [target, attachment] { target->toggleFavoriteForAttachment(attachment); });
    const QMEmbeddedURLRef urlRef = QMEmbeddedURL::create(url.url(), url.urlType());
    platform::markEditsEntryBody(addItem(menu,
        QMXKitLocalizedString(QStringLiteral("Insert Text Below"),
            QStringLiteral("Title for option to insert space for text below a video or photo")),
        [target, urlRef] { target->insertTextBelow(urlRef); }));
    if (attachment->momentType() == QMEmbeddedURLTypeImage) {
        // The rotated photo is a new picture the body embeds in its place.
        platform::markEditsEntryBody(addItem(menu,
            QMXKitLocalizedString(
                QStringLiteral("Rotate Left"), QStringLiteral("Title for option to rotate a photo counter-clockwise")),
            [target, attachment] {
                if (auto* photo = dynamic_cast<QMPhoto*>(attachment))
                    target->rotatePhoto(photo);
            }));
    }
}

void addUseInformationItem(
    QMenu* menu, QMXEntryEditViewController* target, QMAttachment* attachment, QMEmbeddedURLType type)
{
    const QString title = type == QMEmbeddedURLTypeImage
        ? QMXKitLocalizedString(QStringLiteral("Update Entry to use Photo Information"),
            QStringLiteral("Menu item on context menu when right clicking on a photo, in order to set journal "
                           "entry to the photo's location and date information."))
        : QMXKitLocalizedString(QStringLiteral("Update Entry to use Video Information"),
            QStringLiteral("Menu item on context menu when right clicking on a video , in order to set journal "
                           "entry to the video's location and date information."));
    addItem(menu, title, [target, attachment] { target->useAttachmentInformationForEntry(attachment); });
}

void addDeleteItem(QMenu* menu, QMXEntryEditViewController* target, QMAttachment* attachment)
{
    menu->addSeparator();
    // Two separators before Delete, so it stands apart.
    menu->addAction(QString())->setSeparator(true);
    QAction* remove = addItem(menu,
        QMXKitLocalizedString(QStringLiteral("Delete"), QStringLiteral("String for removing a photo or video")),
        [target, attachment] { target->deleteAttachment(attachment); });
    QMXMarkDestructive(remove);
    platform::markEditsEntryBody(remove);
}

} // namespace

QMenu* QMXMakeMediaContextMenu(QMXEntryEditViewController& controller, const QMEmbeddedURL& url, QWidget* parent)
{
    const QMEmbeddedURLType type = url.urlType();
    if (type != QMEmbeddedURLTypeImage && type != QMEmbeddedURLTypeVideo)
        return nullptr;
    const QString identifier = momentID(url.url());
    QMEntry* entry = controller.entry();
    platform::ManagedObjectContext* context = entry ? entry->managedObjectContext() : nullptr;
    if (!context)
        return nullptr;
    QMAttachment* attachment = QMAttachment::existingAttachmentWithIdentifier(identifier, *context);
    if (!attachment)
        return nullptr;

    auto* menu = new QMXMenuWithDestructiveItems(parent);
    menu->setObjectName(QStringLiteral("MediaContextMenu"));
    // Both separators before Delete are drawn.
    menu->setSeparatorsCollapsible(false);
    // One per right click; it goes once closed.
    menu->setAttribute(Qt::WA_DeleteOnClose);
    auto* location = static_cast<QMLocation*>(attachment->location());
    const bool dateLine = addDateLine(menu, attachment, location);
    const bool placeLine = addPlaceLine(menu, location);
    const bool informationLine = dateLine || placeLine;
    if (informationLine)
        menu->addSeparator();

    QMXEntryEditViewController* target = &controller;
    if (attachment->hasDataValue())
        addClipboardItems(menu, target, attachment);
    addMediaItems(menu, target, attachment, url);
    if (informationLine)
        addUseInformationItem(menu, target, attachment, type);
    addDeleteItem(menu, target, attachment);
    // The medium's view took the keys with the click that opened the menu;
    // a command may replace or remove it, and the keys would go to the next
    // widget of the window. They stay with the editor instead.
    // Connected after each command's own slot, so it runs once the command has.
    const QPointer<QMXEntryEditViewController> weakTarget(target);
    for (QAction* item : menu->actions()) {
        QObject::connect(item, &QAction::triggered, menu, [weakTarget] {
            if (weakTarget)
                weakTarget->giveKeysToEditor();
        });
    }
    platform::keepMenuMnemonics(menu);
    return menu;
}
