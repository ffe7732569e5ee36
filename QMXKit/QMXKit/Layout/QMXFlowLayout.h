#pragma once
// A layout that places its items left to right and starts a new line where
// the next one would pass the right edge, like words: a row of figures
// wraps in a narrow pane instead of widening it. Hidden widgets take no
// room. Its height follows its width.
//
// Main thread only.

#include "qmxkit_export.h"

#include <QLayout>
#include <QList>

class QMXKIT_EXPORT QMXFlowLayout : public QLayout {
public:
    QMXFlowLayout(QWidget* parent, int horizontalSpacing, int verticalSpacing);
    ~QMXFlowLayout() override;
    QMXFlowLayout(const QMXFlowLayout&) = delete;
    QMXFlowLayout& operator=(const QMXFlowLayout&) = delete;

    void addItem(QLayoutItem* item) override;
    int count() const override { return int(m_items.size()); }
    QLayoutItem* itemAt(int index) const override { return m_items.value(index); }
    QLayoutItem* takeAt(int index) override;

    Qt::Orientations expandingDirections() const override { return {}; }
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    QSize minimumSize() const override;
    QSize sizeHint() const override;
    void setGeometry(const QRect& rect) override;

private:
    // Lays the items out in `rect` (moving them only when `place`); the
    // height used.
    int arrange(const QRect& rect, bool place) const;

    QList<QLayoutItem*> m_items;
    int m_horizontalSpacing;
    int m_verticalSpacing;
};
