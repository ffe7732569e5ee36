#pragma once
// The text view of the rich-text entry editor, over the editor's rich text
// storage (platform::TextView with the editor's own rules):
//  - its editing delegate is the core's rich editing delegate, which decides
//    every change; its editor delegate (the editor view) gets pastes, drags,
//    clicks on a read-only text, formatting commands and link requests;
//  - the spelling, grammar and correction switches are kept in the kit
//    preferences, so every editor starts with the user's last choice;
//  - a caret colour of its own and a writing direction that follows the
//    keyboard's input direction;
//  - typed text takes the storage's typing attributes for its place; a
//    Backspace at the very start asks the editing delegate;
//  - keys the view has no command for go to the shared key-command handler;
//  - scrolling a range into view is the editor view's centred scrolling,
//    and resizing never scrolls;
//  - a read-only text lets the arrow keys go to the responders behind it
//    at its ends.
//
// "In a window" below means: the view's top-level ancestor is one of the
// system's windows (platform::Window). The editing delegate hears of text
// and selection changes only then, and the preference observations start
// when the view is first shown in a window.
//
// Main thread only.

#include "qmxkit_export.h"
#include "QMXKit/EditorText/QMXAddEditLinkDelegate.h"
#include "QMXKit/EditorText/QMXEditorTextViewDelegate.h"

#include "platform/foundation/Notifications/ObserverToken.h"
#include "platform/textview/TextView.h"
#include "platform/ui/Pasteboard.h"
#include "platform/ui/Responder.h"

#include <QPointer>
#include <QUrl>

#include <memory>
#include <optional>
#include <vector>

class QMRichEditorEditingDelegate;
class QMXPasteboardResult;
class QMRichTextStorage;
class QMEditorEditingTextView;
class QMUndoManager;
class QM_PFBlockObserver;

namespace platform {
class Window;
}

// Posted by whoever changes the spelling switches in the preferences;
// every editor in a window applies them again.
inline const QString QMXSpellingAndGrammarSettingsDidChangeNotification
    = QStringLiteral("SpellingAndGrammarSettingsDidChangeNotification");

