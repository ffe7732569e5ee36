// The rich-text editor's text view: its editing and editor delegates, formatting actions, key
// commands and completion.
#include "QMXKit/EditorText/QMXEditorTextView.h"

#include "QMXKit/KeyCommands/QMXKeyCommandHandler.h"
#include "QMXKit/Preferences/QMXPrefs.h"

#include "core/entities/Editor/Editing/QMEditorEditingDelegateTextView.h"
#include "core/entities/Editor/Storage/QMRichTextStorage.h"
#include "core/entities/Editor/Embedded/QMEmbeddedContentTextAttachment.h"
#include "core/model/ManagedObjects/QMUndoRegistration.h"
#include "core/entities/RichEditing/QMRichEditorEditingDelegate.h"

#include "platform/foundation/Notifications/NotificationCenter.h"
#include "platform/text/LayoutManager.h"
#include "platform/text/TextContainer.h"
#include "platform/textview/TextViewDelegate.h"
#include "platform/ui/Dragging.h"
#include "platform/ui/ResponderChain.h"
#include "platform/ui/Window.h"

#include <QDragEnterEvent>
#include <QGuiApplication>
#include <QInputMethod>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>

#include <algorithm>
#include <cmath>

namespace {

bool isReadOnlyMove(const QString& selector)
{
    return selector == QLatin1String("moveLeft:") || selector == QLatin1String("moveRight:")
        || selector == QLatin1String("moveUp:") || selector == QLatin1String("moveDown:");
}

} // namespace

// ---- The view as the editing delegate sees it ----

class QMXEditorTextView::EditingTextView final : public QMEditorEditingTextView {
public:
    explicit EditingTextView(QMXEditorTextView& view)
        : m_view(view)
    {
    }

    QMTextStorage& textStorage() const override { return m_view.richTextStorage(); }
    QMUndoManager* undoManager() const override { return m_view.editorUndoManager(); }
    platform::TextAttributes typingAttributes() const override { return m_view.typingAttributes(); }
    void setTypingAttributes(const platform::TextAttributes& attributes) override
    {
        m_view.setTypingAttributes(attributes);
    }
    platform::TextRange selectedRange() const override { return m_view.selectedRange(); }
    void setSelectedRange(platform::TextRange range) override { m_view.setSelectedRange(range); }
    bool offersScrollRangeToCentrallyVisible() const override { return true; }
    void scrollRangeToCentrallyVisible(platform::TextRange range) override
    {
        m_view.scrollRangeToCentrallyVisible(range);
    }

private:
    QMXEditorTextView& m_view;
};

// ---- The platform delegate: every question goes to the editing delegate ----

class QMXEditorTextView::EditingBridge final : public platform::TextViewDelegate {
public:
    explicit EditingBridge(QMXEditorTextView& view)
        : m_view(view)
    {
    }

    bool textViewShouldChangeTextInRange(
        platform::TextView&, platform::TextRange range, const std::optional<QString>& replacement) override
    {
        QMRichEditorEditingDelegate* delegate = m_view.richEditingDelegate();
        return !delegate || delegate->textViewShouldChangeTextInRange(m_view.editingTextView(), range, replacement);
    }
    // The editing delegate hears of changes only while the view is in a window.
    void textDidChange(platform::TextView&) override
    {
        if (QMRichEditorEditingDelegate* delegate = m_view.richEditingDelegate(); delegate && m_view.hostWindow())
            delegate->textDidChange(m_view.editingTextView());
    }
    void textViewDidChangeSelection(platform::TextView&, platform::TextRange) override
    {
        if (QMRichEditorEditingDelegate* delegate = m_view.richEditingDelegate(); delegate && m_view.hostWindow())
            delegate->textViewDidChangeSelection(m_view.editingTextView());
    }
    bool textViewClickedOnLink(platform::TextView&, const QVariant& link, qsizetype characterIndex) override
    {
        QMXEditorTextViewDelegate* delegate = m_view.editorDelegate();
        return delegate && delegate->editorTextViewClickedOnLink(m_view, link, characterIndex);
    }

private:
    QMXEditorTextView& m_view;
};

// ---- Construction ----

