#pragma once
// The On This Day widget's face. With photos: a collage of them on black,
// each captioned with its age in years and linked to its entry's day, the
// whole collage linked to the first photo's. Without photos: the brand
// blue when there are entries of the day, the dark grey when there are
// none, with the count of entries at the bottom. Over every state: the
// logo, "On This Day" and the entry's date.
//
// Main thread only.

#include "qmwidgets_export.h"
#include "widgets/OnThisDay/OnThisDayProvider.h"
#include "widgets/QMCollage.h"
#include "widgets/QMWidgetFamily.h"
#include "core/foundation/Scheduling/QMClock.h"

#include <QWidget>

class QMWidgetSurface;
class QMWidgetFittingLabel;

QMWIDGETS_TESTING_EXPORT QWidget* OnThisDayWidgetView(
    const OnThisDayEntry& entry, QMWidgetFamily family, QWidget* parent);

// The collage rows for a family and a number of photos.
QMWIDGETS_TESTING_EXPORT QList<CollageRow> OnThisDayRowLayout(QMWidgetFamily family, int photoCount);
// A photo's caption: the bare number of years for the third and fourth
// cells of the medium family, "%d Year(s) Ago" everywhere else.
QMWIDGETS_TESTING_EXPORT QString OnThisDayCaption(const OnThisDayPhotoItem& item, QMWidgetFamily family,
    int positionInRow, const QDateTime& now = QMClock::currentDateLocal());

// The shade along a cell's leading edge that keeps the title readable.
class QMWIDGETS_TESTING_EXPORT OverlayHGradient : public QWidget {
    Q_OBJECT
public:
    using QWidget::QWidget;

protected:
    void paintEvent(QPaintEvent* event) override;
};

// The shade along a cell's bottom edge that keeps the caption readable.
class QMWIDGETS_TESTING_EXPORT OverlayVGradient : public QWidget {
    Q_OBJECT
public:
    using QWidget::QWidget;

protected:
    void paintEvent(QPaintEvent* event) override;
};

// One cell of the collage: the photo scaled to fill (blurred when its
// journal is concealed; plain blue when it cannot be read), its shades and
// its caption, linked to its entry's day.
class QMWIDGETS_TESTING_EXPORT OnThisDayPhotoCell : public QWidget {
    Q_OBJECT
public:
    OnThisDayPhotoCell(
        const OnThisDayPhotoItem& item, QMWidgetFamily family, int positionInRow, QWidget* parent = nullptr);

    QMWidgetSurface* picture() const { return m_picture; }
    bool loaded() const { return m_loaded; }
    QMWidgetFittingLabel* caption() const { return m_caption; }
    OverlayHGradient* leadingShade() const { return m_leadingShade; }
    OverlayVGradient* bottomShade() const { return m_bottomShade; }

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    QMWidgetSurface* m_picture = nullptr;
    OverlayHGradient* m_leadingShade = nullptr;
    OverlayVGradient* m_bottomShade = nullptr;
    QMWidgetFittingLabel* m_caption = nullptr;
    bool m_loaded = false;
};
