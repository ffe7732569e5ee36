#pragma once
// The markers of the day pages' maps: places visited (white rings) and
// entries (dots in their journal's colour, small on the day page), their
// clusters, and what each marker is drawn as. Entries cluster only with
// entries of the same colour, because the colour is part of their
// clustering identifier; a cluster is drawn like its first member, with no
// count.

#include "QMXKit/Map/QMMAnnotation.h"

#include "core/entities/Places/QMLocationCoordinate.h"

#include <QColor>
#include <QImage>
#include <QList>
#include <QSize>
#include <QString>

#include <memory>
#include <optional>

using QMXCoordinate = QMLocationCoordinate2D;
using QMXDayViewAnnotation = QMMAnnotation;

inline const QString QMXDayViewLocationClusteringIdentifier = QStringLiteral("dayViewLocationAnnotation");
inline const QString QMXDayViewEntryClusteringPrefix = QStringLiteral("dayViewEntryAnnotation-");

// Six upper-case hexadecimal digits of red, green and blue.
QString QMXHexColorText(const QColor& color);

// What an entry marker needs: its colour and whether it is the small kind.
class QMXColoredAnnotation {
public:
    virtual ~QMXColoredAnnotation() = default;
    virtual QColor color() const = 0;
    virtual bool isSmall() const = 0;
};

class QMXDayViewLocationAnnotation : public QMXDayViewAnnotation {
public:
    explicit QMXDayViewLocationAnnotation(QMXCoordinate coordinate)
        : m_coordinate(coordinate)
    {
    }
    QMXCoordinate coordinate() const override { return m_coordinate; }
    QString clusteringIdentifier() const override { return QMXDayViewLocationClusteringIdentifier; }

private:
    QMXCoordinate m_coordinate;
};

class QMXDayViewEntryAnnotation : public QMXDayViewAnnotation, public QMXColoredAnnotation {
public:
    QMXDayViewEntryAnnotation(QMXCoordinate coordinate, QColor color, bool isSmall)
        : m_coordinate(coordinate)
        , m_color(std::move(color))
        , m_isSmall(isSmall)
    {
    }
    QMXCoordinate coordinate() const override { return m_coordinate; }
    // The colour is part of it, so only entries of one colour cluster.
    QString clusteringIdentifier() const override { return QMXDayViewEntryClusteringPrefix + QMXHexColorText(m_color); }
    QColor color() const override { return m_color; }
    bool isSmall() const override { return m_isSmall; }

private:
    QMXCoordinate m_coordinate;
    QColor m_color;
    bool m_isSmall;
};

using QMXDayViewAnnotations = QList<QMMAnnotationRef>;

// Several markers shown as one, at the mean of their coordinates.
class QMXDayViewClusterAnnotation : public QMMClusterAnnotation {
public:
    explicit QMXDayViewClusterAnnotation(const QMXDayViewAnnotations& members);
};

class QMXDayViewLocationClusterAnnotation : public QMXDayViewClusterAnnotation {
public:
    using QMXDayViewClusterAnnotation::QMXDayViewClusterAnnotation;
};

class QMXDayViewEntryClusterAnnotation : public QMXDayViewClusterAnnotation, public QMXColoredAnnotation {
public:
    QMXDayViewEntryClusterAnnotation(const QMXDayViewAnnotations& members, QColor color, bool isSmall)
        : QMXDayViewClusterAnnotation(members)
        , m_color(std::move(color))
        , m_isSmall(isSmall)
    {
    }
    QColor color() const override { return m_color; }
    bool isSmall() const override { return m_isSmall; }

private:
    QColor m_color;
    bool m_isSmall;
};

// How a marker is shown on the map.
struct QMXDayViewAnnotationView {
    QString reuseIdentifier;
    QSize frameSize;
    QString clusteringIdentifier;
    int displayPriority = 0;
    int zPriority = 0;
    QImage image;
};

// A place or place cluster: a 30-point ring; an entry or entry cluster: its
// dot; a cluster the map made looks like the cluster its members make;
// anything else: none (the map's own look).
std::optional<QMXDayViewAnnotationView> QMXDayViewAnnotationViewFor(
    const QMXDayViewAnnotation& annotation, double scale = 1);
// Decided by the first member: places make a place cluster, entries an
// entry cluster in the first member's colour and size; otherwise a plain
// cluster.
std::shared_ptr<QMXDayViewClusterAnnotation> QMXDayViewClusterAnnotationFor(const QMXDayViewAnnotations& members);

// The place marker: a translucent white disc with a white ring, 30 points.
QImage QMXDayViewLocationMarkerImage(double scale = 1);
// The entry marker: a dot of `color` with a white ring, 14 points (small) or
// 26.
QImage QMXDayViewEntryMarkerImage(const QColor& color, bool isSmall, double scale = 1);
