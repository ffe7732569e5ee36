#pragma once
// The QR scanner of the key import window: a rounded frame (black, blue
// once its owner accepted a scanned key) around the screen scanner or the
// camera scanner, whichever its mode asks for. Only the visible scanner
// captures; hiding this view hides and stops both. Every decoded text goes
// to `qrHandler`; the owner decides what it means.
//
// Main thread only.

#include "qmxkit_export.h"
#include <QColor>
#include <QWidget>

#include <functional>

class QRCameraScanningView;
class QRScreenScanningView;

class QMXKIT_TESTING_EXPORT QRScanningView : public QWidget {
    Q_OBJECT
public:
    enum class ScanningMode { screen, camera };
    using Handler = std::function<void(const QString& message)>;

    static constexpr int cornerRadius = 8;
    static constexpr int borderWidth = 4;
    static QColor acceptedBorderColor() { return QColor(68, 192, 255); }

    explicit QRScanningView(QWidget* parent = nullptr);

    Handler qrHandler = [](const QString&) {};

    ScanningMode scanningMode() const { return m_mode; }
    void setScanningMode(ScanningMode mode);
    bool scanningAccepted() const { return m_accepted; }
    void setScanningAccepted(bool accepted);
    QColor borderColor() const { return m_accepted ? acceptedBorderColor() : QColor(Qt::black); }

    QRScreenScanningView* screenScanningView() const { return m_screen; }
    QRCameraScanningView* cameraScanningView() const { return m_camera; }

    void setVisible(bool visible) override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void updateVisibleScanner();

    ScanningMode m_mode = ScanningMode::screen;
    bool m_accepted = false;
    QRScreenScanningView* m_screen;
    QRCameraScanningView* m_camera;
};
