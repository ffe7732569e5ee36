#pragma once
// A view that shows and edits the text of a TextStorage through its
// LayoutManager (platform/text): caret and selection, typing with typing
// attributes, commands named by selector ("insertNewline:", "moveUp:")
// reached through the key bindings, undo grouped by typing runs, input
// method preedit as marked text, a find bar, spelling underlines, text
// attachments drawn as their boxes and live child widgets kept over
// characters of the text.
//
// Coordinates. Document coordinates have their origin at the top left of
// the whole scrolled text; the text container lies at textContainerOrigin()
// in them (the inset). Container coordinates are the layout manager's.
// Viewport coordinates are those of viewport(), scrolled by contentOffset().
// Every geometry call here takes and answers document coordinates unless
// its name says otherwise.
//
// Editing. Every change the view makes itself asks
// shouldChangeTextInRange() (the delegate, and the editable flag) first,
// replaces the characters in one edit of the storage, records its undo and
// ends with didChangeText() (the delegate, TextDidChangeNotification, the
// textChanged() signal). Consecutive typing and backward deletion at the
// caret are one undo step until the caret moves, another command runs, the
// storage is changed by someone else or undo runs. Changes others make to
// the storage move the selection, the marked text and the child widgets'
// characters along.
//
// Commands. A key runs the commands its binding in the one key-binding
// table names (platform/ui/KeyBindings.h), or types its text.
// doCommandBySelector() asks the delegate, then runs the
// view's own action for the selector (respondsToSelector), and hands any
// other selector (with "noop:" for unbound keys) to the command handler,
// which stands for the responders behind the view.
//
// Drawing. Only the lines inside the visible rect are laid out beyond what
// the document's height needs and drawn. Layout stays contiguous (the
// layout manager's rule), so the document height lays out everything once
// after loading and then only what edits touch.
//
// Thread: the main thread.

#include "platform_textview_export.h"
#include "platform/text/AttributedString.h"
#include "platform/text/TextContainerView.h"
#include "platform/text/TextRange.h"
#include "platform/text/TextValues.h"
#include "platform/textview/TextViewReading.h"

#include <QAbstractScrollArea>
#include <QColor>
#include <QMarginsF>
#include <QPointer>
#include <QStringList>
#include <QTimer>

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <vector>

class QKeyEvent;
class QMenu;
class QMimeData;

namespace platform {

class FindBar;
class LayoutManager;
class SpellChecker;
class TextContainer;
class TextStorage;
class TextViewAccessibleEvents;
class TextViewCompletionPopup;
class TextViewDelegate;
class UndoManager;

inline const QString TextDidChangeNotification = QStringLiteral("QMTextDidChangeNotification");
inline const QString TextDidBeginEditingNotification = QStringLiteral("QMTextDidBeginEditingNotification");
inline const QString TextDidEndEditingNotification = QStringLiteral("QMTextDidEndEditingNotification");
inline const QString TextViewDidChangeSelectionNotification
    = QStringLiteral("QMTextViewDidChangeSelectionNotification");

// Which side of a line break a caret at the break belongs to: downstream
// draws it at the start of the next line, upstream at the end of this one.
enum class SelectionAffinity {
    Downstream,
    Upstream,
};

// How the user left a completion list (insertCompletion's movement).
enum class TextMovement {
    Other,
    Return,
    Tab,
    Backtab,
    Left,
    Right,
    Up,
    Down,
    Cancel,
};

// The argument of "performFindPanelAction:" (the key bindings use the
// numbers).
enum class FindPanelAction : int {
    ShowFindInterface = 1,
    Next = 2,
    Previous = 3,
    ReplaceAll = 4,
    Replace = 5,
    ReplaceAndFind = 6,
    SetFindString = 7,
    HideFindInterface = 8,
};

class PLATFORM_TEXTVIEW_EXPORT TextView : public QAbstractScrollArea, public TextContainerView {
    Q_OBJECT
public:
    // An action of the view: its selector's argument (invalid when none).
    using Action = std::function<void(const QVariant& argument)>;
    // The responders behind the view: true when one ran the command.
    using CommandHandler = std::function<bool(const QString& selector, const QVariant& argument)>;

