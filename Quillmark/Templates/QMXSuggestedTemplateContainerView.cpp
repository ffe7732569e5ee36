// A gallery card: its colour, its picture loaded off the main thread, its white title in rounded
// corners, and clicks told to the delegate.
#include "Quillmark/Templates/QMXSuggestedTemplateContainerView.h"

#include "QMXKit/Layout/QMXTextScale.h"

#include "core/model/HTTP/QMNetworkHTTPClient.h"
#include "core/entities/Templates/QMTemplate.h"

#include "platform/dispatch/DispatchQueue.h"

#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>

namespace {

// The one loader shared by all cards, built on first use. It is returned by reference so that
// setImageLoader can assign over it.
QMXSuggestedTemplateContainerView::ImageLoader& imageLoader()
{
    static QMXSuggestedTemplateContainerView::ImageLoader loader
        = [](const QUrl& url, std::function<void(QByteArray)> done) {
              // The address and the callback are captured by value, since the job runs after this
              // call has returned.
              platform::DispatchQueue::global(platform::QualityOfService::Utility).async([url, done] {
                  QMNetworkHTTPClient client;
                  QMResult<QMHTTPResponse> response = client.get(url);
                  // The status is not looked at: bytes that decode show.
                  QByteArray body = response ? response->body : QByteArray();
                  // The callback changes a widget, so it has to run on the main thread. A failed
                  // request arrives there as empty bytes.
                  platform::DispatchQueue::main().async([done, body] { done(body); });
              });
          };
    return loader;
}

// The sync server's catalogue names its templates only by their gallery
// name; a card shows that rather than "Untitled".
QString cardTitle(QMTemplate* aTemplate)
{
    if (aTemplate->title().isEmpty() && !aTemplate->galleryTemplateName().isEmpty())
        return aTemplate->galleryTemplateName();
    return aTemplate->displayTitle();
}

} // namespace

void QMXSuggestedTemplateContainerView::setImageLoader(ImageLoader loader)
{
    // Cards ask for their picture while being constructed, so a replacement affects cards made
    // after this call and not those already waiting.
    imageLoader() = std::move(loader);
}

// The template must not be null, as its colour and title are read in the initialisers. The card
// keeps the plain pointer and uses it again when the picture arrives and on a click, so the
// template has to outlive it. Colour and title are read once and do not follow later changes.
QMXSuggestedTemplateContainerView::QMXSuggestedTemplateContainerView(QMTemplate* aTemplate, QWidget* parent)
    : QWidget(parent)
    , m_template(aTemplate)
    , m_backgroundColor(aTemplate->displayColor())
    , m_templateNameLabel(new QLabel(cardTitle(aTemplate), this))
{
    setObjectName(QStringLiteral("QMXSuggestedTemplateContainerView"));
    setCursor(Qt::PointingHandCursor);
    // Makes Qt repaint the card when the pointer enters or leaves, which the highlight in
    // paintEvent depends on.
    setAttribute(Qt::WA_Hover);
    m_templateNameLabel->setWordWrap(true);
    m_templateNameLabel->setEnabled(false);
    QFont font(QStringLiteral("Tungsten-Medium"));
    font.setPixelSize(QMXScaled(18));
    font.setWeight(QFont::DemiBold);
    m_templateNameLabel->setFont(font);
    // Disabled labels grey their text; this one stays white.
    QPalette palette = m_templateNameLabel->palette();
    for (QPalette::ColorGroup group : { QPalette::Active, QPalette::Inactive, QPalette::Disabled })
        palette.setColor(group, QPalette::WindowText, Qt::white);
    m_templateNameLabel->setPalette(palette);
    // Presses on the title go through to the card, so they count as clicks on it.
    m_templateNameLabel->setAttribute(Qt::WA_TransparentForMouseEvents);
    loadImage();
}

void QMXSuggestedTemplateContainerView::loadImage()
{
    const QString address = m_template->imageURL();
    // Strict parsing refuses malformed addresses, and the scheme test below drops relative ones
    // such as "pic.png". The card then shows just its colour and title.
    const QUrl url(address, QUrl::StrictMode);
    if (address.isEmpty() || !url.isValid() || url.scheme().isEmpty())
        return;
    // The card may be deleted while the bytes are on their way. The guarded pointer turns null
    // then, and the callback returns.
    QPointer<QMXSuggestedTemplateContainerView> self(this);
    imageLoader()(url, [self, url](QByteArray data) {
        if (!self || data.isEmpty())
            return;
        // The template may have moved on to another picture meanwhile.
        if (QUrl(self->m_template->imageURL()) != url)
            return;
        QImage image = QImage::fromData(data);
        // Bytes that are not a picture, such as an error page, leave the card as it was.
        if (image.isNull())
            return;
        self->m_image = image;
        self->update();
    });
}

void QMXSuggestedTemplateContainerView::clicked()
{
    if (m_clickDelegate)
        m_clickDelegate->templateWasClicked(m_template);
}

void QMXSuggestedTemplateContainerView::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath shape;
    shape.addRoundedRect(QRectF(rect()), cornerRadius, cornerRadius);
    // Everything painted after this is cut to the rounded corners, so the clip must be set before
    // the first fill.
    painter.setClipPath(shape);
    painter.fillRect(rect(), m_backgroundColor);
    if (!m_image.isNull()) {
        // Filled like an aspect-fill image view: centred and cropped.
        const QSize scaled = m_image.size().scaled(size(), Qt::KeepAspectRatioByExpanding);
        // A 100 by 50 picture on a 200 by 200 card is scaled to 400 by 200 and placed at x = (200
        // - 400) / 2 = -100, which crops 100 from each side.
        const QRect target(QPoint((width() - scaled.width()) / 2, (height() - scaled.height()) / 2), scaled);
        painter.drawImage(target, m_image);
    }
    // Painted last, so the faint white lies over the picture as well as the colour.
    if (underMouse())
        painter.fillRect(rect(), QColor(255, 255, 255, 28));
}

void QMXSuggestedTemplateContainerView::mousePressEvent(QMouseEvent* event)
{
    m_pressed = event->button() == Qt::LeftButton;
    event->accept();
}

void QMXSuggestedTemplateContainerView::mouseReleaseEvent(QMouseEvent* event)
{
    // A click needs the left button both pressed and released inside the card; dragging out before
    // letting go cancels it.
    const bool click = m_pressed && event->button() == Qt::LeftButton && rect().contains(event->position().toPoint());
    m_pressed = false;
    event->accept();
    // Comes last, with the press already cleared, so nothing here touches the card after the
    // delegate has acted.
    if (click)
        clicked();
}

void QMXSuggestedTemplateContainerView::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    // Centred vertically, 13 points in from both sides.
    const int labelWidth = std::max(0, width() - 2 * labelInset);
    int labelHeight = m_templateNameLabel->heightForWidth(labelWidth);
    // heightForWidth gives -1 when a label has no height for that width, so the size hint stands
    // in.
    if (labelHeight <= 0)
        labelHeight = m_templateNameLabel->sizeHint().height();
    // A long title is held to the card's height, which keeps the y position below from going
    // negative.
    labelHeight = std::min(height(), labelHeight);
    m_templateNameLabel->setGeometry(labelInset, (height() - labelHeight) / 2, labelWidth, labelHeight);
}
