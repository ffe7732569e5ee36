#pragma once
// The scanner that reads QR codes held up to the camera: the default camera
// through QtMultimedia, its picture shown mirrored and filling the view (cut
// at the edges) on light grey, each frame searched for a QR code and the
// text of the first one handed to the handler. The camera runs only while
// the view is visible in a visible window. Without a camera the view stays
// grey and delivers nothing.
//
// Main thread only; frames are searched on a global queue, one at a time
// (frames that come meanwhile are only shown), and the handler runs on the
// main thread.

#include "qmxkit_export.h"
#include <QImage>
#include <QWidget>

#include <functional>
#include <memory>

class QCamera;
class QMediaCaptureSession;
class QVideoFrame;
class QVideoSink;

class QMXKIT_TESTING_EXPORT QRCameraScanningView : public QWidget {
    Q_OBJECT
public:
    using Handler = std::function<void(const QString& message)>;

    explicit QRCameraScanningView(QWidget* parent = nullptr);
    ~QRCameraScanningView() override;

    Handler handler = [](const QString&) {};

    // Whether this computer has a camera to read from.
    static bool cameraAvailable();
    bool hasCamera() const { return m_camera != nullptr; }
    bool isRunning() const;
    // Searches one picture as a camera frame is searched.
    void searchFrame(const QImage& frame);

protected:
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    void updateSessionState();
    void frameArrived(const QVideoFrame& frame);

    std::unique_ptr<QMediaCaptureSession> m_session;
    QCamera* m_camera = nullptr;
    QVideoSink* m_sink = nullptr;
    QImage m_lastFrame;
    bool m_searching = false;
};