QMXEditorTextView::QMXEditorTextView(std::shared_ptr<platform::TextContainer> container, QWidget* parent)
    : platform::TextView(std::move(container), parent)
    , m_editingTextView(std::make_unique<EditingTextView>(*this))
    , m_bridge(std::make_unique<EditingBridge>(*this))
{
    setDelegate(m_bridge.get());
    setInsertionPointColor(insertionColor());
    m_documentSurface = new QWidget(viewport());
    m_documentSurface->setObjectName(QStringLiteral("qm_documentSurface"));
    m_documentSurface->show();
    updateDocumentSurface();
    // Only plain text is dropped on the text itself; the editor view takes
    // the media.
    setAcceptDrops(true);
    registerFormattingActions();
    registerClipboardActions();
    // Selectors the view has no action for: an unbound key goes to the
    // shared key handling, any other command along the responder chain.
    setCommandHandler([this](const QString& selector, const QVariant& argument) {
        Q_UNUSED(argument);
        if (selector == QLatin1String("noop:")) {
            const QKeyEvent* event = currentKeyEvent();
            return event && QMXKeyCommandHandler::sharedHandler().handleKeyDownEvent(*event, this);
        }
        QObject* next = platform::ResponderChain::nextResponder(this);
        return next && platform::ResponderChain::tryToPerform(next, selector, platform::ActionSender(this));
    });
}

QMXEditorTextView::~QMXEditorTextView()
{
    stopObserving();
    setDelegate(nullptr);
}

void QMXEditorTextView::registerFormattingActions()
{
    using Command = void (QMXEditorTextViewDelegate::*)();
    const std::pair<const char*, Command> forwarded[] = {
        { "doHeader1:", &QMXEditorTextViewDelegate::doHeader1 },
        { "doHeader2:", &QMXEditorTextViewDelegate::doHeader2 },
        { "doHeader3:", &QMXEditorTextViewDelegate::doHeader3 },
        { "doBold:", &QMXEditorTextViewDelegate::doBold },
        { "doItalic:", &QMXEditorTextViewDelegate::doItalic },
        { "doCodeSpan:", &QMXEditorTextViewDelegate::doCodeSpan },
        { "doList:", &QMXEditorTextViewDelegate::doList },
        { "doNumberedList:", &QMXEditorTextViewDelegate::doNumberedList },
        { "doCheckList:", &QMXEditorTextViewDelegate::doTask },
        { "doTask:", &QMXEditorTextViewDelegate::doTask },
        { "doQuoteBlock:", &QMXEditorTextViewDelegate::doQuote },
        { "doCodeBlock:", &QMXEditorTextViewDelegate::doCodeBlock },
        { "doIndent:", &QMXEditorTextViewDelegate::doIndent },
        { "doOutdent:", &QMXEditorTextViewDelegate::doOutdent },
        { "removeFormatting:", &QMXEditorTextViewDelegate::removeFormatting },
    };
    // A text that takes no typing takes no formatting either.
    for (const auto& [selector, command] : forwarded) {
        setAction(QString::fromLatin1(selector), [this, command = command](const QVariant&) {
            QMXEditorTextViewDelegate* delegate = editorDelegate();
            if (delegate && isEditable())
                (delegate->*command)();
        });
    }
    setAction(QStringLiteral("insertBacktab:"), [this](const QVariant&) {
        QMXEditorTextViewDelegate* delegate = editorDelegate();
        if (delegate && isEditable())
            delegate->doOutdent();
    });
}

// ---- Delegates ----

QMXEditorTextViewDelegate* QMXEditorTextView::editorDelegate() const
{
    return m_editorDelegateObject ? m_editorDelegate : nullptr;
}

void QMXEditorTextView::setEditorDelegate(QMXEditorTextViewDelegate* delegate)
{
    m_editorDelegate = delegate;
    m_editorDelegateObject = dynamic_cast<QObject*>(delegate);
}

void QMXEditorTextView::setRichEditingDelegate(QMRichEditorEditingDelegate* delegate)
{
    m_richEditingDelegate = delegate;
}

void QMXEditorTextView::setEditorUndoManager(QMUndoManager* undoManager)
{
    m_editorUndoManager = undoManager;
    setUndoManager(undoManager);
}

