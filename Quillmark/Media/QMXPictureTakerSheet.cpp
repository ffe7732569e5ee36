/*
 * Shows the default camera's frames in a label and ends the sheet with one captured image. A
 * capture session joins the camera to two outputs: the video sink, whose frames showFrame scales
 * into the preview, and the image capture, which delivers the picture after a click. The picture
 * is stored before the sheet ends, so it can be read as soon as the result is known. Without a
 * camera none of these objects is made and their pointers stay null.
 */
#include "Quillmark/Media/QMXPictureTakerSheet.h"

#include "QMCore/Localization/QMLocalizedString.h"

#include <QCamera>
#include <QHBoxLayout>
#include <QImageCapture>
#include <QLabel>
#include <QMediaCaptureSession>
#include <QMediaDevices>
#include <QPushButton>
#include <QVBoxLayout>
#include <QVideoFrame>
#include <QVideoSink>

QMXPictureTakerSheet::QMXPictureTakerSheet(QWidget* parent)
    : platform::Sheet(parent)
    , m_preview(new QLabel(this))
    , m_takeButton(new QPushButton(
          QMMainLocalizedString(QStringLiteral("Take Picture"), QStringLiteral("Button that takes a camera picture")),
          this))
{
    setWindowTitle(QMMainLocalizedString(QStringLiteral("Take Picture"), QStringLiteral("Title of the camera sheet")));
    m_preview->setMinimumSize(480, 360);
    m_preview->setAlignment(Qt::AlignCenter);
    auto* cancel = new QPushButton(QMMainLocalizedString(QStringLiteral("Cancel")), this);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(cancel);
    buttons->addWidget(m_takeButton);
    auto* column = new QVBoxLayout(this);
    column->addWidget(m_preview);
    column->addLayout(buttons);
    connect(cancel, &QPushButton::clicked, this, [this] { endSheet(platform::ModalResponseCancel); });

    const QCameraDevice device = QMediaDevices::defaultVideoInput();
    // Cancel is already connected at this point, so the sheet can still be closed after the early
    // return.
    if (device.isNull()) {
        m_preview->setText(QMMainLocalizedString(
            QStringLiteral("No camera is connected."), QStringLiteral("The camera sheet without a camera")));
        m_takeButton->setEnabled(false);
        return;
    }
    m_camera = new QCamera(device, this);
    m_session = new QMediaCaptureSession(this);
    m_capture = new QImageCapture(this);
    m_sink = new QVideoSink(this);
    m_session->setCamera(m_camera);
    m_session->setImageCapture(m_capture);
    m_session->setVideoSink(m_sink);
    connect(m_sink, &QVideoSink::videoFrameChanged, this, &QMXPictureTakerSheet::showFrame);
    connect(m_capture, &QImageCapture::imageCaptured, this, [this](int, const QImage& image) {
        m_outputImage = image;
        endSheet(platform::ModalResponseOK);
    });
    // A failed capture leaves the sheet open for another try; the message shows until the next
    // frame replaces it.
    connect(m_capture, &QImageCapture::errorOccurred, this,
        [this](int, QImageCapture::Error, const QString& message) { m_preview->setText(message); });
    connect(m_takeButton, &QPushButton::clicked, this, [this] {
        // A click while the camera is starting or still busy with a picture is ignored instead of
        // raising a capture error.
        if (m_capture->isReadyForCapture())
            m_capture->capture();
    });
    m_camera->start();
}

QMXPictureTakerSheet::~QMXPictureTakerSheet()
{
    if (m_camera)
        m_camera->stop();
}

void QMXPictureTakerSheet::showFrame()
{
    // A frame that cannot be converted leaves the previous one standing. The others keep their
    // proportions: 1920 by 1080 in a 480 by 360 label becomes 480 by 270.
    const QImage frame = m_sink->videoFrame().toImage();
    if (!frame.isNull())
        m_preview->setPixmap(
            QPixmap::fromImage(frame.scaled(m_preview->size(), Qt::KeepAspectRatio, Qt::SmoothTransformation)));
}
