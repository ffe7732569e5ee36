#pragma once
// The map annotation of one entry: the provider's row (entry identifier,
// coordinate, journal colour) as something the map can place and cluster.
// Every entry pin shares one clustering identifier, so nearby entries of
// any journal cluster together.

#include "QMXKit/Map/QMMAnnotation.h"

#include "core/services/Lists/QMEntryAnnotationProvider.h"

inline const QString QMMEntryPinClusteringIdentifier = QStringLiteral("entries");

class QMMEntryPinAnnotation : public QMMAnnotation {
public:
    explicit QMMEntryPinAnnotation(const QMEntryAnnotation& entry)
        : m_entry(entry)
    {
    }
    QMLocationCoordinate2D coordinate() const override { return { m_entry.latitude, m_entry.longitude }; }
    QString clusteringIdentifier() const override { return QMMEntryPinClusteringIdentifier; }
    const platform::ManagedObjectID& entryID() const { return m_entry.entryID; }
    const QColor& color() const { return m_entry.color; }
    const QMEntryAnnotation& entryAnnotation() const { return m_entry; }

private:
    QMEntryAnnotation m_entry;
};