    // A view with its own storage, layout manager and container.
    explicit TextView(QWidget* parent = nullptr);
    // A view of `container` (already given to a layout manager over a
    // storage, which the caller keeps alive as long as the view).
    explicit TextView(std::shared_ptr<TextContainer> container, QWidget* parent = nullptr);
    ~TextView() override;

    // ---- Text system ----
    TextContainer* textContainer() const { return m_container.get(); }
    std::shared_ptr<TextContainer> sharedTextContainer() const { return m_container; }
    // Shows `container` instead (its layout manager's storage).
    void replaceTextContainer(std::shared_ptr<TextContainer> container);
    LayoutManager* layoutManager() const;
    TextStorage* textStorage() const;
    QString string() const;
    // Replaces the whole text with `string` in the typing attributes; asks
    // no delegate, records no undo, puts the caret at the end.
    void setString(const QString& string);

    // ---- Delegate and the responders behind the view ----
    TextViewDelegate* delegate() const { return m_delegate; }
    // Not owned; null for none.
    void setDelegate(TextViewDelegate* delegate) { m_delegate = delegate; }
    void setCommandHandler(CommandHandler handler) { m_commandHandler = std::move(handler); }
    // Hands the command to the command handler; false without one or when
    // no responder ran it.
    bool sendToCommandHandler(const QString& selector, const QVariant& argument = {});

    // ---- Switches ----
    bool isEditable() const { return m_editable; }
    // Editable implies selectable.
    virtual void setEditable(bool editable);
    bool isSelectable() const { return m_selectable; }
    // Not selectable implies not editable.
    virtual void setSelectable(bool selectable);
    bool allowsUndo() const { return m_allowsUndo; }
    void setAllowsUndo(bool allows) { m_allowsUndo = allows; }
    bool drawsBackground() const { return m_drawsBackground; }
    void setDrawsBackground(bool draws);
    QColor backgroundColor() const { return m_backgroundColor; }
    void setBackgroundColor(const QColor& color);
    // Invalid: the palette's text colour.
    QColor insertionPointColor() const { return m_insertionPointColor; }
    void setInsertionPointColor(const QColor& color);
    WritingDirection baseWritingDirection() const { return m_baseWritingDirection; }
    // The direction of new paragraphs: the typing attributes' paragraph style.
    void setBaseWritingDirection(WritingDirection direction);

    // ---- Geometry ----
    // Space around the container: width left and right, height top and bottom.
    QSizeF textContainerInset() const { return m_textContainerInset; }
    void setTextContainerInset(QSizeF inset);
    QPointF textContainerOrigin() const { return QPointF(m_textContainerInset.width(), m_textContainerInset.height()); }
    QPointF convertPointToTextContainer(QPointF point) const { return point - textContainerOrigin(); }
    QPointF convertPointFromTextContainer(QPointF point) const { return point + textContainerOrigin(); }
    QRectF convertRectToTextContainer(QRectF rect) const { return rect.translated(-textContainerOrigin()); }
    QRectF convertRectFromTextContainer(QRectF rect) const { return rect.translated(textContainerOrigin()); }
    // Room the scrolling leaves above and below the document (left and
    // right are ignored): at rest at the top, the document's first line
    // stands `top` below the viewport's top edge, and the scroll position's
    // y runs from -top to the document's end plus `bottom`.
    QMarginsF contentInsets() const { return m_contentInsets; }
    void setContentInsets(const QMarginsF& insets);
    QPointF documentPointFromViewport(QPointF point) const { return point + contentOffset(); }
    QPointF viewportPointFromDocument(QPointF point) const { return point - contentOffset(); }
    // The scroll position: the document point at the viewport's top left.
    QPointF contentOffset() const;
    // The whole text with its insets, at least as high as the viewport.
    QSizeF documentSize();
    // The part of the document the viewport shows.
    QRectF visibleRect() const;
    // Scrolls so that `point` is at the viewport's top left (as far as the
    // document allows).
    void scrollToPoint(QPointF point);
    // Scrolls as little as needed to show `rect`; false when it did not scroll.
    virtual bool scrollRectToVisible(QRectF rect);
    virtual void scrollRangeToVisible(TextRange range);
    void centerSelectionInVisibleArea();
    // Brings layout, the document size and the child widgets up to date now
    // instead of at the next paint.
    void ensureLayout();
    // Text left unplaced beyond this is placed after the view shows its top.
    static constexpr qsizetype PlacedAtOnceCharacters = 100000;

