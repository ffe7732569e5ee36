#pragma once
// What a map shows at a place: annotations, and the cluster annotations the
// map makes of nearby annotations that share a clustering identifier.
//
// Main thread only (the map reads them while it lays out).

#include "qmxkit_export.h"
#include "core/entities/Places/QMLocationCoordinate.h"

#include <QString>

#include <memory>
#include <vector>

class QMXKIT_EXPORT QMMAnnotation {
public:
    virtual ~QMMAnnotation();
    virtual QMLocationCoordinate2D coordinate() const = 0;
    virtual QString title() const { return {}; }
    // Annotations with the same non-empty identifier may be merged into one
    // cluster; an empty identifier never clusters.
    virtual QString clusteringIdentifier() const { return {}; }
};

using QMMAnnotationRef = std::shared_ptr<QMMAnnotation>;

class QMXKIT_EXPORT QMMPointAnnotation : public QMMAnnotation {
public:
    QMMPointAnnotation() = default;
    QMMPointAnnotation(const QMLocationCoordinate2D& coordinate, const QString& clusteringIdentifier = {})
        : m_coordinate(coordinate)
        , m_clusteringIdentifier(clusteringIdentifier)
    {
    }
    QMLocationCoordinate2D coordinate() const override { return m_coordinate; }
    void setCoordinate(const QMLocationCoordinate2D& coordinate) { m_coordinate = coordinate; }
    QString title() const override { return m_title; }
    void setTitle(const QString& title) { m_title = title; }
    QString clusteringIdentifier() const override { return m_clusteringIdentifier; }
    void setClusteringIdentifier(const QString& identifier) { m_clusteringIdentifier = identifier; }

private:
    QMLocationCoordinate2D m_coordinate;
    QString m_title;
    QString m_clusteringIdentifier;
};

// Made by the map: stands for two or more member annotations in the order
// they were added to the map; its coordinate is their centre on the map.
class QMXKIT_EXPORT QMMClusterAnnotation : public QMMAnnotation {
public:
    QMMClusterAnnotation(std::vector<QMMAnnotationRef> members, const QMLocationCoordinate2D& coordinate,
        const QString& clusteringIdentifier);
    QMLocationCoordinate2D coordinate() const override { return m_coordinate; }
    QString clusteringIdentifier() const override { return m_clusteringIdentifier; }
    const std::vector<QMMAnnotationRef>& memberAnnotations() const { return m_members; }
    qsizetype memberCount() const { return qsizetype(m_members.size()); }

private:
    std::vector<QMMAnnotationRef> m_members;
    QMLocationCoordinate2D m_coordinate;
    QString m_clusteringIdentifier;
};
