#pragma once
// The size and insets with which the editor lays out the view of an
// embedded content. Compared by value, so the layout code can tell whether a
// content must be stored again with a new style. Never archived.
//
// Thread: the thread that lays out the editor text (the main thread).

#include "qmcoreentities_export.h"
#include <QSizeF>

#include <cstddef>
#include <memory>

// Space kept around a view, in points.
struct QMCOREENTITIES_EXPORT QMEdgeInsets {
    double top = 0;
    double left = 0;
    double bottom = 0;
    double right = 0;

    // The shared all-zero value.
    static const QMEdgeInsets& zero();

    // Each side equal as doubles (0 equals -0; NaN equals nothing).
    bool operator==(const QMEdgeInsets& other) const
    {
        return top == other.top && left == other.left && bottom == other.bottom && right == other.right;
    }
};

// Insets with all four sides 0.
QMCOREENTITIES_EXPORT QMEdgeInsets QMEdgeInsetsMake();

class QMMutableTextEmbeddedContentStyle;

class QMCOREENTITIES_EXPORT QMTextEmbeddedContentStyle {
public:
    // Zero insets, size 0 by 0.
    QMTextEmbeddedContentStyle();
    QMTextEmbeddedContentStyle(const QSizeF& size, const QMEdgeInsets& insets);
    virtual ~QMTextEmbeddedContentStyle() = default;

    const QMEdgeInsets& insets() const { return m_insets; }
    void setInsets(const QMEdgeInsets& insets) { m_insets = insets; }
    const QSizeF& size() const { return m_size; }
    void setSize(const QSizeF& size) { m_size = size; }

    // A new mutable style with this size and these insets.
    std::shared_ptr<QMMutableTextEmbeddedContentStyle> typedMutableCopy() const;

    // True for a style of either class with equal width, height and sides
    // (compared as doubles); false for null.
    bool isEqual(const QMTextEmbeddedContentStyle* other) const;
    // Width, height, top, left, right, bottom; -0 hashes as 0.
    size_t hash() const;

private:
    QMEdgeInsets m_insets;
    QSizeF m_size;
};

class QMCOREENTITIES_EXPORT QMMutableTextEmbeddedContentStyle : public QMTextEmbeddedContentStyle {
public:
    using QMTextEmbeddedContentStyle::QMTextEmbeddedContentStyle;
};