QMEditorEditingTextView& QMXEditorTextView::editingTextView() const
{
    return *m_editingTextView;
}

// ---- Derived ----

QMRichTextStorage& QMXEditorTextView::richTextStorage() const
{
    auto* storage = dynamic_cast<QMRichTextStorage*>(textStorage());
    if (!storage)
        qFatal("QMXEditorTextView: its text storage must be a QMRichTextStorage");
    return *storage;
}

platform::TextRange QMXEditorTextView::contentRange()
{
    platform::LayoutManager* manager = layoutManager();
    if (!manager || !textContainer())
        return {};
    platform::TextRange range
        = manager->characterRangeForGlyphRange(manager->glyphRangeForTextContainer(*textContainer()));
    const platform::TextStorage* storage = textStorage();
    if (storage && range.length > 0 && range.end() <= storage->length()
        && storage->string().at(range.end() - 1) == QChar(0x000C))
        range.length -= 1;
    return range;
}

qsizetype QMXEditorTextView::textContainerIndex() const
{
    platform::LayoutManager* manager = layoutManager();
    if (!manager)
        return -1;
    const auto& containers = manager->textContainers();
    for (size_t i = 0; i < containers.size(); ++i) {
        if (containers[i].get() == textContainer())
            return qsizetype(i);
    }
    return -1;
}

bool QMXEditorTextView::containsSelectedRange()
{
    const platform::TextRange content = contentRange();
    const platform::TextRange selection = selectedRange();
    if (selection.isEmpty())
        return selection.location >= content.location && selection.location <= content.end();
    return selection.intersection(content).length > 0;
}

bool QMXEditorTextView::firstResponderIsAttachedToSelf() const
{
    auto* first = qobject_cast<platform::TextView*>(window() ? window()->focusWidget() : nullptr);
    return first && first->layoutManager() == layoutManager();
}

platform::WritingDirection QMXEditorTextView::currentKeyboardWritingDirection()
{
    const QInputMethod* method = QGuiApplication::inputMethod();
    if (method && method->inputDirection() == Qt::RightToLeft)
        return platform::WritingDirection::RightToLeft;
    return platform::WritingDirection::Natural;
}

QColor QMXEditorTextView::insertionColor()
{
    static const QColor color(0x33, 0x9B, 0xCB);
    return color;
}

platform::Window* QMXEditorTextView::hostWindow() const
{
    return qobject_cast<platform::Window*>(window());
}

// ---- Scrolling ----

void QMXEditorTextView::scrollRangeToCentrallyVisible(platform::TextRange range)
{
    if (QMXEditorTextViewDelegate* delegate = editorDelegate())
        delegate->editorTextViewScrollRangeToCentrallyVisible(*this, range);
}

void QMXEditorTextView::scrollRangeToVisible(platform::TextRange range)
{
    QMXEditorTextViewDelegate* delegate = editorDelegate();
    if (!delegate || !delegate->editorTextViewScrollRangeToCentrallyVisible(*this, range))
        platform::TextView::scrollRangeToVisible(range);
}

bool QMXEditorTextView::scrollRectToVisible(QRectF rect)
{
    if (m_ignoreScrollRequests)
        return false;
    return platform::TextView::scrollRectToVisible(rect);
}

void QMXEditorTextView::resizeEvent(QResizeEvent* event)
{
    // A resize never scrolls the editor.
    m_ignoreScrollRequests = true;
    platform::TextView::resizeEvent(event);
    m_ignoreScrollRequests = false;
    updateDocumentSurface();
}

void QMXEditorTextView::scrollContentsBy(int dx, int dy)
{
    platform::TextView::scrollContentsBy(dx, dy);
    updateDocumentSurface();
}

void QMXEditorTextView::paintEvent(QPaintEvent* event)
{
    platform::TextView::paintEvent(event);
    updateDocumentSurface();
}

