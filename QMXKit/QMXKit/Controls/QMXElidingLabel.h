#pragma once
// A one-line label that gives up room by shortening its text with an
// ellipsis at the end, never by cutting it: it asks for the whole text's
// width but makes do with the ellipsis alone. text() stays the whole text;
// screen readers and the tooltip get it whole too.
//
// Main thread only.

#include "qmxkit_export.h"
#include <QLabel>

class QMXKIT_EXPORT QMXElidingLabel : public QLabel {
    Q_OBJECT
public:
    explicit QMXElidingLabel(QWidget* parent = nullptr);

    // The text as drawn at the present width.
    QString shownText() const;
    void setText(const QString& text);

    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void updateToolTip();
};
