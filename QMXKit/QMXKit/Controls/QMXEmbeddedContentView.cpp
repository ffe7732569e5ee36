// The base of the editor's views over embedded content: frame, container, content and identifier,
// accessible name.
#include "QMXKit/Controls/QMXEmbeddedContentView.h"

#include "QMXKit/Localization/QMXKitLocalizedString.h"

#include "core/entities/Editor/Embedded/QMTextEmbeddedContent.h"

#include <cmath>

QMXEmbeddedContentView::QMXEmbeddedContentView(
    double maxWidth, bool notifiesContentChanges, bool needsUpdateStyle, QWidget* parent)
    : QWidget(parent)
    , m_maxWidth(maxWidth)
    , m_notifiesContentChanges(notifiesContentChanges)
    , m_needsUpdateStyle(needsUpdateStyle)
{
}

void QMXEmbeddedContentView::addToContainerView()
{
    // The container is held by a QPointer, so this also covers one that has been destroyed since
    // it was set.
    if (!m_containerView)
        return;
    setParent(m_containerView);
    // setParent() hides a widget, even when the parent is the same one, so it has to be shown
    // again after each move.
    show();
}

// Afterwards no parent owns the view, so whoever holds it must delete it or add it again. A
// parentless widget left visible would be a window of its own, hence the hiding.
void QMXEmbeddedContentView::removeFromSuperview()
{
    hide();
    setParent(nullptr);
}

namespace {

// The text is looked up with its %1 still in place; callers fill in the number or link after
// translation. The English must be Latin-1.
QString kitText(const char* english)
{
    return QMXKitLocalizedString(
        QString::fromLatin1(english), QStringLiteral("Screen reader name of an object in an entry's text"));
}

} // namespace

QString QMXEmbeddedContentView::accessibleNameForContent(const QMTextEmbeddedContent& content)
{
    const qsizetype photos = content.countOfEmbeddedURLsOfType(QMEmbeddedURLTypeImage);
    const qsizetype videos = content.countOfEmbeddedURLsOfType(QMEmbeddedURLTypeVideo);
    // Photos and videos are counted together: two photos and one video read as 3. A single one
    // falls through to the naming by type below.
    if (photos + videos > 1)
        return kitText("%1 photos and videos").arg(photos + videos);
    // The content may have no object at all; the type is then an empty string instead of a read
    // through null.
    const QMEmbeddedURLRef first = content.embeddedURL();
    const QString type = first ? first->urlType() : QString();
    if (type == QMEmbeddedURLTypeImage)
        return kitText("Photo");
    if (type == QMEmbeddedURLTypeVideo || type == QMEmbeddedURLTypeExternalVideo)
        return kitText("Video");
    if (type == QMEmbeddedURLTypeAudio || type == QMEmbeddedURLTypeExternalAudio)
        return kitText("Audio recording");
    if (type == QMEmbeddedURLTypePDFAttachment)
        return kitText("PDF document");
    if (type == QMEmbeddedURLTypeHorizontalRuleLine)
        return kitText("Horizontal rule");
    if (type == QMEmbeddedURLTypePreview || type == QMEmbeddedURLTypeQuillmarkEntry)
        return kitText("Link: %1").arg(first->url().toString());
    if (type == QMEmbeddedURLTypeRenderableCodeBlock)
        return kitText("Code block");
    // An object of a type not named above still gets a general name; only content without an
    // object stays unnamed.
    return first ? kitText("Embedded content") : QString();
}

void QMXEmbeddedContentView::setEmbeddedContent(std::shared_ptr<const QMTextEmbeddedContent> content)
{
    // The old content is held here until the hook returns, so an override can compare it with the
    // new one, which embeddedContent() already gives. The name is set before the hook, so a name
    // the override sets is the one that stays.
    std::shared_ptr<const QMTextEmbeddedContent> previous = std::exchange(m_content, std::move(content));
    // A reader meets the object in the text by this name; a view that knows
    // more (a file's name) names it so itself.
    setAccessibleName(m_content ? accessibleNameForContent(*m_content) : QString());
    embeddedContentDidChange(previous);
}

void QMXEmbeddedContentView::embeddedContentDidChange(const std::shared_ptr<const QMTextEmbeddedContent>&) { }

void QMXEmbeddedContentView::setPreferredMaxLayoutWidth(double width)
{
    // The comparison is exact, so going from 300 to 300.5 counts as a new width.
    if (width == m_maxWidth && !std::isnan(width))
        return;
    m_maxWidth = width;
    preferredMaxLayoutWidthDidChange();
}

void QMXEmbeddedContentView::preferredMaxLayoutWidthDidChange()
{
    m_needsUpdateStyle = true;
}

// The style flag is left as it is, whether or not there is a handler; it changes only through
// setNeedsUpdateStyle() or a new width.
bool QMXEmbeddedContentView::applyStyle(const StyleEditor& editor) const
{
    if (!m_styleHandler)
        return false;
    m_styleHandler(editor);
    return true;
}
