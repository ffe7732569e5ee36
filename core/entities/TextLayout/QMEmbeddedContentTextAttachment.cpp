// The embedded content text attachment: its cell made on the main thread, image, bounds and
// equality.
#include "core/entities/Editor/Embedded/QMEmbeddedContentTextAttachment.h"

#include "core/entities/Editor/Styles/QMTextAttributes.h"
#include "core/entities/Editor/Embedded/QMTextEmbeddedContent.h"
#include "core/entities/TextLayout/QMLayoutManager.h"

#include "platform/text/TextContainer.h"
#include "platform/text/TextStorage.h"

#include <QCoreApplication>
#include <QThread>

#include <cmath>

// The cell is made only when the constructor runs on the application's main thread. On another
// thread, or with no application object, the attachment gets none. The flag set here decides for
// the object's whole life whether it may have a cell.
QMEmbeddedContentTextAttachment::QMEmbeddedContentTextAttachment()
{
    const QCoreApplication* application = QCoreApplication::instance();
    if (application && QThread::currentThread() == application->thread()) {
        m_initedOnMainThread = true;
        auto cell = std::make_unique<QMTextAttachmentCell>();
        // The cell is handed a plain pointer back to its attachment, which in turn owns the cell.
        cell->setAttachment(this);
        m_cell = std::move(cell);
    }
}

QMEmbeddedContentTextAttachment::~QMEmbeddedContentTextAttachment() = default;

std::shared_ptr<QMEmbeddedContentTextAttachment> QMEmbeddedContentTextAttachment::create()
{
    return std::make_shared<QMEmbeddedContentTextAttachment>();
}

// What counts is the thread the attachment was made on, not the one that is asking.
platform::TextAttachmentCell* QMEmbeddedContentTextAttachment::attachmentCell() const
{
    return m_initedOnMainThread ? m_cell.get() : nullptr;
}

void QMEmbeddedContentTextAttachment::setAttachmentCell(std::unique_ptr<platform::TextAttachmentCell> cell)
{
    // For an attachment made off the main thread the cell passed in is destroyed on return.
    if (m_initedOnMainThread)
        m_cell = std::move(cell);
}

QImage QMEmbeddedContentTextAttachment::image(QRectF, platform::TextContainer*, qsizetype) const
{
    return QImage();
}

QRectF QMEmbeddedContentTextAttachment::attachmentBounds(
    platform::TextContainer* container, QRectF, QPointF, qsizetype characterIndex) const
{
    if (!container)
        return QRectF();
    const auto* layoutManager = dynamic_cast<const QMLayoutManager*>(container->layoutManager());
    if (!layoutManager)
        return QRectF(0, 0, DefaultContentWidth, DefaultContentHeight);
    double width = DefaultContentWidth;
    double height = DefaultContentHeight;
    if (const platform::TextStorage* storage = layoutManager->textStorage()) {
        const auto content = platform::attributeObject<QMTextEmbeddedContent>(
            storage->attribute(QMTextAttributes::embeddedContent(), characterIndex));
        if (content && content->style()) {
            width = content->style()->size().width();
            height = content->style()->size().height();
            // A negative or NaN width means the full container width; NaN needs its own test
            // because it compares false with everything. With a container 600 wide, a height of
            // 200 and margins of 10 above and below, the box is 600 by 220.
            if (width < 0 || std::isnan(width))
                width = container->size().width();
        }
    }
    const QMEdgeInsets margin = layoutManager->embeddedContentMargin();
    return QRectF(0, 0, width + margin.left + margin.right, height + margin.top + margin.bottom);
}

// Any two attachments of this type are equal, since the content they stand for is held in a
// separate text attribute.
bool QMEmbeddedContentTextAttachment::isEqual(const platform::TextAttributeObject& other) const
{
    return dynamic_cast<const QMEmbeddedContentTextAttachment*>(&other) != nullptr;
}

void QMEmbeddedContentTextAttachment::encode(platform::KeyedArchiver&) const { }
