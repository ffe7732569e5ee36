#pragma once
// The media pane's kinds control: a row of exclusive segments, each with a
// label and a tag, one selected at a time, sending `activated` when the
// user picks one.
//
// Main thread only.

#include <QList>
#include <QWidget>

class QButtonGroup;
class QHBoxLayout;
class QToolButton;

class QMXMediaKindsControl : public QWidget {
    Q_OBJECT
public:
    explicit QMXMediaKindsControl(QWidget* parent = nullptr);

    int segmentCount() const { return int(m_segments.size()); }
    // Adds empty segments or removes the last ones.
    void setSegmentCount(int count);
    QString labelForSegment(int segment) const;
    void setLabel(const QString& label, int segment);
    int tagForSegment(int segment) const;
    void setTag(int tag, int segment);
    // -1 when none is selected.
    int selectedSegment() const;
    void setSelectedSegment(int segment);
    // Selects the segment carrying the tag; false when none does.
    bool selectSegmentWithTag(int tag);
    QToolButton* segmentButton(int segment) const { return m_segments.value(segment); }

signals:
    // The user picked the segment.
    void activated(int segment);

private:
    QHBoxLayout* m_row;
    QButtonGroup* m_group;
    QList<QToolButton*> m_segments;
    QList<int> m_tags;
};
