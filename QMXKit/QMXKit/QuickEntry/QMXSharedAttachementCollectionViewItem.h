#pragma once
// A cell of the quick-entry view's attachment strip: the attachment's
// preview filling the cell, or for a recording the audio picture on dark
// grey.
//
// Main thread only.

#include "qmxkit_export.h"
#include <QWidget>

class ScaleAspectFillImageView;

class QMXKIT_TESTING_EXPORT QMXSharedAttachementCollectionViewItem : public QWidget {
    Q_OBJECT
public:
    explicit QMXSharedAttachementCollectionViewItem(QWidget* parent = nullptr);

    ScaleAspectFillImageView* scaleAspectImageView() const { return m_imageView; }
    // Dark grey behind the audio picture.
    void configureCellForAudio();
    bool isConfiguredForAudio() const { return m_audio; }
    // The picture that stands for a recording.
    static QImage audioImage(int side, qreal devicePixelRatio);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    ScaleAspectFillImageView* m_imageView;
    bool m_audio = false;
};
