// QMXEntryEditorView: media dragged into the entry and moved within it
// (the mark where a drop lands, the drop itself), a card dragged in from
// another entry, and what a click on a link does. Plain text dragged over
// the editor is the text view's own.

#include "QMXKit/EditorView/QMXEntryEditorView.h"

#include "QMXKit/Alerts/QMXAlert.h"
#include "QMXKit/Controls/QMViewModifiers.h"
#include "QMXKit/EditorText/QMXEditorTextView.h"
#include "QMXKit/EditorView/QMXEntryEditorViewDelegate.h"
#include "QMXKit/Extensions/QMXViewController.h"
#include "QMXKit/Localization/QMXKitLocalizedString.h"
#include "QMXKit/Pasteboard/QMXEmbeddedContentPasteboard.h"
#include "QMXKit/Pasteboard/QMXPasteboardContentRetriever.h"
#include "QMXKit/Pasteboard/QMXPasteboardImageRetriever.h"
#include "QMXKit/Pasteboard/QMXPasteboardItemReading.h"

#include "core/entities/Attachments/Records/QMAttachment.h"
#include "core/entities/Editor/Embedded/QMEmbeddedURL.h"
#include "core/entities/Editor/Embedded/QMEmbeddedURLFinder.h"
#include "core/services/Criteria/QMFilteredEntriesCriteria.h"
#include "core/services/Lists/QMFilteredEntriesResultsController.h"
#include "core/entities/Editor/Content/QMEditorContentAnalyzer.h"
#include "core/entities/Editor/Content/QMEditorRichContentMutator.h"
#include "core/entities/Editor/Storage/QMRichTextStorage.h"
#include "core/entities/Editor/Styles/QMTextAttributes.h"
#include "core/entities/Entries/Entry/QMEntry.h"
#include "core/entities/Editor/Embedded/QMTextEmbeddedContent.h"
#include "core/entities/Tags/QMTag.h"
#include "core/foundation/Types/QMLoggedMediaSource.h"

#include "platform/text/TextValues.h"
#include "platform/ui/Dragging.h"
#include "platform/ui/Pasteboard.h"
#include "platform/ui/Window.h"
#include "platform/ui/WindowController.h"
#include "platform/uniformtypes/TypeIdentifiers.h"

#include <QCursor>
#include <QDesktopServices>
#include <QMenu>

namespace {

// The first of `types` the item offers.
std::optional<QString> bestTypeOf(const platform::PasteboardItem& item, const QStringList& types)
{
    return item.availableType(types);
}

} // namespace

// The order is a ranking, because bestTypeOf() stops at the first type an item offers. The moment
// URL must stay ahead of the image types: draggingUpdated() and performDragOperation() recognise
// media already in an entry by its best type being QuillmarkMomentURL_UTI, and a moment that also
// offered image data would otherwise count as a new picture.
QStringList QMXEntryEditorView::orderedDragTypes()
{
    QStringList types { QuillmarkMomentURL_UTI };
    types += QMXPasteboardImageRetriever::retrievableImageDataTypes();
    types.append(platform::TypeIdentifier::Audio);
    return types;
}

// Made on first use and hidden until draggingUpdated() places it. The text view's document surface
// is its parent, so that surface owns it and its geometry must be given in that surface's
// coordinates.
QWidget* QMXEntryEditorView::insertionIndicatorView()
{
    if (!m_insertionIndicator) {
        m_insertionIndicator = new QWidget(m_textView->documentSurface());
        m_insertionIndicator->setObjectName(QStringLiteral("qm_insertionIndicator"));
        // The mark lies under the pointer during a drag, so it must not take mouse events from the
        // text below it.
        m_insertionIndicator->setAttribute(Qt::WA_TransparentForMouseEvents);
        qm_setBackgroundColor(m_insertionIndicator, m_insertionIndicator->palette().color(QPalette::Highlight));
        m_insertionIndicator->hide();
    }
    return m_insertionIndicator;
}

void QMXEntryEditorView::hideInsertionIndicator()
{
    // Tests the member instead of calling insertionIndicatorView(), which would create the mark
    // just to hide it.
    if (m_insertionIndicator)
        m_insertionIndicator->hide();
}

