#pragma once
// The rich-text editor of one entry. It builds and owns the whole editor
// text model of the core (content builder, rich text storage, rich content
// mutator, rich editing delegate, rich layout manager and text container),
// shows it in its editor text view, loads an entry's body into it, keeps it
// in step with the text-style, font-size and first-line preferences, and
// reports to its delegate (the entry edit controller).
//
// The same view renders entries read-only: the PDF renderer draws entries
// with it (QMEntryView), with the compact margins and the PDF image variant.
//
// Coordinates: the view's own (top left origin, y down), the text view's
// document coordinates ("content" below: the scrolled text, its container
// at the container inset) and the container's. Its editor text view fills
// the view and is also its scroll area.
//
// Main thread only.

#include "qmxkit_export.h"
#include "QMXKit/EditorText/QMXEditorTextViewDelegate.h"
#include "QMXKit/EditorView/QMXEntryEditorViewDelegate.h"

#include "core/entities/Attachments/ImageCache/QMImageCacheTypes.h"
#include "core/entities/Editor/Editing/QMEditorConfiguration.h"
#include "core/entities/Editor/Content/QMEditorContentMutator.h"
#include "core/services/PDFContext/QMEntryView.h"
#include "core/entities/Editor/Styles/QMTextEmbeddedContentStyle.h"
#include "core/entities/TextLayout/QMLayoutView.h"
#include "core/entities/TextLayout/QMRichTextControl.h"

#include "platform/text/AttributedString.h"
#include "platform/ui/Dragging.h"
#include "platform/ui/Responder.h"
#include "platform/ui/UiClock.h"

#include <QFont>
#include <QPointer>
#include <QWidget>

#include <functional>
#include <memory>
#include <optional>

class QMEditorTextCache;

class QMAttachment;
class QMAudio;
class QMEditorContentAnalyzer;
class QMNSProgress;
class QMPhoto;
class QMPlayerItem;
class QMVideoAutoplayManager;
class QMXAssistantEditorPopover;
class QMXAudioPlaceholderView;
class QMXPasteboardResult;
class QMXPDFAttachmentPlaceholderView;
class QMXVisualMediaGroupView;
class QMXWaitForPromiseDragSheetController;
class QMenu;
class QMEditorContentBuilder;
class QMEditorRichContentMutator;
class QMEntry;
class QMRichEditorEditingDelegate;
class QMRichLayoutManager;
class QMRichTextContainer;
class QMRichTextStorage;
class QMTextStylist;
class QMUndoManager;
class QMXEditorTextView;
class QM_PFBlockObserver;

namespace platform {
class ManagedObjectContext;
}