    // The character whose glyph is nearest `point`; `fraction` receives where
    // in it the point lies (0 leading edge, 1 trailing). The text's length
    // on the empty last line.
    qsizetype characterIndexForPoint(QPointF point, double* fraction = nullptr);
    // The caret position nearest `point` (a click there puts the caret
    // there); `affinity` receives the side of a line wrap it belongs to.
    qsizetype characterIndexForInsertionAtPoint(QPointF point, SelectionAffinity* affinity = nullptr);
    // The rect around the glyphs of `range`, every line at its full height.
    QRectF boundingRectForCharacterRange(TextRange range);
    // The rect of the first line's part of `range`; `actualRange` receives
    // that part.
    QRectF firstRectForCharacterRange(TextRange range, TextRange* actualRange = nullptr);
    // The caret's rect at `index`.
    QRectF insertionRectForCharacterIndex(qsizetype index, SelectionAffinity affinity = SelectionAffinity::Downstream);
    // Redraws `rect` at the next paint.
    virtual void setNeedsDisplayInRect(QRectF rect);

    // ---- Selection ----
    TextRange selectedRange() const;
    // The end of the selection the caret is at (where Shift-moves go on from).
    qsizetype selectionHead() const { return m_head; }
    SelectionAffinity selectionAffinity() const { return m_affinity; }
    // Clamped to the text; a range that is no caret position grows to one.
    // `stillSelecting` (a mouse drag) holds the did-change calls back until
    // a selection is set without it.
    virtual void setSelectedRange(
        TextRange range, SelectionAffinity affinity = SelectionAffinity::Downstream, bool stillSelecting = false);

    // ---- Typing attributes and fonts ----
    virtual TextAttributes typingAttributes() const { return m_typingAttributes; }
    virtual void setTypingAttributes(const TextAttributes& attributes);
    // Sets `font` over the whole text and in the typing attributes (no
    // delegate, no undo).
    virtual void setTextFont(const QFont& font);

    // ---- Editing ----
    // The delegate's answer, after the editable flag (false when not editable).
    virtual bool shouldChangeTextInRange(TextRange range, const std::optional<QString>& replacement);
    virtual void didChangeText();
    // Replaces `range` with `string` in the typing attributes at once: no
    // delegate, no undo, no did-change.
    void replaceCharactersInRange(TextRange range, const QString& string);
    // Types `text` over `replacementRange` (not found: the marked text, else
    // the selection), as a key does.
    virtual void insertText(const QString& text, TextRange replacementRange = TextRange::notFound());
    virtual void deleteBackward();
    virtual void deleteForward();
    // Puts a change the view makes for the user (typing, deleting, pasting,
    // dropping, completing; not undo, redo or marked text) into the storage,
    // inside the view's own edit of it. A storage that adjusts typed text
    // (line styles carried over) is reached here; the default replaces the
    // characters as given.
    virtual void replaceCharactersForUserEdit(TextStorage& storage, TextRange range, const AttributedString& text);
    // Replaces `range` with `text` as one undo step named `actionName`,
    // asking the delegate first; the selection ends after the new text.
    // False when refused.
    bool replaceRangeWithUndo(TextRange range, const AttributedString& text, const QString& actionName);
    // Ends the current typing run: the next keystroke starts a new undo step.
    void breakUndoCoalescing();
    bool isCoalescingUndo() const;
    // The view's own undo manager unless one was set.
    UndoManager* undoManager() const;
    // A new value with every change of the storage's characters or
    // attributes, whoever makes it; undoing or redoing one of the view's own
    // steps puts back the value the text had after it. A reader that keeps
    // the value it last saw knows whether the text moved since without
    // comparing texts.
    quint64 editGeneration() const { return m_editGeneration; }
    // Not owned; null: the view's own again.
    void setUndoManager(UndoManager* undoManager);

