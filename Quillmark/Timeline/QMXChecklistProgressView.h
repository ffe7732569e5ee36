#pragma once
// A small rounded badge of a checklist's progress: the checklist picture
// and "completed / total". Hidden until it is given a total above zero; a
// later total of zero leaves it as it was.
//
// Main thread only.

#include "QMXKit/Controls/QMXColorViews.h"

class QLabel;

class QMXChecklistProgressView : public PlainColorView {
    Q_OBJECT
public:
    explicit QMXChecklistProgressView(QWidget* parent = nullptr);

    QLabel* totalCompleteLabel() const { return m_totalCompleteLabel; }
    QLabel* imageView() const { return m_imageView; }
    void updateCountWithCompleted(int completed, int total);

protected:
    void changeEvent(QEvent* event) override;

private:
    void drawImage();

    QLabel* m_imageView;
    QLabel* m_totalCompleteLabel;
};
