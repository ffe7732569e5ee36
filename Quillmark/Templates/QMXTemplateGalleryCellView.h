#pragma once
// One category row of the template gallery: the category's name over a
// strip of template cards that scrolls sideways.
//
// The strip takes only gestures that begin mainly sideways; a gesture that
// begins mainly up or down (equal counts as vertical) goes on to the list of
// categories for its whole length, momentum included. The row grows by the
// sideways scroll bar's height only while that bar shows (the cards do not
// fit), so the bar never covers them.
//
// Main thread only.

#include <QScrollArea>
#include <QWidget>

class QHBoxLayout;
class QLabel;

class EventPassingHorizontalScrollView : public QScrollArea {
    Q_OBJECT
public:
    explicit EventPassingHorizontalScrollView(QWidget* parent = nullptr);

    // Whether the gesture in progress is this strip's.
    bool currentScrollMatches() const { return m_currentScrollMatches; }

protected:
    void wheelEvent(QWheelEvent* event) override;

private:
    bool m_currentScrollMatches = false;
};

class QMXTemplateGalleryCellView : public QWidget {
    Q_OBJECT
public:
    static inline const QString identifier = QStringLiteral("GalleryCell");
    // The strip's height without a scroll bar, in the design; stripHeight()
    // at the desktop's font, which the cards' names grow with.
    static constexpr int baseStripHeight = 112;
    static int stripHeight();

    explicit QMXTemplateGalleryCellView(QWidget* parent = nullptr);

    QLabel* galleryLabel() const { return m_galleryLabel; }
    QWidget* stackView() const { return m_stackView; }
    QHBoxLayout* stackLayout() const { return m_stackLayout; }
    EventPassingHorizontalScrollView* scrollView() const { return m_scrollView; }
    double baseHeightConstraint() const { return m_baseHeightConstraint; }
    // The strip's height now.
    int scrollViewHeight() const;

    void addArrangedSubview(QWidget* card);
    // Empties the label and takes every card out.
    void prepareForReuse();
    // Base height, plus the scroll bar's when the cards do not fit.
    void updateScrollViewHeight();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    QLabel* m_galleryLabel;
    EventPassingHorizontalScrollView* m_scrollView;
    QWidget* m_stackView;
    QHBoxLayout* m_stackLayout;
    double m_baseHeightConstraint = 0;
};
