#pragma once
// Takes one picture with the computer's camera: a sheet with the camera's
// live view, "Take Picture" and "Cancel". Without a camera it says so and
// offers only Cancel. Ends with 1 and the picture, or 0.
//
// Main thread only.

#include "platform/ui/Sheet.h"

#include <QImage>
#include <QPointer>

class QCamera;
class QImageCapture;
class QLabel;
class QMediaCaptureSession;
class QPushButton;
class QVideoSink;

class QMXPictureTakerSheet : public platform::Sheet {
    Q_OBJECT
public:
    explicit QMXPictureTakerSheet(QWidget* parent = nullptr);
    ~QMXPictureTakerSheet() override;

    QImage outputImage() const { return m_outputImage; }
    bool hasCamera() const { return m_camera != nullptr; }
    QPushButton* takeButton() const { return m_takeButton; }

private:
    void showFrame();

    QLabel* m_preview;
    QPushButton* m_takeButton;
    QCamera* m_camera = nullptr;
    QMediaCaptureSession* m_session = nullptr;
    QImageCapture* m_capture = nullptr;
    QVideoSink* m_sink = nullptr;
    QImage m_outputImage;
};