class QMXKIT_EXPORT QMXEntryEditorView : public QWidget,
                                         public platform::Responder,
                                         public platform::DraggingDestination,
                                         public QMXEditorTextViewDelegate,
                                         public QMEditorContentMutatorDelegate,
                                         public QMEntryView {
    Q_OBJECT
public:
    explicit QMXEntryEditorView(QWidget* parent = nullptr);
    ~QMXEntryEditorView() override;

    // ---- Delegate and clock ----
    QMXEntryEditorViewDelegate* delegate() const;
    // Held weakly (as long as the delegate, a QObject, lives).
    void setDelegate(QMXEntryEditorViewDelegate* delegate);
    // The clock of the scroll animations (the system's by default).
    void setClock(platform::UiClock* clock) { m_clock = clock ? clock : &platform::UiClock::system(); }

    // ---- The model ----
    QMEntry* entry() const { return m_entry; }
    QMRichTextStorage& textStorage() override { return *m_textStorage; }
    QMRichTextStorage* richStorage() const { return m_textStorage.get(); }
    QMRichLayoutManager& layoutManager() override { return *m_layoutManager; }
    QMXEditorTextView* textView() const { return m_textView; }
    QMXEditorTextView* firstTextView() const { return m_textView; }
    // The scroll area the text shows in: the text view itself.
    QMXEditorTextView* scrollView() const { return m_textView; }
    QMEditorContentBuilder& contentBuilder() const { return *m_contentBuilder; }
    QMEditorRichContentMutator& contentMutator() const { return *m_contentMutator; }
    QMEditorContentAnalyzer& contentAnalyzer() const;
    QMRichEditorEditingDelegate& editingDelegate() const { return *m_editingDelegate; }
    QMTextStylist* stylist() const;
    const QMEditorConfiguration& editorConfig() const { return m_editorConfig; }
    // A configuration whose automatic-title rule is automaticHeaderValidator().
    void setEditorConfig();
    void setEditorConfig(const QMEditorConfiguration& config);
    // The automatic-title rule: refused for a first range of more than 100
    // characters from 0, with the preference off, or over a detected link.
    static bool automaticHeaderValidator(const platform::AttributedString& text, platform::TextRange range);

    // ---- Content ----
    // The entry's body (rich-text JSON, else markdown); none empties the
    // editor, clears the context and makes it read-only.
    void loadEntry(QMEntry* entry);
    void loadEntry(QMEntry& entry) override { loadEntry(&entry); }
    // Markdown of the text; setting it converts the markdown (the same
    // non-empty text does nothing).
    QString string() const;
    void setString(const QString& markdown);
    // The text with only the editor's own attributes; setting rebuilds the
    // storage (the same non-empty text does nothing).
    platform::MutableAttributedString attributedString() const;
    void setAttributedString(const platform::AttributedString& text);
    platform::TextRange selectedRange() const override;
    // Clamped to the text.
    void setSelectedRange(platform::TextRange range);
    QWidget* preferredFirstResponder() const;
    // Moves with every change of the text and comes back when an undo
    // returns it to an earlier state (the text view's edit generation).
    quint64 editGeneration() const;
    // Whether the load failed (an unreadable body shown from its markdown).
    bool lastLoadFailed() const { return m_lastLoadFailed; }

    // ---- Switches ----
    bool readOnly() const { return m_readOnly; }
    void setReadOnly(bool readOnly);
    // Whether typing and the formatting commands reach the text: not while
    // the host shows it for reading, nor after a failed load.
    bool acceptsEdits() const;
    bool selectable() const { return m_selectable; }
    void setSelectable(bool selectable);
    bool shouldAllowDragging() const { return m_shouldAllowDragging; }
    void setShouldAllowDragging(bool allow) { m_shouldAllowDragging = allow; }
    bool syncSelectionStyleChangeToRightSide() const { return m_syncSelectionStyleChangeToRightSide; }
    void setSyncSelectionStyleChangeToRightSide(bool sync) { m_syncSelectionStyleChangeToRightSide = sync; }
    QString imageVariant() const { return m_imageVariant; }
    void setImageVariant(const QString& variant) { m_imageVariant = variant; }
    // Built texts shared by the editors of one list: loadEntry() takes an
    // entry's text from it when it is there and stores what it builds.
    const std::shared_ptr<QMEditorTextCache>& textCache() const { return m_textCache; }
    void setTextCache(std::shared_ptr<QMEditorTextCache> cache) { m_textCache = std::move(cache); }

    // ---- Font and attributes ----
    // The user's text style at ceil(fontScalingFactor × fontSize), cached.
    QFont font();
    double fontScalingFactor() const { return m_fontScalingFactor; }
    void setFontScalingFactor(double factor);
    // The preferences changed the font: restyles without counting as an edit.
    void fontChanged();
    platform::ParagraphStyle defaultParagraphStyle() const;
    const platform::TextAttributes& defaultAttributes();
    void updateDefaultAttributes();

    // ---- Geometry (QMXEntryEditorViewGeometry.cpp) ----
    double maxContentWidth() const { return m_maxContentWidth; }
    void setMaxContentWidth(double width);
    bool adjustForMinimumMargin() const { return m_adjustForMinimumMargin; }
    void setAdjustForMinimumMargin(bool adjust);
    // 12 with the compact margins, else 20.
    double textInsetMargin() const { return m_adjustForMinimumMargin ? 12 : 20; }
    // The editor's layout pass now.
    void forceLayout() override;
    // Marks the view for a layout pass after the current event.
    void setNeedsLayout();
    QMEdgeInsets readableContentInsets() const;
    QRectF visibleContentRect() const;
    QRectF textContainerRect() const;
    qsizetype characterIndexForPoint(QPointF point) const;
    QRectF boundingRectForCharacterRange(platform::TextRange range) const;
    platform::TextRange paragraphRangeAtPoint(QPointF textViewPoint) const;
    QRectF nearestContentRectAboveYPosition(double y, platform::TextRange* characterRange = nullptr) const;
    QRectF contentRectAtYPosition(double y) const;
    platform::TextRange rangeForStartOfSelectedLine() const;
    QRectF insertionRectAboveContentRect(QRectF rect) const;
    QRectF insertionRectBelowContentRect(QRectF rect) const;
    QRectF insertionRectForContentBreakIndex(qsizetype index) const;
    qsizetype contentBreakIndexForPoint(QPointF point, QRectF* highlightRect = nullptr) const;
    qsizetype contentBreakIndexForYPosition(double y, QRectF* highlightRect = nullptr) const;
    bool contentBreakAtIndexContainsCollapsibleTextArea(qsizetype index) const;
    int interactionOptionsForContentBreakAtIndex(qsizetype index) const;
    // Between the view's coordinates and the text view's content coordinates.
    QPointF convertPointToTextView(QPointF point) const;
    QPointF convertPointFromTextView(QPointF point) const;
    QRectF convertRectToTextView(QRectF rect) const;
    QRectF convertRectFromTextView(QRectF rect) const;

    // ---- Scrolling (QMXEntryEditorViewGeometry.cpp) ----
    QRectF cursorPreferredAreaWithinVisiblityRect(QRectF visible) const;
    QPointF constrainedContentOriginForEditingAtContentRect(QRectF rect) const;
    void scrollContentOrigin(QPointF point, bool animated);
    void scrollRangeToCentrallyVisible(platform::TextRange range, bool animated);
    void ensureCursorIsVisible();
    // On the next turn of the main queue: scrolls to the view that shows
    // the attachment (nothing when none does).
    void scrollToAttachment(QMAttachment* attachment);
    // The view placed over the attachment's moment, when it is a widget.
    QWidget* findViewForAttachment(QMAttachment* attachment) const;
    void scrollToViewForAttachment(QWidget* view, QMAttachment* attachment);

    // The height the host would like the editor to have (its size hint);
    // none: the text view's own.
    void setPreferredHeight(std::optional<double> height);
    QSize sizeHint() const override;
    bool currentlyAnimating() const { return m_currentlyAnimating; }
    bool extendAnimation() const { return m_extendAnimation; }
    QPointF pointToExtendAnimationTo() const { return m_pointToExtendAnimationTo; }

    // ---- Formatting commands (QMXEntryEditorViewFormatting.cpp) ----
    void doBold() override;
    void doItalic() override;
    void doHeader1() override;
    void doHeader2() override;
    void doHeader3() override;
    void doHeader4();
    void doHeader5();
    void doHeader6();
    void doHighlight();
    void doQuote() override;
    void doList() override;
    void doNumberedList() override;
    void doTask() override;
    void doRuleLine();
    void doCodeSpan() override;
    void doCodeBlock() override;
    void doIndent() override;
    void doOutdent() override;
    void removeFormatting() override;
    void doLink();
    // With the sync switch on: the caret to the end of the selection and
    // the format popover closed.
    void syncSelectionToRightSideFromStyleChangeIfNeeded();

    // ---- Format popover (QMXEntryEditorViewPopover.cpp) ----
    // Made on first use and kept while the text-toolbar preference is on.
    QMXAssistantEditorPopover* assistantPopover();
    QMXAssistantEditorPopover* currentAssistantPopover() const { return m_assistantPopover.get(); }
    void closeAssistantPopover();
    void clearCurrentAssistantPopover();
    // Shows the popover over a non-empty selection shortly after it
    // changed (never while read-only or while a menu is open) and closes
    // it when the selection collapses, unless the user made it stay.
    void updateAssistantEditorPopup();
    bool aMenuIsOpen() const { return m_aMenuIsOpen; }
    // While the popover shows, Escape in the text ("cancelOperation:")
    // closes it instead of going on to the host.
    bool respondsToAction(const QString& action) const override;
    bool performAction(const QString& action, const platform::ActionSender& sender) override;

    // ---- Images chosen from files (QMXEntryEditorViewImageFiles.cpp) ----
    // Asks the user for image files (parent: the view's window); none when
    // the user cancels.
    using ImageFileChooser = std::function<QStringList(QWidget* parent)>;
    // The file dialog by default; tests give their own.
    void setImageFileChooser(ImageFileChooser chooser);
    // The chosen images become photos of the entry below the paragraph at
    // the end of `range`, as a drop of those files would bring them (the
    // entry may not be edited: the alert, nothing added).
    void insertImagesChosenFromFiles(platform::TextRange range);

    // ---- Embedded media (QMXEntryEditorViewMedia.cpp) ----
    using EmbeddedContentRef = std::shared_ptr<const QMTextEmbeddedContent>;
    // The view the layout places over embedded content of a moment type;
    // none for a type without one.
    QMEmbeddedContentHandlerRef createHandlerForMomentType(const QMEmbeddedURLType& type);
    // The controls of task and code-block lines.
    std::shared_ptr<QMRichTextCheckbox> createRichCheckboxButton();
    std::shared_ptr<QMRichTextControl> createRichCodeBlockButton();

    void insertEmbeddedContent(const EmbeddedContentRef& content, qsizetype breakIndex);
    // Below the paragraph at the end of the selection.
    void insertEmbeddedContent(const EmbeddedContentRef& content);
    void insertAtEndWithEmbeddedContent(const EmbeddedContentRef& content);
    void insertMomentURL(const QUrl& url, qsizetype breakIndex);
    void insertImage(const QImage& image, qsizetype breakIndex);
    QMAttachment* insertMediaAttachmentAtCurrentLocation(QMAttachment* attachment);
    QMPhoto* insertProcessedImageDataAtCurrentLocation(const QByteArray& data);
    QMAudio* insertAudioMomentURL(const QUrl& url);
    // One gallery of the photos made of the datas, undated ones first, then
    // by date; the entry may take its date and place from them.
    void insertProcessedImagesDatas(const QList<QByteArray>& datas, qsizetype breakIndex);
    void insertAudioDatas(const QList<QByteArray>& datas, qsizetype breakIndex);
    void removeEmbeddedContent(const EmbeddedContentRef& content);
    void removeEmbeddedURLs(const QList<QMEmbeddedURLRef>& urls);
    // The whole content when it holds that URL alone, else only that URL.
    void removeMomentURL(const QUrl& url);
    void moveEmbeddedContent(const EmbeddedContentRef& content, qsizetype breakIndex);
    void moveEmbeddedURL(const QMEmbeddedURLRef& url, qsizetype breakIndex);
    // The items after `url` become a gallery of their own below it; the
    // caret goes between the two (after the gallery for its last item).
    void splitEmbeddedContentBelowEmbeddedURL(const QMEmbeddedURLRef& url);
    void addTranscriptionForAudio(QMAudio* audio, const EmbeddedContentRef& content);
    // Attachments of `entry` made of the results, one content of them at
    // the break once they exist.
    void insertAttachmentPasteboardResults(const QList<QMXPasteboardResult>& results, qsizetype breakIndex,
        const QString& mediaSource, std::shared_ptr<QMXWaitForPromiseDragSheetController> progressController,
        bool promptToUpdateMetadata, QMEntry* entry);

    QList<QMXVisualMediaGroupView*> visualMediaGroupViews() const;
    QList<QMXAudioPlaceholderView*> audioViews() const;
    QList<QMXPDFAttachmentPlaceholderView*> pdfAttachmentViews() const;
    QList<QMPlayerItem*> playerItems() const;
    // The player items of which more than three quarters show.
    QList<QMPlayerItem*> visiblePlayerItems() const;
    QMVideoAutoplayManager* videoAutoplayManager() const { return m_videoAutoplayManager.get(); }
    void configureVideoManager();
    // Runs configureVideoManager once on a later turn, after the layout has
    // placed the media views: for a resize, the view coming on screen and
    // another entry shown.
    void scheduleVideoManagerUpdate();
    std::shared_ptr<QMNSProgress> mediaDownloadProgress() const { return m_mediaDownloadProgress; }
    void setMediaDownloadProgress(std::shared_ptr<QMNSProgress> progress);
    // The photo moments embedded in a markdown text, in text order.
    static QList<QUrl> imageURLsInEntryText(const QString& markdown);

    // ---- QMEntryView (the PDF renderer) ----
    QRectF frame() const override { return QRectF(geometry()); }
    void setFrame(const QRectF& frame) override;
    double contentHeight() override;
    void drawBand(QPainter& painter, double viewY, double height, const QPointF& topLeft) override;

    // ---- QMEditorContentMutatorDelegate ----
    platform::ManagedObjectContext* context() const override { return m_context; }
    // The context of text edited without an entry (a template's body).
    void setContext(platform::ManagedObjectContext* context) { m_context = context; }
    QMUndoManager* undoManagerForEditorContent() const override;
    void updateSelectionToRange(platform::TextRange range) override;
    void editorContentDidChange() override;
    void redrawTextView() override;
    std::optional<quint64> currentEventModifierFlags() const override;

    // ---- QMXEditorTextViewDelegate ----
    bool editorTextViewHandlePaste(
        QMXEditorTextView& textView, platform::Pasteboard& pasteboard, platform::TextRange range) override;
    QList<QMTag*> editorTextViewTagsWithPrefix(QMXEditorTextView& textView, const QString& prefix) override;
    void presentAddEditLinkForTextView(QMXEditorTextView& textView, const std::optional<QString>& linkText) override;
    void insertLinkInRange(const QString& link, platform::TextRange range) override;
    void removeLinkFromRange(platform::TextRange range) override;
    bool handleDraggingEntered(platform::DraggingInfo& info) override;
    bool handleDraggingUpdated(platform::DraggingInfo& info) override;
    bool handleDraggingEnded() override;
    bool handleDraggingExited() override;
    bool handlePrepareForDragOperation(platform::DraggingInfo& info) override;
    bool handlePerformDragOperation(platform::DraggingInfo& info) override;
    void editorTextViewHasMouseDownEvent(QMXEditorTextView& textView, const QMouseEvent& event) override;
    void editorTextViewRequestsAttachEmbeddedMoments(QMXEditorTextView& textView) override;
    bool editorTextViewClickedOnLink(
        QMXEditorTextView& textView, const QVariant& link, qsizetype characterIndex) override;
    bool editorTextViewScrollRangeToCentrallyVisible(QMXEditorTextView& textView, platform::TextRange range) override;

    // ---- Drops and links (QMXEntryEditorViewDrops.cpp) ----
    // The moment URL, the retrievable image types, audio: in that order.
    static QStringList orderedDragTypes();
    // True unless an item's best type among orderedDragTypes() and plain
    // text is no text (an item offering none of them counts as no text).
    bool dragInfoOnlyContainsStrings(const platform::DraggingInfo& info) const;
    // The mark of the content break a drop would land at, while a drag hovers.
    QWidget* insertionIndicatorView();
    Qt::DropAction draggingEntered(platform::DraggingInfo& info) override;
    Qt::DropAction draggingUpdated(platform::DraggingInfo& info) override;
    void draggingExited() override;
    void draggingEnded() override;
    bool performDragOperation(platform::DraggingInfo& info) override;
    // The menu of an automatically detected link: Open, Add Preview (when
    // the link has something to preview) and Copy.
    QMenu* linkMenuForRange(platform::TextRange range);

    // The text view told of a change (through its editing delegate).
    void textDidChange();
    // Starts the text view's completion when the word before the caret
    // begins with "#" or "/".
    void triggerCompletionIfNeeded();

protected:
    bool event(QEvent* event) override;
    // Menus opening and closing anywhere in the program (the popover).
    bool eventFilter(QObject* watched, QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    // The entry's text through the text cache (QMXEntryEditorViewTextCache.cpp).
    void loadEntryTextThroughCache(QMEntry* entry);
    // The entry's text into the storage, through the text cache when set.
    void loadEntryText(QMEntry* entry);
    class TextViewDelegateBridge;
    class LayoutDelegateBridge;

    void commonInit();
    // Makes the line controls' maker and gives it to the layout manager.
    void installLayoutDelegate();
    void setupTextStorage();
    void setupTextView();
    void setupAssistantPopover();
    void syncReadOnlyToStorage();
    void observePreferences();
    // The layout pass.
    void layoutEditor();
    void runScrollAnimation();
    QList<QMEmbeddedURLRef> embeddedURLsForResults(const QList<QMXPasteboardResult>& results);
    void deleteEmbeddedAttachment(const EmbeddedContentRef& content, QMAttachment* attachment);
    void passMediaDownloadProgressOn();
    void hideInsertionIndicator();
    QPointF dragLocationInView(const platform::DraggingInfo& info) const;
    // True when the entry or the loaded text may not be edited now (the
    // edit is refused); a read-only entry in a shown window gets the
    // uneditable-entry alert.
    bool refuseEditsOfUneditableEntry();
    void animationFrame();

    QPointer<QObject> m_delegateObject;
    QMXEntryEditorViewDelegate* m_delegate = nullptr;
    platform::UiClock* m_clock = &platform::UiClock::system();

    QMEntry* m_entry = nullptr;
    platform::ManagedObjectContext* m_context = nullptr;
    std::unique_ptr<QMEditorContentBuilder> m_contentBuilder;
    std::unique_ptr<QMRichTextStorage> m_textStorage;
    std::shared_ptr<QMEditorRichContentMutator> m_contentMutator;
    std::unique_ptr<QMRichEditorEditingDelegate> m_editingDelegate;
    std::shared_ptr<TextViewDelegateBridge> m_textViewDelegateBridge;
    std::shared_ptr<LayoutDelegateBridge> m_layoutDelegateBridge;
    std::unique_ptr<QMRichLayoutManager> m_layoutManager;
    std::shared_ptr<QMRichTextContainer> m_textContainer;
    std::unique_ptr<QMUndoManager> m_undoManager;
    QMXEditorTextView* m_textView = nullptr;
    QMEditorConfiguration m_editorConfig;

    QString m_lastMarkdown;
    bool m_lastLoadFailed = false;
    // While a load places its caret, which is not scrolled to.
    bool m_loadingEntryText = false;
    bool m_readOnly = false;
    bool m_selectable = true;
    bool m_shouldAllowDragging = true;
    bool m_syncSelectionStyleChangeToRightSide = false;
    std::unique_ptr<QMXAssistantEditorPopover> m_assistantPopover;
    std::shared_ptr<QM_PFBlockObserver> m_assistantPopoverPrefObserver;
    bool m_aMenuIsOpen = false;
    ImageFileChooser m_imageFileChooser;
    QString m_imageVariant = QMCacheImageTypeOriginal;
    std::shared_ptr<QMEditorTextCache> m_textCache;
    double m_fontScalingFactor = 1;
    // Whether the text was last styled with the dark colours.
    bool m_styledDark = false;
    // Until a factor of the caller's own is set, the text grows with the desktop's font.
    bool m_followsDesktopFont = true;
    static double desktopFontScalingFactor();
    std::optional<QFont> m_font;
    std::optional<platform::TextAttributes> m_defaultAttributes;
    double m_maxContentWidth = 700;
    bool m_adjustForMinimumMargin = false;
    bool m_layoutRequested = false;
    std::optional<double> m_preferredHeight;

    bool m_currentlyAnimating = false;
    bool m_extendAnimation = false;
    QPointF m_pointToExtendAnimationTo;
    QPointF m_animationStart;
    platform::UiClock::TimePoint m_animationStartTime;
    double m_animationDuration = 0;
    std::unique_ptr<platform::UiClock::Timer> m_animationTimer;
    std::unique_ptr<platform::UiClock::Timer> m_retiredAnimationTimer;

    std::unique_ptr<QMVideoAutoplayManager> m_videoAutoplayManager;
    bool m_videoManagerUpdateScheduled = false;
    QPointer<QWidget> m_insertionIndicator;
    std::shared_ptr<QMNSProgress> m_mediaDownloadProgress;
    std::shared_ptr<void> m_mediaDownloadObservation;

    std::shared_ptr<QM_PFBlockObserver> m_textStyleObserver;
    std::shared_ptr<QM_PFBlockObserver> m_fontSizeObserver;
    std::shared_ptr<QM_PFBlockObserver> m_autoBoldObserver;
};