// Decides who owns a drag: true leaves it to the text view, false keeps it here. One item whose
// best type is not text is enough for false, so two text snippets give true, while a snippet and a
// picture give false for the whole drag. An item with none of the listed types also gives false,
// and an empty pasteboard gives true.
bool QMXEntryEditorView::dragInfoOnlyContainsStrings(const platform::DraggingInfo& info) const
{
    QStringList types = orderedDragTypes();
    // A card's archive comes with its file as plain text; the card wins.
    types += QMTextEmbeddedContent::readableTypeIdentifiersForItemProvider();
    // The text types go last, so text is the best type only of an item that offers no media and no
    // card. A picture that also carries its file name as text still counts as a picture.
    types.append(platform::TypeIdentifier::PlainText);
    // Dragged text arrives as "text/plain", which is UTF-8 plain text here.
    types.append(platform::TypeIdentifier::UTF8PlainText);
    const QList<platform::PasteboardItem> items = info.draggingPasteboard().items();
    for (const platform::PasteboardItem& item : items) {
        const std::optional<QString> best = bestTypeOf(item, types);
        if (!best || !platform::typeConformsTo(*best, platform::TypeIdentifier::PlainText))
            return false;
    }
    return true;
}

QPointF QMXEntryEditorView::dragLocationInView(const platform::DraggingInfo& info) const
{
    // The text view's drag events carry its viewport's coordinates.
    return QPointF(m_textView->viewport()->mapTo(this, info.draggingLocation()));
}

// Counts the items that offer an image or a card and refuses the drag when there are none. Copy is
// preferred when the source allows both copy and move; a source that allows neither is refused.
Qt::DropAction QMXEntryEditorView::draggingEntered(platform::DraggingInfo& info)
{
    // A text shown in place of an unreadable body takes nothing, and says
    // so while the drag is still over it.
    if (m_lastLoadFailed)
        return Qt::IgnoreAction;
    int valid = 0;
    for (const platform::PasteboardItem& item : info.draggingPasteboard().items()) {
        if (QMXPasteboardItemReading::hasRetrievableImage(item)
            || item.availableType(QMTextEmbeddedContent::readableTypeIdentifiersForItemProvider()))
            ++valid;
    }
    if (valid == 0)
        return Qt::IgnoreAction;
    // Unusable items don't block the usable ones: of three items with two pictures, the drag
    // reports 2.
    info.setNumberOfValidItemsForDrop(valid);
    const Qt::DropActions mask = info.draggingSourceOperationMask();
    if (mask & Qt::CopyAction)
        return Qt::CopyAction;
    return mask & Qt::MoveAction ? Qt::MoveAction : Qt::IgnoreAction;
}

// Moves the mark to the content break nearest the pointer's position as
// contentBreakIndexForPoint() finds it, which also fills the mark's rectangle. The mark is hidden
// where a drop would leave dragged media in its place.
Qt::DropAction QMXEntryEditorView::draggingUpdated(platform::DraggingInfo& info)
{
    QRectF mark;
    const qsizetype target = contentBreakIndexForPoint(dragLocationInView(info), &mark);
    // Stays NotFound for drags from elsewhere and for first items that are no moment, so the mark
    // is then shown at every target.
    qsizetype moving = platform::TextRange::NotFound;
    if (info.draggingSource() == this) {
        const QList<platform::PasteboardItem> items = info.draggingPasteboard().items();
        if (!items.isEmpty() && bestTypeOf(items.first(), orderedDragTypes()) == QuillmarkMomentURL_UTI) {
            const QUrl url(items.first().stringForType(QuillmarkMomentURL_UTI).value_or(QString()));
            if (QMEmbeddedURLRef embedded = QMEmbeddedURL::createWithMomentURL(url))
                moving
                    = contentAnalyzer().contentBreakIndexOfEmbeddedContent(QMTextEmbeddedContent::create({ embedded }));
        }
    }
    // The breaks just before and just after the dragged content both mean no move. With the
    // content at 5, targets 5 and 6 hide the mark, while 4 and 7 show it.
    if (moving != platform::TextRange::NotFound && (target == moving || target == moving + 1)) {
        hideInsertionIndicator();
    } else {
        QWidget* indicator = insertionIndicatorView();
        // The rectangle arrives in this view's coordinates, but the mark is a child of the text
        // view's surface. toAlignedRect() rounds outwards, so a mark from 10.2 to 10.7 still
        // covers a whole pixel row instead of vanishing.
        indicator->setGeometry(convertRectToTextView(mark).toAlignedRect());
        indicator->show();
        // Other widgets on the same surface could otherwise cover the mark.
        indicator->raise();
    }
    return Qt::CopyAction;
}

void QMXEntryEditorView::draggingExited()
{
    hideInsertionIndicator();
}

// performDragOperation() leaves the mark alone, so it is this call that clears it after a drop.
void QMXEntryEditorView::draggingEnded()
{
    hideInsertionIndicator();
}

