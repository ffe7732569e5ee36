#pragma once
// A scroll area that knows whether the user is scrolling: actively (a
// touchpad gesture under way, or the scroll bar held) or by momentum (the
// gesture's glide after the fingers left). Wheel phases and the scroll
// bar's press and release set the two flags; the area scrolls as any.
//
// Main thread only.

#include <QAbstractScrollArea>

class MomentumAwareScrollView : public QAbstractScrollArea {
    Q_OBJECT
public:
    explicit MomentumAwareScrollView(QWidget* parent = nullptr);

    bool isActivelyScrolling() const { return m_activelyScrolling; }
    bool isMomentumScrolling() const { return m_momentumScrolling; }

protected:
    // Subclasses that handle wheels themselves call this first.
    void noteWheelPhase(const QWheelEvent& event);
    void wheelEvent(QWheelEvent* event) override;

private:
    bool m_activelyScrolling = false;
    bool m_momentumScrolling = false;
};