    // ---- Marked text (input method preedit) ----
    // Replaces `replacementRange` (not found: the marked text, else the
    // selection) with `text` as marked text, drawn underlined and not yet
    // typed: it asks no delegate and records no undo. `selectedRange` is
    // the caret or selection within it. An empty text ends the marking.
    virtual void setMarkedText(const AttributedString& text, TextRange selectedRange, TextRange replacementRange);
    // Types the marked text for good (through insertText()) and ends the marking.
    virtual void unmarkText();
    bool hasMarkedText() const { return !m_markedRange.isNotFound(); }
    TextRange markedRange() const { return m_markedRange; }

    // ---- Commands ----
    virtual bool respondsToSelector(const QString& selector) const;
    // Runs the view's action for `selector`; false when it has none.
    virtual bool performSelector(const QString& selector, const QVariant& argument = {});
    // Adds or replaces an action (an empty one removes what was set here).
    void setAction(const QString& selector, Action action);
    virtual void doCommandBySelector(const QString& selector, const QVariant& argument = {});
    // Whether a menu item or button for `selector` is enabled now.
    virtual bool validateUserInterfaceItem(const QString& selector, const QVariant& argument = {});
    // Enables or disables every item of `menu` (and its submenus) that
    // carries a selector.
    void validateMenu(QMenu* menu);
    // The key event being handled (while its commands run), or null.
    const QKeyEvent* currentKeyEvent() const { return m_currentKeyEvent; }
    // The selector and argument a menu action runs (menuForEvent's items).
    static QString selectorOfAction(const QAction* action);
    static QVariant argumentOfAction(const QAction* action);
    static void setSelectorOfAction(QAction* action, const QString& selector, const QVariant& argument = {});

    // ---- Clipboard ----
    virtual void copy();
    virtual void cut();
    virtual void paste();
    // What copying `range` puts on the clipboard: plain text by default
    // (attachments left out, line and paragraph separators as line feeds).
    virtual QMimeData* mimeDataForRange(TextRange range) const;
    // Pastes or drops `data` over `range`; the plain text by default. False
    // when it holds nothing the view takes.
    virtual bool insertFromMimeData(const QMimeData& data, TextRange range);

    // ---- Context menu ----
    // The menu for a right click at `point` (viewport coordinates): spelling
    // guesses, the clipboard commands, Font and Spelling submenus. Each item
    // runs its selector (selectorOfAction) through doCommandBySelector().
    // The caller owns it.
    virtual QMenu* menuForEvent(QPoint point);

    // ---- Completion ----
    // The range a completion would replace: the word before the caret.
    virtual TextRange rangeForUserCompletion() const;
    // The completions of the text of `range`; `indexOfSelectedItem` (0 on
    // entry) the item shown selected, -1 for none. Spelling completions by
    // default.
    virtual QStringList completionsForPartialWordRange(TextRange range, int& indexOfSelectedItem);
    // Called while the user moves through the list (not final) and when
    // the list ends (final); a final one replaces `range` with `word`.
    virtual void insertCompletion(const QString& word, TextRange range, TextMovement movement, bool isFinal);
    // Shows the completion list for rangeForUserCompletion() (closes it when
    // there is nothing to show).
    void complete();
    bool isShowingCompletions() const;
    QStringList shownCompletions() const;
    int highlightedCompletion() const;

