#pragma once
// Shows a QR code picture as large as fits, its proportions kept and every
// module a sharp square (no smoothing).
//
// Main thread only.

#include "qmxkit_export.h"
#include <QImage>
#include <QWidget>

class QMXKIT_TESTING_EXPORT QRCodeView : public QWidget {
    Q_OBJECT
public:
    explicit QRCodeView(QWidget* parent = nullptr);

    const QImage& image() const { return m_image; }
    void setImage(const QImage& image);
    // Where the picture is drawn in the view.
    QRect imageRect() const;
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QImage m_image;
};
