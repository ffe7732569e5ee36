#pragma once
// The title row of a month in the calendar table: the month's name and
// year, bold, lined up with the left edge of the month's grid.
//
// Main thread only.

#include <QLabel>
#include <QWidget>

class QMXCalendarGroupView : public QWidget {
    Q_OBJECT
public:
    static inline const QString reuseIdentifier = QStringLiteral("QMX-CAL-GROUP");

    // The grid's widest width, to line the title up with it.
    explicit QMXCalendarGroupView(qreal matrixWidth, QWidget* parent = nullptr);

    QLabel* monthTextField() const { return m_monthTextField; }

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    qreal m_matrixWidth;
    QLabel* m_monthTextField;
};