    // ---- Find ----
    bool usesFindBar() const { return m_usesFindBar; }
    void setUsesFindBar(bool uses);
    virtual void performFindPanelAction(FindPanelAction action);
    // The bar (made when first shown), or null.
    FindBar* findBar() const { return m_findBar; }
    bool isFindBarVisible() const;
    QString findString() const { return m_findString; }
    void setFindString(const QString& string);
    QString replaceString() const { return m_replaceString; }
    void setReplaceString(const QString& string) { m_replaceString = string; }
    bool findIgnoresCase() const { return m_findIgnoresCase; }
    void setFindIgnoresCase(bool ignores);
    // Every match of the find string in the text, in order (highlighted
    // while the bar shows).
    const std::vector<TextRange>& findMatches();

    // ---- Spelling ----
    bool isContinuousSpellCheckingEnabled() const { return m_continuousSpellChecking; }
    virtual void setContinuousSpellCheckingEnabled(bool enabled);
    // Kept only: there is no grammar engine.
    bool isGrammarCheckingEnabled() const { return m_grammarChecking; }
    virtual void setGrammarCheckingEnabled(bool enabled);
    // Kept only: there is no correction engine.
    bool isAutomaticSpellingCorrectionEnabled() const { return m_automaticSpellingCorrection; }
    virtual void setAutomaticSpellingCorrectionEnabled(bool enabled);
    // Kept only: nothing is substituted.
    bool isAutomaticDashSubstitutionEnabled() const { return m_automaticDashSubstitution; }
    void setAutomaticDashSubstitutionEnabled(bool enabled) { m_automaticDashSubstitution = enabled; }
    QString spellCheckingLanguage() const { return m_spellCheckingLanguage; }
    // Empty: the system locale's. Picks the dictionary anew.
    void setSpellCheckingLanguage(const QString& language);
    // The dictionary in use; null when none matches the language.
    std::shared_ptr<SpellChecker> spellChecker();
    // The words underlined in `range` (links, attachments and the word being
    // typed at the caret left out); none while checking is off.
    std::vector<TextRange> misspelledRanges(TextRange range);
    QStringList guessesForWordRange(TextRange range);

    // ---- Child widgets over the text ----
    // Shows `view` in the text at `frame` (document coordinates) and keeps
    // it there while scrolling.
    void addDocumentSubview(QWidget* view, QRectF frame);
    void setDocumentFrameOfSubview(QWidget* view, QRectF frame);
    // Shows `view` over the character at `characterIndex`: an attachment's
    // box, else the character's line fragment; it follows the character
    // through edits and layout. When the character is deleted the view is
    // hidden and subviewLostCharacter() is emitted.
    void attachSubviewToCharacter(QWidget* view, qsizetype characterIndex);
    // The character a view follows; TextRange::NotFound when none.
    qsizetype characterIndexOfSubview(const QWidget* view) const;
    // Its frame in document coordinates (the null rect when it is not here).
    QRectF documentFrameOfSubview(const QWidget* view) const;
    void removeDocumentSubview(QWidget* view);
    QList<QWidget*> documentSubviews() const;
    // The frame for a view following `characterIndex`; the attachment box or
    // line fragment (document coordinates) by default.
    virtual QRectF frameForSubviewAtCharacter(QWidget* view, qsizetype characterIndex);

    // ---- Drawing hooks ----
    // Draws the caret; `turnedOn` false is the blink's off phase.
    virtual void drawInsertionPoint(QPainter& painter, QRectF rect, QColor color, bool turnedOn);
    // Draws the attachment of `characterIndex` into its box (document
    // coordinates): its image when it has one, else a framed box. Not
    // called where a child widget stands over the character.
    virtual void drawAttachment(QPainter& painter, qsizetype characterIndex, const QVariant& attachment, QRectF rect);
    // Whether the caret is drawn now (focus, editable, empty selection, blink on).
    bool isInsertionPointShown() const;

