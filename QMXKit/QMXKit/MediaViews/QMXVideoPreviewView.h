#pragma once
// The video recorder's live preview: the latest camera frame fitted on
// black, mirrored unless the preference videoRecorderMirroringDisabled is
// set (only the preview is mirrored, never the recorded file).
//
// Main thread only.

#include "qmxkit_export.h"
#include <QImage>
#include <QWidget>

class QMXKIT_TESTING_EXPORT QMXVideoPreviewView : public QWidget {
    Q_OBJECT
public:
    explicit QMXVideoPreviewView(QWidget* parent = nullptr);

    void showFrame(const QImage& frame);
    QImage frame() const { return m_frame; }
    bool isMirrored() const { return m_mirrored; }
    // Reads the preference again.
    void updateVideoMirroring();

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QImage m_frame;
    bool m_mirrored = true;
};