class QMXKIT_EXPORT QMXEditorTextView : public platform::TextView,
                                        public platform::Responder,
                                        public QMXAddEditLinkDelegate {
    Q_OBJECT
public:
    // A view of `container`, which a QMRichLayoutManager over a
    // QMRichTextStorage lays out.
    explicit QMXEditorTextView(std::shared_ptr<platform::TextContainer> container, QWidget* parent = nullptr);
    ~QMXEditorTextView() override;

    // ---- Delegates ----
    // Held weakly (as long as the delegate, a QObject, lives).
    QMXEditorTextViewDelegate* editorDelegate() const;
    void setEditorDelegate(QMXEditorTextViewDelegate* delegate);
    // The editing delegate that decides every change (not owned).
    QMRichEditorEditingDelegate* richEditingDelegate() const { return m_richEditingDelegate; }
    void setRichEditingDelegate(QMRichEditorEditingDelegate* delegate);
    // The editor's undo manager, also the view's own (not owned).
    QMUndoManager* editorUndoManager() const { return m_editorUndoManager; }
    void setEditorUndoManager(QMUndoManager* undoManager);
    // The view as the editing delegate sees it.
    QMEditorEditingTextView& editingTextView() const;

    // ---- Switches ----
    // While true, requests to scroll a rect into view are refused.
    bool ignoreScrollRequests() const { return m_ignoreScrollRequests; }
    void setIgnoreScrollRequests(bool ignore) { m_ignoreScrollRequests = ignore; }
    // While true, a change of the text is not reported (no did-change).
    bool ignoreTextChanges() const { return m_ignoreTextChanges; }
    void setIgnoreTextChanges(bool ignore) { m_ignoreTextChanges = ignore; }
    // Kept for the editor view's layout; the view itself does not use it.
    double preferredMaxLayoutWidth() const { return m_preferredMaxLayoutWidth; }
    void setPreferredMaxLayoutWidth(double width) { m_preferredMaxLayoutWidth = width; }

    // ---- Derived ----
    // The storage; any other kind than a rich storage stops the process.
    QMRichTextStorage& richTextStorage() const;
    // The characters laid out in this view's container, less a final form feed.
    platform::TextRange contentRange();
    // The index of this view's container in its layout manager; -1 when none.
    qsizetype textContainerIndex() const;
    // Whether the selection belongs to this view's content range.
    bool containsSelectedRange();
    // Whether the window's first responder is a text view of the same layout manager.
    bool firstResponderIsAttachedToSelf() const;
    // Right to left when the keyboard's input direction is, else natural.
    static platform::WritingDirection currentKeyboardWritingDirection();
    // The caret colour, 0x339BCB.
    static QColor insertionColor();
    // The system window the view is in (see above); null when none.
    platform::Window* hostWindow() const;

    // ---- Views over the text ----
    // The widget the editor's media views and line controls live in: it
    // spans the document and scrolls with it, so a child's geometry is its
    // frame in document coordinates (the layout manager's text-view
    // coordinates). Transparent, and the events its children leave go on
    // to the text.
    QWidget* documentSurface() const { return m_documentSurface; }
    // Brings the surface's place and size up to date.
    void updateDocumentSurface();

    // ---- Scrolling ----
    // The editor delegate's centred scrolling (animated); nothing without one.
    void scrollRangeToCentrallyVisible(platform::TextRange range);
    void scrollRangeToVisible(platform::TextRange range) override;
    bool scrollRectToVisible(QRectF rect) override;

    // ---- Platform overrides ----
    void setContinuousSpellCheckingEnabled(bool enabled) override;
    void setGrammarCheckingEnabled(bool enabled) override;
    void setAutomaticSpellingCorrectionEnabled(bool enabled) override;
    void insertText(
        const QString& text, platform::TextRange replacementRange = platform::TextRange::notFound()) override;
    // The input system's inline completion inside marked text shows as
    // provisional text (QMXEditorTextViewMarkedText.cpp).
    void setMarkedText(const platform::AttributedString& text, platform::TextRange selectedRange,
        platform::TextRange replacementRange) override;
    void deleteBackward() override;

    // ---- Completion (QMXEditorTextViewCompletion.cpp) ----
    // The run of characters around `location` between white space or line
    // breaks (or the ends of the text); empty on white space after white space.
    static platform::TextRange currentWordRangeForCursorLocation(const QString& text, qsizetype location);
    // A word that begins with "#" or "/" and ends at the caret; such a word
    // the caret sits inside of gives the not-found range. Otherwise the
    // platform's range.
    platform::TextRange rangeForUserCompletion() const override;
    // "/": the slash commands that begin with the typed text; "#" with typed
    // text: the editor delegate's valid tags. Nothing preselected, the typed
    // text itself never offered, each item with its trigger in front.
    QStringList completionsForPartialWordRange(platform::TextRange range, int& indexOfSelectedItem) override;
    // Only the final choice changes the text, in one edit; an accepted
    // slash command is then styled at the caret.
    void insertCompletion(
        const QString& word, platform::TextRange range, platform::TextMovement movement, bool isFinal) override;
    // Typed and pasted text goes through the rich storage's own replace,
    // which carries the line's style and the inline styles over to it.
    void replaceCharactersForUserEdit(
        platform::TextStorage& storage, platform::TextRange range, const platform::AttributedString& text) override;
    void doCommandBySelector(const QString& selector, const QVariant& argument = {}) override;
    void didChangeText() override;
    void setNeedsDisplayInRect(QRectF rect) override;
    void drawInsertionPoint(QPainter& painter, QRectF rect, QColor color, bool turnedOn) override;
    // Embedded content draws nothing of its own: its view lies over it.
    void drawAttachment(QPainter& painter, qsizetype characterIndex, const QVariant& attachment, QRectF rect) override;
    // A reader hears a list line's marker before it and meets a header line
    // as a heading of its level (QMXEditorTextViewReading.cpp).
    platform::ParagraphReading readingOfParagraph(qsizetype paragraphStart) const override;

    // ---- Responder: the view's own commands reach menus and the chain ----
    bool respondsToAction(const QString& action) const override;
    bool performAction(const QString& action, const platform::ActionSender& sender) override;
    bool validateAction(const QString& action, QAction* item) const override;
    using platform::TextView::doCommandBySelector;

    // ---- Link sheet ----
    void handleLinkText(const QString& linkText) override;
    void removeLink() override;

    // ---- Menu, clipboard and links (QMXEditorTextViewClipboard.cpp) ----
    // The platform's menu with its Font submenu made the editor's Format
    // submenu, followed by a Link submenu (Add or Edit Link, Remove Link).
    QMenu* menuForEvent(QPoint point) override;
    // A read-only text offers only copying, selecting, speech and find;
    // an editable one adds links to a non-empty selection, removes the
    // selection's link and pastes retrievable images as well as text.
    bool validateUserInterfaceItem(const QString& selector, const QVariant& argument = {}) override;
    // The clipboard then holds one item: the exporter's forms of the selection.
    void copy() override;
    void cut() override;
    // The editor delegate first; else the retrieved text, archived rich
    // text (decoded only by the core's bounded reader) or RTFD text, and
    // when none of these came, the text of RTF the clipboard holds (other
    // programs copy rich text as RTF alone).
    void paste() override;
    void copyAsMarkdown();
    void pasteResults(const QList<QMXPasteboardResult>& results, platform::TextRange range,
        const std::optional<QByteArray>& rtf = std::nullopt);
    // The link of the selection when one link spans exactly all of it.
    std::optional<QUrl> linkOfSelection() const;
    platform::PasteboardItem pasteboardItemForSelected() const;
    void addLink();
    void editLink();
    // Edits the selection's link, or adds one.
    void handleAddEditLink();

    // Applies the three spelling switches stored in the preferences through
    // the platform's setters (nothing is written back).
    void applySpellingPreferences();

    // The view under `pointInParent` (in the parent's coordinates): the
    // deepest child there, else the text view itself for any point inside it,
    // so a point on the bare text is never taken for the view behind it;
    // none outside.
    QWidget* hitTest(QPoint pointInParent) const;

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void scrollContentsBy(int dx, int dy) override;
    void paintEvent(QPaintEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragMoveEvent(QDragMoveEvent* event) override;
    void dragLeaveEvent(QDragLeaveEvent* event) override;
    void dropEvent(QDropEvent* event) override;

private:
    class EditingTextView;
    class EditingBridge;

    void registerFormattingActions();
    void registerClipboardActions();
    void startObservingIfInWindow();
    void stopObserving();
    // The read-only keyboard navigation; true when handled here.
    bool handleReadOnlyMove(const QString& selector, const QVariant& argument);
    bool passToNextResponder(const QString& selector, const QVariant& argument);

    QPointer<QObject> m_editorDelegateObject;
    QMXEditorTextViewDelegate* m_editorDelegate = nullptr;
    QMRichEditorEditingDelegate* m_richEditingDelegate = nullptr;
    QMUndoManager* m_editorUndoManager = nullptr;
    std::unique_ptr<EditingTextView> m_editingTextView;
    std::unique_ptr<EditingBridge> m_bridge;
    bool m_ignoreScrollRequests = false;
    bool m_ignoreTextChanges = false;
    double m_preferredMaxLayoutWidth = 0;
    // The observations that last while the view is in a window.
    QPointer<platform::Window> m_observedWindow;
    std::shared_ptr<QM_PFBlockObserver> m_fontSizeObserver;
    std::vector<QMetaObject::Connection> m_windowConnections;
    std::vector<platform::ObserverToken> m_notificationTokens;
    QWidget* m_documentSurface = nullptr;
    // What the drag in progress offers, read when it entered.
    std::optional<platform::Pasteboard> m_dragContents;
};