// Takes one of three routes, tried in order: media of this entry is moved, a card is pasted
// through the delegate, and the rest is retrieved and inserted as attachments. The move must be
// tested first, or media from this entry could be added a second time.
bool QMXEntryEditorView::performDragOperation(platform::DraggingInfo& info)
{
    // Tested before refuseEditsOfUneditableEntry(), which may put up an alert; a view with
    // dragging switched off refuses without one.
    if (!m_shouldAllowDragging)
        return false;
    if (refuseEditsOfUneditableEntry())
        return false;
    const qsizetype target = contentBreakIndexForYPosition(dragLocationInView(info).y());
    QWidget* source = info.draggingSource();
    if (source && isAncestorOf(source)) {
        // Media of this entry moved within it.
        for (const platform::PasteboardItem& item : info.draggingPasteboard().items()) {
            // Items that are not moments are skipped, yet the drop still counts as done.
            if (bestTypeOf(item, orderedDragTypes()) != QuillmarkMomentURL_UTI)
                continue;
            const QUrl url(item.stringForType(QuillmarkMomentURL_UTI).value_or(QString()));
            if (QMEmbeddedURLRef embedded = QMEmbeddedURL::createWithMomentURL(url))
                m_contentMutator->moveEmbeddedURL(embedded, target);
        }
        return true;
    }
    platform::Pasteboard pasteboard = info.draggingPasteboard();
    if (QMXEmbeddedContentPasteboard::hasEmbeddedContent(pasteboard)) {
        // A card of another entry lands as a paste of it would.
        QMXEntryEditorViewDelegate* host = delegate();
        // The range has length 0, so the paste inserts at the break and replaces nothing. Without
        // a delegate the drop is refused.
        return host && host->editorViewPasteWithPasteboard(*this, pasteboard, platform::TextRange(target, 0));
    }
    const std::shared_ptr<QMXPasteboardContentRetriever> retriever = QMXPasteboardContentRetriever::make(info);
    retriever->progressSheetWindow = window();
    // Holding Alt while dropping switches the metadata prompt off. The key is read now, since it
    // belongs to the drop and not to the time the results arrive.
    const bool promptToUpdateMetadata = !(info.modifiers() & Qt::AltModifier);
    // The callback may outlive the view, so it holds a guarded pointer, which turns null when the
    // view is destroyed, and not `this`.
    QPointer<QMXEntryEditorView> editor(this);
    QMEntry* entry = m_entry;
    retriever->retrieveContents(
        [editor, target, promptToUpdateMetadata, entry](const QList<QMXPasteboardResult>& results,
            const std::shared_ptr<QMXWaitForPromiseDragSheetController>& sheet) {
            // With no editor or no results nobody else would close the waiting sheet, so it is
            // dismissed here. Otherwise the sheet is handed on with the results.
            if (!editor || results.isEmpty()) {
                if (sheet)
                    sheet->dismissSheet();
                return;
            }
            editor->insertAttachmentPasteboardResults(
                results, target, QMLoggedMediaSource::dragAndDrop(), sheet, promptToUpdateMetadata, entry);
        });
    // True means the drop was accepted, not that anything has been inserted; the callback does
    // that.
    return true;
}

// ---- The text view hands its drags here first ----

bool QMXEntryEditorView::handleDraggingEntered(platform::DraggingInfo& info)
{
    // False hands the drag back to the text view. The same test is repeated when the drag is
    // updated, prepared and performed, so that one side handles the drag all the way through.
    if (dragInfoOnlyContainsStrings(info))
        return false;
    return draggingEntered(info) != Qt::IgnoreAction;
}

bool QMXEntryEditorView::handleDraggingUpdated(platform::DraggingInfo& info)
{
    if (dragInfoOnlyContainsStrings(info))
        return false;
    draggingUpdated(info);
    return true;
}

bool QMXEntryEditorView::handleDraggingEnded()
{
    draggingEnded();
    return true;
}

bool QMXEntryEditorView::handleDraggingExited()
{
    draggingExited();
    return true;
}

bool QMXEntryEditorView::handlePrepareForDragOperation(platform::DraggingInfo& info)
{
    // The text test comes first, so prepareForDragOperation() is not called for a drag that the
    // text view keeps.
    return !dragInfoOnlyContainsStrings(info) && prepareForDragOperation(info);
}

bool QMXEntryEditorView::handlePerformDragOperation(platform::DraggingInfo& info)
{
    if (dragInfoOnlyContainsStrings(info))
        return false;
    performDragOperation(info);
    // True even when performDragOperation() refused, so the text view does not go on to insert the
    // dropped media in its own way.
    return true;
}

// ---- Links ----

