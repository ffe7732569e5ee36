// The book record's additions: insertion defaults, the colour over colorHex, the section following
// the status, cover-photo visibility and copying.
#include "core/services/Books/QMBook.h"

#include "core/foundation/Appearance/QMColor.h"
#include "core/entities/Attachments/Photos/QMPhoto.h"
#include "core/foundation/Scheduling/QMClock.h"
#include "core/foundation/Types/QMUUID.h"
#include "core/model/ManagedObjects/QMDetachedObjects.h"

// Keeps a book's dependent values in step with the attributes behind them: the status decides the
// section, and the colour is cached over colorHex. Both setters end in the generated ones, so
// copyBook() gets the section right just by setting the status. Copying takes the attributes in
// bulk first and then replaces those the new draft must not share, so the replacements have to
// stay after the bulk copy.
platform::FetchRequest QMBook::createFetchRequest()
{
    return fetchRequest();
}

void QMBook::awakeFromInsert()
{
    _QMBook::awakeFromInsert();
    const QDateTime now = QMClock::currentDateUtc();
    setPrimitiveUuid(QMUUIDString());
    setPrimitiveCreationDate(now);
    setPrimitiveEditDate(now);
}

QColor QMBook::color()
{
    // An invalid colour marks the cache as empty. Filling it through the primitive setter avoids
    // setColor(), so a mere read does not write colorHex back.
    QColor cached = primitiveColor();
    if (!cached.isValid()) {
        cached = RGBHex(static_cast<uint32_t>(colorHexValue()));
        setPrimitiveColor(cached);
    }
    return cached;
}

void QMBook::setColor(const QColor& value)
{
    _QMBook::setColor(value);
    setColorHexValue(static_cast<qint32>(rgbHex(value)));
}

void QMBook::setStatus(const QString& value)
{
    // The comparison is exact, so a null or unknown status is filed under Orders.
    _QMBook::setSectionName(value == QMBookOrderStatusDraft.rawValue ? draftsSectionName : ordersSectionName);
    _QMBook::setStatus(value);
}

std::optional<QMBookDateSelection> QMBook::bookDateSelection()
{
    const QMBookDateSelection selection = dateSelection();
    if (selection.isNull())
        return std::nullopt;
    return selection;
}

void QMBook::setDateSelection(const QMBookDateSelection& value)
{
    if (value.isNull())
        setValueForKey(QMBookAttributes::dateSelection(), QVariant());
    else
        _QMBook::setDateSelection(value);
}

void QMBook::applyDefaultPhotoVisibility()
{
    // The photo count decides first and a recorded choice then overrides it: three back photos
    // hide the side, but has_value() shows it again even when the recorded value is false.
    setBackCoverPhotoHiddenValue(backPhotos().size() < 4);
    if (backCoverPhotosUserSelected().has_value())
        setBackCoverPhotoHiddenValue(false);
    setCoverPhotoHiddenValue(frontPhotos().isEmpty());
    if (coverPhotoUserSelected().has_value())
        setCoverPhotoHiddenValue(false);
}

QMBook* QMBook::copyBook()
{
    QMBook* copy = insertInManagedObjectContext(managedObjectContext());
    if (!copy)
        return nullptr;
    copyAttributesFromObject(*copy, *this);
    copy->setStatus(QMBookOrderStatusDraft.rawValue);
    copy->setBookOrders({});
    copy->setContentsFileAvailableValue(false);
    copy->setCoverFileAvailableValue(false);
    // Needed after the attribute copy, which puts this book's uuid over the one made on insertion.
    copy->setUuid(QMUUIDString());
    copy->setJournals(journals());
    copy->setTags(tags());
    copy->setExcludeTags(excludeTags());
    copy->setFrontPhotos(copyPhotoSet(frontPhotos()));
    copy->setBackPhotos(copyPhotoSet(backPhotos()));
    return copy;
}

QList<QMPhoto*> QMBook::copyPhotoSet(const QList<QMPhoto*>& photos)
{
    QList<QMPhoto*> copies;
    copies.reserve(photos.size());
    for (QMPhoto* photo : photos) {
        // A null photo, or a copy of another type, is skipped, so the result can be shorter than
        // the input.
        if (auto* copy = photo ? dynamic_cast<QMPhoto*>(photo->deepCopyAttachment()) : nullptr)
            copies.append(copy);
    }
    return copies;
}
