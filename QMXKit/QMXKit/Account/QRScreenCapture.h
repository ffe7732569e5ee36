#pragma once
// One picture of a whole screen for the QR screen scanner. On X11 the root
// window is read (what every window on that screen shows); elsewhere, as on
// Wayland where a program cannot read other windows, the desktop's
// screenshot portal (org.freedesktop.portal.Screenshot, not interactive) is
// asked and the file it hands back is read and removed. One request at a
// time: a capture asked for while one is under way is refused.
//
// Main thread only; the completion runs on the main thread with a null
// picture when nothing could be captured.

#include <QImage>
#include <QObject>
#include <QPointer>

#include <functional>

class QScreen;

class QRScreenCapture : public QObject {
    Q_OBJECT
public:
    using Completion = std::function<void(const QImage& image)>;
    enum class Method { x11RootWindow, screenshotPortal };

    explicit QRScreenCapture(QObject* parent = nullptr);

    // X11 when the application runs on the xcb platform, else the portal.
    static Method methodForThisSession();
    Method method() const { return m_method; }
    void setMethod(Method method) { m_method = method; }

    bool isCapturing() const { return m_capturing; }
    // False (and no completion) while a capture is under way.
    bool capture(QScreen* screen, Completion completion);

private slots:
    void portalResponse(uint response, const QVariantMap& results);

private:
    void finish(const QImage& image);
    bool askPortal();

    Method m_method;
    bool m_capturing = false;
    Completion m_completion;
    QString m_requestPath;
};