void QMXEditorTextView::updateDocumentSurface()
{
    if (!m_documentSurface)
        return;
    const QPoint origin = viewportPointFromDocument(QPointF(0, 0)).toPoint();
    const int height = std::clamp(int(std::ceil(documentSize().height())) + 1, viewport()->height(), QWIDGETSIZE_MAX);
    const QRect geometry(origin, QSize(std::max(1, viewport()->width()), height));
    if (m_documentSurface->geometry() != geometry)
        m_documentSurface->setGeometry(geometry);
}

// ---- Spelling switches kept in the preferences ----

void QMXEditorTextView::setContinuousSpellCheckingEnabled(bool enabled)
{
    platform::TextView::setContinuousSpellCheckingEnabled(enabled);
    QMXPrefs::sharedPrefs().setEditorSpellCheckEnabled(enabled);
}

void QMXEditorTextView::setGrammarCheckingEnabled(bool enabled)
{
    platform::TextView::setGrammarCheckingEnabled(enabled);
    QMXPrefs::sharedPrefs().setEditorGrammarCheckEnabled(enabled);
}

void QMXEditorTextView::setAutomaticSpellingCorrectionEnabled(bool enabled)
{
    platform::TextView::setAutomaticSpellingCorrectionEnabled(enabled);
    QMXPrefs::sharedPrefs().setEditorAutoCorrectSpellingEnabled(enabled);
}

void QMXEditorTextView::applySpellingPreferences()
{
    QMXPrefs& prefs = QMXPrefs::sharedPrefs();
    platform::TextView::setContinuousSpellCheckingEnabled(prefs.editorSpellCheckEnabled());
    platform::TextView::setGrammarCheckingEnabled(prefs.editorGrammarCheckEnabled());
    platform::TextView::setAutomaticSpellingCorrectionEnabled(prefs.editorAutoCorrectSpellingEnabled());
}

// ---- Window life ----

void QMXEditorTextView::showEvent(QShowEvent* event)
{
    platform::TextView::showEvent(event);
    startObservingIfInWindow();
}

void QMXEditorTextView::startObservingIfInWindow()
{
    platform::Window* window = hostWindow();
    if (window == m_observedWindow.data() && (window || m_observedWindow.isNull()))
        return;
    stopObserving();
    if (!window)
        return;
    m_observedWindow = window;
    setDrawsBackground(false);
    QMXPrefs& prefs = QMXPrefs::sharedPrefs();
    setContinuousSpellCheckingEnabled(prefs.editorSpellCheckEnabled());
    setGrammarCheckingEnabled(prefs.editorGrammarCheckEnabled());
    setAutomaticSpellingCorrectionEnabled(prefs.editorAutoCorrectSpellingEnabled());

    QPointer<QMXEditorTextView> self(this);
    m_notificationTokens.push_back(platform::NotificationCenter::defaultCenter().addObserver(
        QMXSpellingAndGrammarSettingsDidChangeNotification, nullptr, {}, [self](const platform::Notification&) {
            if (self)
                self->applySpellingPreferences();
        }));
    if (QInputMethod* method = QGuiApplication::inputMethod()) {
        m_windowConnections.push_back(connect(method, &QInputMethod::inputDirectionChanged, this,
            [this] { setBaseWritingDirection(currentKeyboardWritingDirection()); }));
    }
    // A font-size change lays the text out again without counting as an edit.
    m_fontSizeObserver
        = prefs.addObserverForProperty(QStringLiteral("fontSize"), [self](QMPrefsAbstract*, const QString&) {
              if (!self)
                  return;
              self->setIgnoreTextChanges(true);
              self->didChangeText();
              self->setIgnoreTextChanges(false);
          });
    m_windowConnections.push_back(connect(window, &QObject::destroyed, this, [this] { stopObserving(); }));
    setAutomaticDashSubstitutionEnabled(false);
    setBaseWritingDirection(currentKeyboardWritingDirection());
}

void QMXEditorTextView::stopObserving()
{
    for (const QMetaObject::Connection& connection : m_windowConnections)
        disconnect(connection);
    m_windowConnections.clear();
    m_notificationTokens.clear();
    m_fontSizeObserver.reset();
    m_observedWindow.clear();
}

// ---- Editing ----

