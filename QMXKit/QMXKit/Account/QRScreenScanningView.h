#pragma once
// The scanner that reads QR codes shown by other windows. While it is
// visible in a window it captures the screen of that window five times a
// second (once a second through the screenshot portal, which each time
// makes a picture file) and hands the text of the first QR code it finds to
// its handler. The whole screen is read, not only the part under this view:
// an X client reads the screen with its own windows on it, so the code of
// another window anywhere on the screen is what it can find.
//
// Main thread only; the pictures are searched on a global queue, one at a
// time, and the handler runs on the main thread.

#include "qmxkit_export.h"
#include <QPointer>
#include <QWidget>

#include <functional>

class QRScreenCapture;
class QTimer;

class QMXKIT_TESTING_EXPORT QRScreenScanningView : public QWidget {
    Q_OBJECT
public:
    using Handler = std::function<void(const QString& message)>;

    explicit QRScreenScanningView(QWidget* parent = nullptr);
    ~QRScreenScanningView() override;

    Handler handler = [](const QString&) {};

    // Whether the repeater runs.
    bool isScanning() const;
    int intervalMilliseconds() const;
    QRScreenCapture* capture() const { return m_capture; }
    // One capture and search now (what each tick does).
    void scan();

protected:
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    void start();
    void stop();

    QRScreenCapture* m_capture;
    QTimer* m_repeater;
    bool m_searching = false;
};
