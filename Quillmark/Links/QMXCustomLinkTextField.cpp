// A read-only text field whose "QMXLinkAttributeName" ranges open their links on a single click.
#include "Quillmark/Links/QMXCustomLinkTextField.h"

#include "Quillmark/Links/QMXQuillmarkURLDispatcher.h"

#include "platform/text/TextValues.h"

#include <QAbstractTextDocumentLayout>
#include <QDesktopServices>
#include <QEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QTextCursor>

#include <cmath>
#include <memory>

namespace {

// One opener for the whole process, shared by all fields and made on first use. While it is empty,
// openLink takes the default way.
std::function<void(const QUrl&)>& programOpener()
{
    static std::function<void(const QUrl&)> opener;
    return opener;
}

std::function<void(const QUrl&)>& otherOpener()
{
    static std::function<void(const QUrl&)> opener;
    return opener;
}

void openLink(const QUrl& url)
{
    // Each branch returns, so a click opens its link by one way only.
    if (QMXQuillmarkURLDispatcher::isQuillmarkURL(url)) {
        if (programOpener()) {
            programOpener()(url);
            return;
        }
        QMXQuillmarkURLDispatcher dispatcher(QMXQuillmarkURLDispatcher::applicationEnvironment());
        // The encoded form keeps escapes intact for the dispatcher: a space stays %20.
        dispatcher.handleQuillmarkURL(url.toString(QUrl::FullyEncoded));
        return;
    }
    if (otherOpener()) {
        otherOpener()(url);
        return;
    }
    QDesktopServices::openUrl(url);
}

} // namespace

QMXCustomLinkTextField::QMXCustomLinkTextField(QWidget* parent)
    : QFrame(parent)
{
    setFocusPolicy(Qt::StrongFocus);
    // QTextDocument has a margin by default, which would inset the text from the contents
    // rectangle and enlarge sizeHint.
    m_document.setDocumentMargin(0);
    rebuildDocument();
}

void QMXCustomLinkTextField::setOpeners(
    std::function<void(const QUrl&)> programURL, std::function<void(const QUrl&)> otherURL)
{
    // Replaces the openers for fields that exist already too. An empty function brings the default
    // back.
    programOpener() = std::move(programURL);
    otherOpener() = std::move(otherURL);
}

void QMXCustomLinkTextField::setAttributedStringValue(const platform::AttributedString& text)
{
    // Stored first, since rebuildDocument reads m_text. The links are not copied into the
    // document; linkAt looks them up in m_text.
    m_text = text;
    setAccessibleName(text.string());
    rebuildDocument();
    updateGeometry();
    update();
}

void QMXCustomLinkTextField::rebuildDocument()
{
    m_document.clear();
    m_document.setDefaultFont(font());
    QTextCursor cursor(&m_document);
    for (const platform::AttributedString::Run& run : m_text.runs()) {
        QTextCharFormat format;
        // The palette colour is only the fallback, and a run's own colour set further down
        // replaces it.
        format.setForeground(palette().color(QPalette::WindowText));
        if (const QVariant value = run.attributes.value(platform::AttributeName::font); value.canConvert<QFont>())
            format.setFont(value.value<QFont>());
        if (const QVariant value = run.attributes.value(platform::AttributeName::foregroundColor);
            value.canConvert<QColor>())
            format.setForeground(value.value<QColor>());
        // Runs go in one after another, so a position in the document is meant to equal the index
        // in m_text, which characterIndexAt relies on.
        cursor.insertText(m_text.string().mid(run.range.location, run.range.length), format);
    }
    // Before the first layout the width can be 0; -1 then turns wrapping off.
    m_document.setTextWidth(contentsRect().width() > 0 ? contentsRect().width() : -1);
}

qsizetype QMXCustomLinkTextField::characterIndexAt(const QPoint& point) const
{
    // The same shift as in paintEvent, reversed: with the contents at (2, 2), a click at (12, 7)
    // is (10, 5) in the text.
    const QPointF inText = point - contentsRect().topLeft();
    const int index = m_document.documentLayout()->hitTest(inText, Qt::ExactHit);
    // ExactHit gives -1 away from the text. An index equal to the length is the position after the
    // last character and has no attributes.
    return index >= 0 && index < m_text.length() ? index : -1;
}

QUrl QMXCustomLinkTextField::linkAt(const QPoint& point) const
{
    const qsizetype index = characterIndexAt(point);
    if (index < 0)
        return {};
    const QVariant value = m_text.attribute(QMXLinkAttributeName, index);
    // Only a URL is a link; a text in the attribute is not.
    return value.typeId() == QMetaType::QUrl ? value.toUrl() : QUrl();
}

QSize QMXCustomLinkTextField::sizeHint() const
{
    // The text on one line, as wide as it wants.
    std::unique_ptr<QTextDocument> natural(m_document.clone());
    // Set on the clone, so measuring does not undo the wrapping that painting and hit testing use.
    natural->setTextWidth(-1);
    const QSizeF size = natural->size();
    const QMargins margins = contentsMargins();
    // Rounded up, because a width of 80.2 cut to 80 would wrap the line. An empty text still gets
    // the height of one line.
    return QSize(int(std::ceil(size.width())) + margins.left() + margins.right(),
        std::max(int(std::ceil(size.height())), fontMetrics().height()) + margins.top() + margins.bottom());
}

QSize QMXCustomLinkTextField::minimumSizeHint() const
{
    // A width of 0 lets a layout make the field narrower than its text, which then wraps.
    return QSize(0, fontMetrics().height());
}

void QMXCustomLinkTextField::paintEvent(QPaintEvent* event)
{
    QFrame::paintEvent(event);
    QPainter painter(this);
    painter.translate(contentsRect().topLeft());
    m_document.drawContents(&painter);
}

void QMXCustomLinkTextField::mousePressEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton) {
        // The link opens on the press, not the release, and only for the left button.
        if (const QUrl url = linkAt(event->position().toPoint()); url.isValid() && !url.isEmpty())
            openLink(url);
    }
    QFrame::mousePressEvent(event);
}

void QMXCustomLinkTextField::resizeEvent(QResizeEvent* event)
{
    QFrame::resizeEvent(event);
    m_document.setTextWidth(contentsRect().width());
}

void QMXCustomLinkTextField::changeEvent(QEvent* event)
{
    QFrame::changeEvent(event);
    // The document holds its own copies of the font and colour, so a change of either shows only
    // after a rebuild.
    if (event->type() == QEvent::FontChange || event->type() == QEvent::PaletteChange)
        rebuildDocument();
}