bool QMXEntryEditorView::editorTextViewClickedOnLink(QMXEditorTextView&, const QVariant& link, qsizetype characterIndex)
{
    // window() returns the widget itself when it has no parent window, so the comparison with
    // `this` catches an editor that was never placed in one.
    QWidget* window = this->window();
    if (!window || window == this)
        return false;
    // The link attribute may hold a QUrl or plain text; both are brought to a QUrl.
    const QUrl url = link.typeId() == QMetaType::QUrl ? link.toUrl() : QUrl(link.toString());
    // A tag link has the scheme "editor", the host "hashtag" and the tag's name as its fragment.
    // With the fragment "travel" the list is narrowed to the entry's tag of exactly that name;
    // "Travel" does not match, and with no match the criteria stay as they were.
    if (url.scheme() == QLatin1String("editor") && url.host() == QLatin1String("hashtag")) {
        // The entry list of the window (the journal window's) is filtered.
        const QMXFilter filter = QMXFilterOfWindowController(platform::WindowController::forWindow(window));
        if (filter && m_entry) {
            if (const std::shared_ptr<QMFilteredEntriesCriteria> criteria = filter->criteria()) {
                for (QMTag* tag : m_entry->tags()) {
                    if (tag->name() == url.fragment()) {
                        criteria->setTags(QSet<QMTag*> { tag });
                        break;
                    }
                }
            }
        }
        // Handled even when no filter or tag was found, since the address has a meaning only
        // inside the editor.
        return true;
    }
    // Receives the run of text around the click that carries the attribute, so the menu works on
    // the whole link and not on one character.
    platform::TextRange effective;
    const QVariant autoLink = m_textStorage->attribute(
        QMTextAttributes::autoLinkURL(), characterIndex, &effective, platform::TextRange(0, m_textStorage->length()));
    // A missing attribute gives an invalid variant, which converts to false, and the click is left
    // to the caller.
    if (!autoLink.toBool())
        return false;
    // A click at the very start of a line.
    if (contentAnalyzer().rangeOfLineTextForRange(platform::TextRange(characterIndex, 0)).location == characterIndex)
        return false;
    QMenu* menu = linkMenuForRange(effective);
    // popup() returns at once, so the menu has to live on the heap. Its parent is the editor, and
    // without this attribute closed menus would pile up until the editor is destroyed.
    menu->setAttribute(Qt::WA_DeleteOnClose);
    menu->popup(QCursor::pos());
    return true;
}

QMenu* QMXEntryEditorView::linkMenuForRange(platform::TextRange range)
{
    const QString text = m_textStorage->attributedSubstring(range).string();
    const QVariant linkValue = m_textStorage->attribute(platform::AttributeName::link, range.location);
    // When the attribute holds no QUrl the address is built from the visible text; fromUserInput()
    // gives a bare host name the http scheme.
    const QUrl url = linkValue.typeId() == QMetaType::QUrl ? linkValue.toUrl() : QUrl::fromUserInput(text);
    auto* menu = new QMenu(this);
    QAction* open = menu->addAction(
        QMXKitLocalizedString(QStringLiteral("Open"), QStringLiteral("Menu item for opening a URL.")));
    connect(open, &QAction::triggered, this, [url] { QDesktopServices::openUrl(url); });
    QMEmbeddedURLFinder finder(QStringList { QMEmbeddedURLTypePreview });
    // The preview item is offered only when the link's text holds something the finder can turn
    // into a preview.
    if (finder.haveAtLeastOneEmbeddedURL(text)) {
        QAction* preview = menu->addAction(QMXKitLocalizedString(
            QStringLiteral("Add Preview"), QStringLiteral("Menu item for adding a URL preview to their content.")));
        QPointer<QMXEntryEditorView> editor(this);
        connect(preview, &QAction::triggered, this, [editor, range] {
            if (editor)
                editor->contentMutator().takeRawUrlTextAtRangeAndReplaceOrAddAnyEmbeddedContentObjects(range);
        });
    }
    QAction* copy = menu->addAction(QMXKitLocalizedString(QStringLiteral("Copy")));
    connect(copy, &QAction::triggered, this, [text, url] {
        platform::Pasteboard& pasteboard = platform::Pasteboard::general();
        pasteboard.clearContents();
        platform::PasteboardItem item;
        item.setString(text, platform::TypeIdentifier::UTF8PlainText);
        // Text and address are two forms of one item, so a reader picks the form it understands
        // and does not receive two things.
        item.setData(url.toEncoded(), platform::TypeIdentifier::URL);
        pasteboard.writeItems({ item });
    });
    return menu;
}

// True means the edit is refused. Both branches only look for a reason to refuse; when they find
// none, the text storage still has the last word.
bool QMXEntryEditorView::refuseEditsOfUneditableEntry()
{
    // A read-only entry says why (and may offer "Edit Anyway" for later);
    // a text loaded as not editable takes nothing either.
    // Without a window on screen there is nobody to ask: refused quietly.
    QWidget* window = this->window();
    if (window == this || !window->isVisible()) {
        if (m_entry && m_entry->isReadOnly() && !m_entry->overrideFeatureFlagEditability)
            return true;
    } else if (QMXAlert::displayAlertForUneditableEntryIfNeeded(m_entry, window)) {
        return true;
    }
    return !m_textStorage->userEditable();
}
