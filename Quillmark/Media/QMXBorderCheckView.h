#pragma once
// The mark over a picker photo that is already in the journal: a thick
// dark-grey frame with a filled corner triangle holding a check.
//
// Main thread only.

#include <QImage>
#include <QWidget>

class QLabel;

class QMXBorderCheckView : public QWidget {
    Q_OBJECT
public:
    explicit QMXBorderCheckView(QWidget* parent = nullptr);

    bool shouldDrawBorder() const { return m_shouldDrawBorder; }
    void setShouldDrawBorder(bool draw);
    QLabel* imageView() const { return m_imageView; }
    // The core's "mediapicker-check" picture, or an empty image without it.
    static QImage checkImage();

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    QLabel* m_imageView;
    bool m_shouldDrawBorder = false;
};
