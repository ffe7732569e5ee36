// Map annotations and the cluster annotations made of nearby ones sharing a clustering identifier.
#include "QMXKit/Map/QMMAnnotation.h"

QMMAnnotation::~QMMAnnotation() = default;

QMMClusterAnnotation::QMMClusterAnnotation(std::vector<QMMAnnotationRef> members,
    const QMLocationCoordinate2D& coordinate, const QString& clusteringIdentifier)
    : m_members(std::move(members))
    , m_coordinate(coordinate)
    , m_clusteringIdentifier(clusteringIdentifier)
{
}
