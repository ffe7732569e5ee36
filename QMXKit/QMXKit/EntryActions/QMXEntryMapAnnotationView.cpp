// The location map's annotations and pins, coloured by journal, shared places in grey, photos
// marked.
#include "QMXKit/EntryActions/QMXEntryMapAnnotationView.h"

#include "QMXKit/Map/QMXMapPinImages.h"

#include "core/foundation/Appearance/QMImageTint.h"
#include "core/entities/Attachments/Records/QMAttachment.h"
#include "core/entities/Entries/Entry/QMEntry.h"
#include "core/entities/Journals/QMJournal.h"
#include "core/entities/Places/Records/QMLocation.h"

#include <QPainter>
#include <QSet>

// Ties a place on the map to the pin drawn for it. An annotation reports the coordinate and title
// of its place, and the view casts the annotation back to reach that place, reads its photo or
// entries to choose a tint, and caches the tinted image that painting later layers with the shadow
// and the mark. Journal colours are read only when the annotation is applied, so a later change
// shows after updatePropertiesWithPotentialLocation runs again.
QMXLocationAnnotation::QMXLocationAnnotation(QMLocation* stored)
    : m_stored(stored)
{
}

QMXLocationAnnotation::QMXLocationAnnotation(QMDetachedObject detached)
    : m_detached(std::move(detached))
{
}

QMLocation* QMXLocationAnnotation::location() const
{
    // The cast is unchecked, so the detached object handed to the constructor must be a
    // QMLocation.
    return m_stored ? m_stored : static_cast<QMLocation*>(m_detached.get());
}

QMLocationCoordinate2D QMXLocationAnnotation::coordinate() const
{
    // An override exists only for a stored place that was moved, and it wins over the record's own
    // coordinate.
    if (m_moved)
        return *m_moved;
    QMLocation* place = location();
    return place ? place->coordinate() : QMLocationCoordinate2D {};
}

QString QMXLocationAnnotation::title() const
{
    QMLocation* place = location();
    return place ? place->displayNameOrGPSCoordinates() : QString();
}

void QMXLocationAnnotation::setCoordinate(const QMLocationCoordinate2D& coordinate)
{
    // A detached copy takes the new position itself, so location() reports it too. For a stored
    // place only this annotation's override changes, and location() still gives the old position.
    if (m_detached) {
        auto* place = static_cast<QMLocation*>(m_detached.get());
        place->setLatitudeValue(coordinate.latitude);
        place->setLongitudeValue(coordinate.longitude);
        m_moved.reset();
    } else {
        m_moved = coordinate;
    }
}

QMXEntryMapAnnotationView::QMXEntryMapAnnotationView(
    const QMMAnnotationRef& annotation, const QString& reuseIdentifier, QWidget* parent)
    : QMMAnnotationView(annotation, reuseIdentifier, parent)
{
    resize(kQMXMapPinSize);
    // The pin's tip marks the coordinate.
    setCenterOffset(QPointF(0, -kQMXMapPinSize.height() / 2.0));
    setColor(std::nullopt);
    updatePropertiesWithPotentialLocation(annotation);
}

QColor QMXEntryMapAnnotationView::defaultColor()
{
    return QColor(0xC2, 0x7B, 0xD2);
}

QImage QMXEntryMapAnnotationView::entryAnnotationImageForColor(const QColor& color)
{
    return tintedImage(QMXMapPinImage(QStringLiteral("map-pin-color")), color);
}

void QMXEntryMapAnnotationView::updatePropertiesWithPotentialLocation(const QMMAnnotationRef& annotation)
{
    setAnnotation(annotation);
    // An annotation of another class, or one without a place, ends up with the default colour and
    // no photo frame.
    auto* located = dynamic_cast<QMXLocationAnnotation*>(annotation.get());
    QMLocation* place = located ? located->location() : nullptr;
    if (!place) {
        m_isPhotoView = false;
        setColor(std::nullopt);
        return;
    }
    // Relationships are read only from a place that has a context. A detached copy without one
    // skips both lookups and ends in light grey.
    if (QMAttachment* attachment = place->managedObjectContext() ? place->attachment() : nullptr) {
        QMEntry* entry = attachment->entry();
        QMJournal* journal = entry ? entry->journal() : nullptr;
        m_isPhotoView = true;
        setColor(journal ? std::optional<QColor>(journal->color()) : std::nullopt);
        return;
    }
    // Collects colours, not journals: entries in red, red and blue journals leave two values and
    // give grey, while two journals of the same red leave one and keep it.
    QSet<QRgb> colours;
    if (place->managedObjectContext()) {
        for (QMEntry* entry : place->entries()) {
            if (QMJournal* journal = entry->journal())
                colours.insert(journal->color().rgba());
        }
    }
    m_isPhotoView = false;
    // No colours at all, as for a place without entries, also gives grey.
    setColor(colours.size() == 1 ? QColor::fromRgba(*colours.begin()) : QColor(Qt::lightGray));
}

void QMXEntryMapAnnotationView::setColor(const std::optional<QColor>& color)
{
    m_color = color;
    // Tinting happens here, once per colour change, so that paintEvent only draws the finished
    // image.
    m_colorImage = entryAnnotationImageForColor(color.value_or(defaultColor()));
    update();
}

void QMXEntryMapAnnotationView::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    const QRectF bounds = rect();
    painter.drawImage(bounds, QMXMapPinImage(QStringLiteral("map-pin-shadow")));
    painter.drawImage(bounds, m_colorImage);
    const QImage mark = QMXMapPinImage(QStringLiteral("map-pin-entry"));
    painter.drawImage(bounds, mark);
    // In a 40 by 50 view the frame starts at 12, 8.5 and measures 16 by 12.8; its height follows
    // the view's width.
    if (m_isPhotoView) {
        // A photo's place: a small frame on the pin's disc.
        const QRectF disc(bounds.width() * 0.3, bounds.height() * 0.17, bounds.width() * 0.4, bounds.width() * 0.32);
        painter.setPen(QPen(m_color.value_or(defaultColor()), 1.5));
        painter.setBrush(Qt::NoBrush);
        painter.drawRoundedRect(disc, 1.5, 1.5);
    }
}
