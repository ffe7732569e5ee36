// The video recorder's live preview: the latest camera frame fitted on black, mirrored unless
// disabled.
#include "QMXKit/MediaViews/QMXVideoPreviewView.h"

#include "QMXKit/Localization/QMXKitLocalizedString.h"
#include "QMXKit/Preferences/QMXPrefs.h"

#include <QPainter>

// Keeps the latest frame given to showFrame and paints it centred on black. The mirroring
// preference is read at construction and again when updateVideoMirroring is called, not on each
// paint.
QMXVideoPreviewView::QMXVideoPreviewView(QWidget* parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("QMXVideoPreviewView"));
    setAccessibleName(QMXKitLocalizedString(QStringLiteral("Camera preview")));
    setMinimumSize(320, 180);
    updateVideoMirroring();
}

void QMXVideoPreviewView::showFrame(const QImage& frame)
{
    m_frame = frame;
    update();
}

void QMXVideoPreviewView::updateVideoMirroring()
{
    // The preference is stored in the negative, so it is inverted here; a changed preference shows
    // after the next call.
    m_mirrored = !QMXPrefs::sharedPrefs().videoRecorderMirroringDisabled();
    update();
}

void QMXVideoPreviewView::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.fillRect(rect(), Qt::black);
    if (m_frame.isNull())
        return;
    const QSize fitted = m_frame.size().scaled(size(), Qt::KeepAspectRatio);
    const QRect target(QPoint((width() - fitted.width()) / 2, (height() - fitted.height()) / 2), fitted);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    // Flips left and right on a copy, so frame() still returns the picture as it was delivered.
    painter.drawImage(target, m_mirrored ? m_frame.mirrored(true, false) : m_frame);
}