    // ---- Screen readers ----
    // What a reader is told of the paragraph starting at `paragraphStart`
    // beyond its characters: the marker drawn before it, its heading level.
    // A plain view draws none and says none; views that draw them say so.
    virtual ParagraphReading readingOfParagraph(qsizetype paragraphStart) const;
    // The text as readers get it, with those markers (TextViewReading.h).
    const TextViewReading& accessibleReading();
    // The one source of the view's text, caret and selection events.
    TextViewAccessibleEvents& accessibleEvents() { return *m_accessibleEvents; }

    // ---- TextContainerView ----
    void textStorageDidProcessEditing(
        LayoutManager& layoutManager, unsigned editMask, TextRange newCharRange, qsizetype delta) override;
    void layoutDidInvalidate(LayoutManager& layoutManager) override;

    QVariant inputMethodQuery(Qt::InputMethodQuery query) const override;
    QSize sizeHint() const override;

signals:
    void textChanged();
    void selectionChanged();
    void subviewLostCharacter(QWidget* view);

protected:
    bool event(QEvent* event) override;
    bool viewportEvent(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void scrollContentsBy(int dx, int dy) override;
    void keyPressEvent(QKeyEvent* event) override;
    void inputMethodEvent(QInputMethodEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragMoveEvent(QDragMoveEvent* event) override;
    void dragLeaveEvent(QDragLeaveEvent* event) override;
    void dropEvent(QDropEvent* event) override;

    // A click on a link: the delegate, else the link opened.
    virtual void clickedOnLink(const QVariant& link, qsizetype characterIndex);

private:
    enum class EditKind {
        Typing, // coalesces with the run at the caret
        DeletingTyping, // backward deletion at the caret, coalescing too
        Other, // an undo step of its own
    };
    enum class CaretMovement {
        Left,
        Right,
        Forward,
        Backward,
        Up,
        Down,
        WordLeft,
        WordRight,
        LineStart,
        LineEnd,
        ParagraphStart,
        ParagraphEnd,
        ParagraphForward,
        ParagraphBackward,
        DocumentStart,
        DocumentEnd,
        PageUp,
        PageDown,
    };
    enum class ClickGranularity {
        Character,
        Word,
        Paragraph,
    };
    struct TypingRun;
    // The edit generations around one undo step of the view: undoing it puts
    // `before` back when the text still is at `after` (nothing else changed
    // it since); unknown `after` gives the undone text a new generation.
    struct EditGenerationStep {
        quint64 before = 0;
        std::optional<quint64> after;
    };
    struct Subview {
        QPointer<QWidget> view;
        QRectF frame; // document coordinates
        qsizetype characterIndex = TextRange::NotFound; // followed character, or none
        bool followsCharacter = false;
    };

    // ---- Construction (TextView.cpp) ----
    void setUpView();
    void connectContainer();
    void updateContainerWidth();
    // The viewport's width less the room of a vertical scroll bar that may
    // come while it is away: the width the text wraps at, the same with the
    // bar and without it.
    double wrappingWidth() const;
    void scheduleGeometryUpdate();
    void updateGeometryNow();
    // The used rect the scroll bars span: a long text is placed through what
    // the view shows at once, and the rest a part at a time after it.
    QRectF usedRectForGeometry(LayoutManager& manager);
    void schedulePlacement();
    // A height estimated for text still unplaced may be out of date: the
    // text may have been placed since for another question.
    bool geometryStale() const { return m_geometryDirty || m_documentHeightEstimated; }
    void updateScrollBars();

    // ---- Editing (TextViewEditing.cpp) ----
    bool editCharacters(TextRange range, const AttributedString& text, EditKind kind, const QString& actionName);
    void registerReplacementUndo(TextRange newRange, const AttributedString& oldText, const QString& actionName);
    // Puts `text` over `range`, undoing `step`.
    void replaceForUndo(
        TextRange range, const AttributedString& text, const QString& actionName, const EditGenerationStep& step);
    // The generation the text has after the step being recorded.
    void endEditGenerationStep();
    void replaceRaw(TextRange range, const AttributedString& text, bool userEdit = false);
    void deleteRange(TextRange range, EditKind kind);
    void typingAttributesFromSelection();
    AttributedString typedText(const QString& text) const;
    void noteEditingBegan();
    void toggleFontTrait(const QVariant& trait);

    // ---- Selection and movement (TextViewSelection.cpp) ----
    void setSelection(
        qsizetype anchor, qsizetype head, SelectionAffinity affinity, bool stillSelecting, bool keepGoalX);
    void selectionDidChange(TextRange oldRange);
    qsizetype positionAfterMovement(
        CaretMovement movement, qsizetype from, bool extending, SelectionAffinity& affinity);
    void moveCaret(CaretMovement movement, bool extend);
    qsizetype lineStartOf(qsizetype index, SelectionAffinity affinity);
    qsizetype lineEndOf(qsizetype index, SelectionAffinity affinity, SelectionAffinity& resultAffinity);
    // The line fragment a caret at `index` stands on (document coordinates);
    // `lineRange` receives its characters (empty for the empty last line).
    QRectF lineRectForCaret(qsizetype index, SelectionAffinity affinity, TextRange* lineRange = nullptr);
    // One line up (direction -1) or down at the kept column; false from the
    // first line up or the last line down.
    bool lineStep(qsizetype& position, SelectionAffinity& affinity, int direction);
    qsizetype verticalMove(
        qsizetype from, SelectionAffinity fromAffinity, int direction, bool byPage, SelectionAffinity& affinity);
    void selectWithGranularity(
        qsizetype anchorIndex, qsizetype headIndex, ClickGranularity granularity, bool stillSelecting);
    TextRange rangeForGranularity(qsizetype index, ClickGranularity granularity) const;

    // ---- Commands (TextViewCommands.cpp) ----
    const std::map<QString, Action>& builtInActions();
    std::map<QString, Action> makeBuiltInActions();
    bool typeKeyText(QKeyEvent* event);

    // ---- Mouse (TextViewMouse.cpp) ----
    void updateCursorShape(QPointF documentPoint);
    void pressAt(QMouseEvent* event, int clickCount);
    QVariant linkAtPoint(QPointF documentPoint, qsizetype* characterIndex = nullptr);
    void autoScrollTick();

    // ---- Painting (TextViewPainting.cpp) ----
    void paintSelection(QPainter& painter, TextRange range, TextRange visible, const QColor& color);
    void paintUnderline(QPainter& painter, TextRange range, const QColor& color, bool wavy, double thickness);
    void paintAttachments(QPainter& painter, TextRange visible);
    void restartCaretBlink();
    void caretBlinkTick();

    // ---- Marked text (TextViewInputMethod.cpp) ----
    void removeMarkedTextRaw();

    // ---- Find (TextViewFind.cpp) ----
    void showFindBar();
    void hideFindBar();
    void findInDirection(bool forward);
    void incrementalFind();
    bool replaceCurrentMatch();
    int replaceAllMatches();
    void updateFindBarStatus();
    void layoutFindBar();
    void invalidateFindMatches();

    // ---- Spelling (TextViewSpelling.cpp) ----
    std::vector<TextRange> misspelledRangesInParagraph(TextRange paragraph);
    TextRange misspelledWordAt(qsizetype index);
    void replaceWordWithGuess(TextRange range, const QString& guess);

    // ---- Subviews (TextViewSubviews.cpp) ----
    void placeSubviews(bool recomputeFrames = true);
    void moveSubviewAnchors(unsigned editMask, TextRange newCharRange, qsizetype delta);
    void pruneSubviews();

    // ---- Completion (TextViewCompletion.cpp) ----
    bool handleCompletionKey(QKeyEvent* event);
    void endCompletion(TextMovement movement, bool accept);

    // ---- Model ----
    std::unique_ptr<TextStorage> m_ownStorage;
    std::unique_ptr<LayoutManager> m_ownLayoutManager;
    std::shared_ptr<TextContainer> m_container;
    TextViewDelegate* m_delegate = nullptr;
    CommandHandler m_commandHandler;
    std::unique_ptr<UndoManager> m_ownUndoManager;
    UndoManager* m_undoManager = nullptr;
    std::map<QString, Action> m_actions;
    std::map<QString, Action> m_builtInActions;
    const QKeyEvent* m_currentKeyEvent = nullptr;

    // ---- Switches ----
    bool m_editable = true;
    bool m_selectable = true;
    bool m_allowsUndo = true;
    bool m_drawsBackground = true;
    QColor m_backgroundColor;
    QColor m_insertionPointColor;
    WritingDirection m_baseWritingDirection = WritingDirection::Natural;
    QSizeF m_textContainerInset { 0, 0 };
    QMarginsF m_contentInsets;

    // ---- Selection and typing ----
    qsizetype m_anchor = 0;
    qsizetype m_head = 0;
    SelectionAffinity m_affinity = SelectionAffinity::Downstream;
    std::optional<double> m_goalX; // container x kept through up and down moves
    bool m_selectionChangePending = false;
    TextRange m_selectionBeforePending;
    TextAttributes m_typingAttributes;
    std::shared_ptr<TypingRun> m_typingRun;
    int m_ownEditDepth = 0;
    quint64 m_editGeneration = 0;
    quint64 m_lastEditGeneration = 0;
    // The step the current edit records, until the edit ends.
    std::shared_ptr<EditGenerationStep> m_editGenerationStep;
    bool m_editingBegan = false;

    // ---- Marked text ----
    TextRange m_markedRange = TextRange::notFound();

    // ---- Geometry ----
    bool m_geometryDirty = true;
    bool m_geometryUpdateScheduled = false;
    bool m_updatingGeometry = false;
    bool m_placementScheduled = false;
    bool m_documentHeightEstimated = false;
    double m_documentHeight = 0;

    // ---- Caret ----
    QTimer m_caretTimer;
    bool m_caretOn = true;

    // ---- Mouse ----
    bool m_mouseSelecting = false;
    ClickGranularity m_clickGranularity = ClickGranularity::Character;
    qsizetype m_clickAnchor = 0;
    QPoint m_pressPoint;
    int m_clickCount = 0;
    quint64 m_lastPressTimestamp = 0;
    QPoint m_lastPressPoint;
    QPointF m_lastMouseViewportPoint;
    QTimer m_autoScrollTimer;
    qsizetype m_dropCaret = TextRange::NotFound;

    // ---- Find ----
    bool m_usesFindBar = false;
    FindBar* m_findBar = nullptr;
    QString m_findString;
    QString m_replaceString;
    bool m_findIgnoresCase = true;
    bool m_findMatchesValid = false;
    std::vector<TextRange> m_findMatches;

    // ---- Spelling ----
    bool m_continuousSpellChecking = true;
    bool m_grammarChecking = false;
    bool m_automaticSpellingCorrection = false;
    bool m_automaticDashSubstitution = true;
    QString m_spellCheckingLanguage;
    bool m_spellCheckerResolved = false;
    std::shared_ptr<SpellChecker> m_spellChecker;
    // Misspelled words per paragraph text (offsets within it).
    std::map<QString, std::vector<TextRange>> m_spellingCache;

    // ---- Subviews ----
    std::vector<Subview> m_subviews;

    // ---- Screen readers ----
    std::unique_ptr<TextViewAccessibleEvents> m_accessibleEvents;

    // ---- Completion ----
    TextViewCompletionPopup* m_completionPopup = nullptr;
    TextRange m_completionRange = TextRange::notFound();
    QString m_completionOriginal;
};

} // namespace platform
