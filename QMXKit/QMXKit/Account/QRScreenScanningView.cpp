// The screen QR scanner: periodic captures of its window's screen while visible, the first code's
// text handed on.
#include "QMXKit/Account/QRScreenScanningView.h"

#include "QMXKit/Account/QRCodeReader.h"
#include "QMXKit/Account/QRScreenCapture.h"
#include "QMXKit/Localization/QMXKitLocalizedString.h"
#include "QMXKit/Logging/QMXLog.h"

#include <QPainter>
#include <QScreen>
#include <QTimer>
#include <QWindow>

// Runs a timer while the view is shown; each tick captures the window's screen, searches the
// picture on a global queue and passes the first text to the handler. Two flags keep it to one
// round at a time: the capture's own until the picture is there, then m_searching until the search
// answers. Ticks that fall into a running round are dropped, not queued.
QRScreenScanningView::QRScreenScanningView(QWidget* parent)
    : QWidget(parent)
    , m_capture(new QRScreenCapture(this))
    , m_repeater(new QTimer(this))
{
    setObjectName(QStringLiteral("screenScanningView"));
    setAccessibleName(QMXKitLocalizedString(
        QStringLiteral("Screen scanner"), QStringLiteral("Accessible name of the QR code screen scanner.")));
    m_repeater->setInterval(intervalMilliseconds());
    connect(m_repeater, &QTimer::timeout, this, &QRScreenScanningView::scan);
}

QRScreenScanningView::~QRScreenScanningView() = default;

int QRScreenScanningView::intervalMilliseconds() const
{
    return m_capture->method() == QRScreenCapture::Method::x11RootWindow ? 200 : 1000;
}

bool QRScreenScanningView::isScanning() const
{
    return m_repeater->isActive();
}

void QRScreenScanningView::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    start();
}

void QRScreenScanningView::hideEvent(QHideEvent* event)
{
    QWidget::hideEvent(event);
    stop();
}

void QRScreenScanningView::start()
{
    if (m_repeater->isActive())
        return;
    // The capture method can have changed since construction; a change while the timer runs counts
    // from the next start.
    m_repeater->setInterval(intervalMilliseconds());
    m_repeater->start();
    // The first tick comes at once.
    QTimer::singleShot(0, this, &QRScreenScanningView::scan);
}

void QRScreenScanningView::stop()
{
    // Only the ticks stop. A round under way runs on, and its text is dropped if the view is still
    // hidden when it arrives.
    m_repeater->stop();
}

void QRScreenScanningView::scan()
{
    QWidget* top = window();
    // Before the window has a native handle there is no screen to ask for; the next tick tries
    // again.
    if (!top || !top->windowHandle() || m_searching || m_capture->isCapturing())
        return;
    QScreen* screen = top->windowHandle()->screen();
    if (!screen)
        return;
    QPointer<QRScreenScanningView> weak = this;
    m_capture->capture(screen, [weak](const QImage& image) {
        if (!weak)
            return;
        // m_searching is still false here, so a failed capture does not hold up the next tick.
        if (image.isNull()) {
            QMXLogError("The screen capture gave no picture to search for a code.");
            return;
        }
        // The capture has cleared its own flag by now, so this one takes over; otherwise the next
        // tick could start a second round during the search.
        weak->m_searching = true;
        QRCodeReader::findFirstMessage(image, [weak](std::optional<QString> message) {
            if (!weak)
                return;
            // Cleared even when no code was found, or scanning would end after the first empty
            // picture.
            weak->m_searching = false;
            // A scanner hidden meanwhile delivers nothing more.
            if (message && weak->isVisible() && weak->handler)
                weak->handler(*message);
        });
    });
}

void QRScreenScanningView::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.fillRect(rect(), palette().color(QPalette::Base));
    painter.setPen(palette().color(QPalette::PlaceholderText));
    const QString hint = QMXKitLocalizedString(
        QStringLiteral("Show the QR code of your encryption key in another window on this screen."),
        QStringLiteral("Hint inside the QR code screen scanner."));
    const int margin = fontMetrics().height();
    painter.drawText(rect().adjusted(margin, margin, -margin, -margin), Qt::AlignCenter | Qt::TextWordWrap, hint);
}
