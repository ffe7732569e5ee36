// Journal colours: the palette journals are coloured with, the colour object
// kept in the transient "color" as a cache of colorHex, and its upkeep.

#include "core/entities/Journals/QMJournal.h"

#include "core/foundation/Appearance/QMColor.h"
#include "core/foundation/Appearance/QMPaletteColors.h"
#include "core/foundation/Collections/QMCollection.h"

#include "platform/objectstore/context/KeyValueObservation.h"

// Keeps two forms of a journal's colour in step, with colorHex as the value the colour object is
// rebuilt from on demand. setColor writes both; a differing colorHex or a snapshot event only
// empties the cached object, so the next color() call builds it afresh. An invalid QColor marks an
// empty cache.
const QList<QColor>& QMJournal::colorOptions()
{
    static const QList<QColor> options {
        qmi_quillmarkBlueColor(),
        qmi_aquaColor(),
        qmi_greenColor(),
        qmi_honeyColor(),
        qmi_watermelonColor(),
        qmi_salmonColor(),
        qmi_blueColor(),
        qmi_pewterColor(),
        qmi_tortillaColor(),
        qmi_fireColor(),
        qmi_lavenderColor(),
        qmi_redColor(),
        qmi_charcoalColor(),
        qmi_stoneColor(),
        qmi_limeColor(),
        qmi_hotPinkColor(),
        qmi_magentaColor(),
        qmi_irisColor(),
    };
    return options;
}

QColor QMJournal::color()
{
    QColor cached = primitiveColor();
    if (!cached.isValid()) {
        cached = RGBHex(static_cast<uint32_t>(colorHexValue()));
        // Filling the cache on a read is not announced, unlike dropping it, because colorHex stays
        // the same.
        setPrimitiveColor(cached);
    }
    return cached;
}

void QMJournal::setColor(const QColor& value)
{
    _QMJournal::setColor(value);
    setColorHexValue(static_cast<qint32>(rgbHex(value)));
}

void QMJournal::setColorHex(std::optional<qint32> value)
{
    _QMJournal::setColorHex(value);
    const QColor cached = primitiveColor();
    // The base setter has to run first so that colorHexValue() gives the new value here. A cached
    // colour whose hex is 255 survives a write of 255 and is dropped by a write of 256.
    if (cached.isValid() && static_cast<qint32>(rgbHex(cached)) != colorHexValue()) {
        // Lives to the end of the block, so the batch spans the willChange call and then the
        // clearing.
        const platform::detail::KeyValueChangeBatch announcement;
        platform::detail::KeyValueChangeBatch::willChange(this, QMJournalAttributes::color());
        setPrimitiveColor(QColor());
    }
}

void QMJournal::assignRandomColor()
{
    if (const std::optional<QColor> choice = randomObject(colorOptions()))
        setColor(*choice);
}

QSet<QString> QMJournal::keyPathsForValuesAffectingColor()
{
    return { QMJournalAttributes::colorHex() };
}

QSet<QString> QMJournal::keyPathsForValuesAffectingValueForKey(const QString& key) const
{
    QSet<QString> keys = _QMJournal::keyPathsForValuesAffectingValueForKey(key);
    if (key == QMJournalAttributes::color())
        keys.unite(keyPathsForValuesAffectingColor());
    return keys;
}

void QMJournal::awakeFromSnapshotEvents(unsigned events)
{
    _QMJournal::awakeFromSnapshotEvents(events);
    // A fault holds no colour; reading one here would load the row.
    if (!isFault() && primitiveColor().isValid()) {
        const platform::detail::KeyValueChangeBatch announcement;
        platform::detail::KeyValueChangeBatch::willChange(this, QMJournalAttributes::color());
        setPrimitiveColor(QColor());
    }
    // Done for faults too: the hidden flag or list order that picks the default journal may have
    // changed, so the next lookup must search again.
    clearDefaultJournalCache();
}