void QMXEditorTextView::insertText(const QString& text, platform::TextRange replacementRange)
{
    // The attributes for where the text goes: the replacement range, else
    // the marked text or the selection the view replaces. (The storage takes
    // a location it is not given as the text's end, whose attributes would
    // drop the line style of a line typed in the middle of the text.)
    qsizetype location = replacementRange.location;
    if (replacementRange.isNotFound())
        location = hasMarkedText() ? markedRange().location : selectedRange().location;
    setTypingAttributes(richTextStorage().suggestedTypingAttributesForInsertionLocation(location));
    platform::TextView::insertText(text, replacementRange);
}

void QMXEditorTextView::replaceCharactersForUserEdit(
    platform::TextStorage& storage, platform::TextRange range, const platform::AttributedString& text)
{
    if (auto* rich = dynamic_cast<QMRichTextStorage*>(&storage))
        rich->replaceCharacters(range, text);
    else
        platform::TextView::replaceCharactersForUserEdit(storage, range, text);
}

void QMXEditorTextView::deleteBackward()
{
    const platform::TextRange selection = selectedRange();
    if (selection.isEmpty() && selection.location == 0 && m_richEditingDelegate) {
        if (!m_richEditingDelegate->shouldDeleteBackwardsForRange(platform::TextRange(0, 0)))
            return;
    }
    platform::TextView::deleteBackward();
}

void QMXEditorTextView::doCommandBySelector(const QString& selector, const QVariant& argument)
{
    if (!isEditable() && isReadOnlyMove(selector) && handleReadOnlyMove(selector, argument))
        return;
    if (const QKeyEvent* event = currentKeyEvent(); event && !respondsToSelector(selector)) {
        if (QMXKeyCommandHandler::sharedHandler().handleKeyDownEvent(*event, this))
            return;
    }
    platform::TextView::doCommandBySelector(selector, argument);
}

bool QMXEditorTextView::passToNextResponder(const QString& selector, const QVariant& argument)
{
    Q_UNUSED(argument);
    QObject* next = platform::ResponderChain::nextResponder(this);
    if (next)
        platform::ResponderChain::tryToPerform(next, selector, platform::ActionSender(this));
    return true;
}

bool QMXEditorTextView::handleReadOnlyMove(const QString& selector, const QVariant& argument)
{
    if (selector == QLatin1String("moveLeft:") || selector == QLatin1String("moveRight:"))
        return passToNextResponder(selector, argument);
    // A read-only text scrolls by a line per arrow press until it reaches
    // its end; from there the arrow belongs to the responders behind it.
    const int line = verticalScrollBar()->singleStep();
    if (selector == QLatin1String("moveDown:")) {
        const auto visibleBottom = [this] { return std::floor(visibleRect().y() + visibleRect().height()); };
        const double contentHeight = std::floor(documentSize().height());
        const double before = visibleBottom();
        if (before < contentHeight) {
            scrollToPoint(contentOffset() + QPointF(0, line));
            if (visibleBottom() > before)
                return true;
        }
        return passToNextResponder(selector, argument);
    }
    const auto visibleTop = [this] { return std::floor(visibleRect().y()); };
    const double before = visibleTop();
    if (before + contentInsets().top() > 0) {
        scrollToPoint(contentOffset() - QPointF(0, line));
        if (visibleTop() < before)
            return true;
    }
    return passToNextResponder(selector, argument);
}

void QMXEditorTextView::didChangeText()
{
    updateGeometry();
    if (m_ignoreTextChanges)
        return;
    platform::TextView::didChangeText();
}

void QMXEditorTextView::setNeedsDisplayInRect(QRectF rect)
{
    platform::TextView::setNeedsDisplayInRect(rect);
    // Near the top, everything above the rect is redrawn too.
    if (rect.top() <= textContainerInset().height() + 10)
        platform::TextView::setNeedsDisplayInRect(rect.united(QRectF(0, 0, width(), 1)));
}

void QMXEditorTextView::drawAttachment(
    QPainter& painter, qsizetype characterIndex, const QVariant& attachment, QRectF rect)
{
    if (attachment.metaType() == QMetaType::fromType<platform::TextAttributeObjectRef>()
        && std::dynamic_pointer_cast<const QMEmbeddedContentTextAttachment>(
            attachment.value<platform::TextAttributeObjectRef>()))
        return;
    platform::TextView::drawAttachment(painter, characterIndex, attachment, rect);
}

