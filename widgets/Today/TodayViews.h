#pragma once
// The Today widget's face: the day's title over its first photo (small) or
// over a blue text section beside a collage of up to four photos (medium),
// and the day's counts of places, events, photos, videos and entries. The
// whole widget links to today's day view.
//
// Main thread only.

#include "qmwidgets_export.h"
#include "widgets/QMCollage.h"
#include "widgets/QMWidgetFamily.h"
#include "widgets/Today/TodayProvider.h"

#include <QWidget>

class QLabel;

QMWIDGETS_TESTING_EXPORT QWidget* TodayWidgetView(const TodayEntry& entry, QMWidgetFamily family, QWidget* parent);

// The collage's columns for `imageCount` photos in a space of `aspect`
// (width over height).
QMWIDGETS_TESTING_EXPORT QList<CollageRow> TodayColumnLayout(int imageCount, double aspect);

// The day's title: 20 points, semibold, serif, white.
QMWIDGETS_TESTING_EXPORT QLabel* TodayDateTitle(const TodayEntry& entry, QWidget* parent);
// The text area: "(Nothing to show yet)" at half opacity without detail,
// else one line per count.
QMWIDGETS_TESTING_EXPORT QWidget* TodayLocationHistoryView(
    const TodayEntry& entry, QMWidgetFamily family, QWidget* parent);

// The medium family's photos, laid out again whenever the space's shape
// asks for other columns.
class QMWIDGETS_TESTING_EXPORT TodayPhotosView : public QWidget {
    Q_OBJECT
public:
    TodayPhotosView(QList<QImage> images, QWidget* parent = nullptr);
    const QList<CollageRow>& columns() const { return m_columns; }
    HCollage* collage() const { return m_collage; }

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    QList<QImage> m_images;
    QList<CollageRow> m_columns;
    HCollage* m_collage = nullptr;
};

// The medium family: the text section and the photo section side by side,
// each (width - spacing × (sections - 1)) / sections wide, the title over
// them.
class QMWIDGETS_TESTING_EXPORT TodayWidgetMediumView : public QWidget {
    Q_OBJECT
public:
    TodayWidgetMediumView(const TodayEntry& entry, double spacing, QWidget* parent = nullptr);
    // 1 or 2: the text section when the entry has detail or no photos, the
    // photo section when it has photos.
    int sectionCount() const;
    QWidget* textSection() const { return m_textSection; }
    TodayPhotosView* photoSection() const { return m_photoSection; }
    QLabel* title() const { return m_title; }

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    double m_spacing;
    QWidget* m_textSection = nullptr;
    TodayPhotosView* m_photoSection = nullptr;
    QLabel* m_title = nullptr;
};