void QMXEditorTextView::drawInsertionPoint(QPainter& painter, QRectF rect, QColor color, bool turnedOn)
{
    Q_UNUSED(color);
    // The off phase of the blink is the redraw that hides the caret.
    platform::TextView::drawInsertionPoint(painter, rect, insertionColor(), turnedOn);
}

// ---- Mouse and drags ----

QWidget* QMXEditorTextView::hitTest(QPoint pointInParent) const
{
    if (!isVisible() || !geometry().contains(pointInParent))
        return nullptr;
    if (QWidget* child = childAt(mapFromParent(pointInParent)))
        return child;
    return const_cast<QMXEditorTextView*>(this);
}

void QMXEditorTextView::mousePressEvent(QMouseEvent* event)
{
    if (!isEditable()) {
        if (QMXEditorTextViewDelegate* delegate = editorDelegate())
            delegate->editorTextViewHasMouseDownEvent(*this, *event);
    }
    platform::TextView::mousePressEvent(event);
}

void QMXEditorTextView::dragEnterEvent(QDragEnterEvent* event)
{
    m_dragContents = platform::Pasteboard::forDrag(event->mimeData());
    if (QMXEditorTextViewDelegate* delegate = editorDelegate()) {
        platform::DraggingInfo info(event, this, &*m_dragContents);
        if (delegate->handleDraggingEntered(info)) {
            event->setDropAction(Qt::CopyAction);
            event->accept();
            return;
        }
    }
    platform::TextView::dragEnterEvent(event);
}

void QMXEditorTextView::dragMoveEvent(QDragMoveEvent* event)
{
    if (QMXEditorTextViewDelegate* delegate = editorDelegate()) {
        platform::DraggingInfo info(event, this, m_dragContents ? &*m_dragContents : nullptr);
        if (delegate->handleDraggingUpdated(info)) {
            event->setDropAction(Qt::CopyAction);
            event->accept();
            return;
        }
    }
    platform::TextView::dragMoveEvent(event);
}

void QMXEditorTextView::dragLeaveEvent(QDragLeaveEvent* event)
{
    QMXEditorTextViewDelegate* delegate = editorDelegate();
    if (!delegate || !delegate->handleDraggingExited())
        platform::TextView::dragLeaveEvent(event);
    m_dragContents.reset();
}

void QMXEditorTextView::dropEvent(QDropEvent* event)
{
    QMXEditorTextViewDelegate* delegate = editorDelegate();
    bool handled = false;
    if (delegate) {
        platform::DraggingInfo info(event, this, m_dragContents ? &*m_dragContents : nullptr);
        if (delegate->handlePrepareForDragOperation(info) && delegate->handlePerformDragOperation(info)) {
            event->setDropAction(Qt::CopyAction);
            event->accept();
            handled = true;
        }
    }
    if (!handled)
        platform::TextView::dropEvent(event);
    if (delegate)
        delegate->handleDraggingEnded();
    m_dragContents.reset();
}

// ---- Responder ----

bool QMXEditorTextView::respondsToAction(const QString& action) const
{
    return respondsToSelector(action) || platform::Responder::respondsToAction(action);
}

bool QMXEditorTextView::performAction(const QString& action, const platform::ActionSender& sender)
{
    Q_UNUSED(sender);
    if (respondsToSelector(action))
        return performSelector(action);
    return platform::Responder::performAction(action, sender);
}

bool QMXEditorTextView::validateAction(const QString& action, QAction* item) const
{
    Q_UNUSED(item);
    return const_cast<QMXEditorTextView*>(this)->validateUserInterfaceItem(action);
}

// ---- Link sheet ----

void QMXEditorTextView::handleLinkText(const QString& linkText)
{
    if (QMXEditorTextViewDelegate* delegate = editorDelegate())
        delegate->insertLinkInRange(linkText, selectedRange());
}

void QMXEditorTextView::removeLink()
{
    if (QMXEditorTextViewDelegate* delegate = editorDelegate())
        delegate->removeLinkFromRange(selectedRange());
}
