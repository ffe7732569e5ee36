// The entry item, the entry append operations and the entry render loop.

#include "core/foundation/Appearance/QMFont.h"
#include "core/services/Books/QMBook.h"
#include "core/services/Books/QMPDFDirector.h"
#include "core/entities/Editor/Content/QMEditorContentAnalyzer.h"
#include "core/entities/Editor/Storage/QMRichTextStorage.h"
#include "core/entities/Editor/Styles/QMTextLineStyle.h"
#include "core/entities/Editor/Styles/QMTextStylist.h"
#include "core/entities/Entries/Entry/QMEntry.h"
#include "core/foundation/Logging/QMLog.h"
#include "core/services/PDFContext/QMPDFContentEntry.h"
#include "core/services/PDFContext/QMPDFContext.h"
#include "core/services/PDFContext/QMPDFLaidOutText.h"
#include "core/services/PDFContext/QMPDFPaper.h"
#include "core/entities/TextLayout/QMRichLayoutManager.h"

#include "platform/dispatch/DispatchQueue.h"

#include <cmath>

using platform::DispatchQueue;

namespace {

// Compared with a step count that goes up before the check, so 999 steps may run and the 1000th
// stops the entry with an error.
constexpr int maxRenderLoops = 999;
// Checked against the pages turned since the loop was set up. An entry whose loop starts on page 3
// may go on to page 502 and is stopped at page 503, where 503 - 3 = 500.
constexpr int maxEntryPages = 499;
constexpr double measuringViewHeight = 100000;

QString numberText(double value)
{
    return QString::number(value, 'f', 2);
}

} // namespace

std::optional<QString> QMPDFContentEntry::entryUUID() const
{
    return m_entry->uuid();
}

QMPDFStatus QMPDFContentEntry::drawQueued(const QMPDFQueuedContent& queued, QMPDFContext& context) const
{
    return context.renderEntry(queued, *m_entry, m_shouldShowAuthor);
}

// Only queues the entry. The drawing happens when the queue reaches the item and calls drawQueued,
// which leads to renderEntry, so the entry must still exist then.
void QMPDFContext::appendEntry(QMEntry& entry, bool shouldShowAuthor, Completion completion)
{
    enqueue(std::make_shared<QMPDFContentEntry>(entry, shouldShowAuthor), false, std::move(completion));
}

// The director is given shared ownership of this context, so the context must itself be held by a
// shared_ptr, as one made through create() is. The same holds for appendBook.
void QMPDFContext::appendEntriesAndWithOtherPages(const QList<QMEntry*>& entries, Completion completion)
{
    QMPDFDirector::create(shared_from_this(), std::move(completion))->doEntriesAndWithOtherPages(entries);
}

void QMPDFContext::appendBook(QMBook& book, Completion completion)
{
    QMPDFDirector::create(shared_from_this(), std::move(completion))->doBook(book);
}

// Turns the book's own settings into the style of a new context. Nothing is drawn here: the caller
// gets a context that is ready for appendBook or the other append calls.
std::shared_ptr<QMPDFContext> QMPDFContext::forBook(
    QMBook& book, const std::optional<QString>& outputPath, std::optional<qint64> webMaxPageCount)
{
    std::shared_ptr<QMPDFContext> context = create();
    Style& style = context->style();
    style.limits = Limits { 375, 399, true };
    style.useInnerMargin = true;
    style.paper = QMPDFPageSetup::ofPaper(*QMPDFPaper::defaultBookPaper());
    // A book without a font name leaves the style's font as create() set it.
    if (const QString fontName = book.font(); !fontName.isEmpty())
        style.font = fontWithName(fontName, book.fontSizeValue());
    style.useMaps = book.includeMapsValue();
    style.useCoverPage = book.includeCoverPageValue();
    style.useMonthSummaryStats = book.includeSummaryStatsValue();
    style.usePageNumbers = book.includePageNumbersValue();
    style.useText = book.includeTextValue();
    style.usePhotos = book.includePhotosValue();
    style.useVideos = book.includeVideosValue();
    style.useAudios = book.includeAudioValue();
    style.usePDFs = book.includePDFsValue();
    style.useDate = book.includeDateValue();
    style.useTime = book.includeTimeValue();
    style.useLocation = book.includeLocationValue();
    style.useWeather = book.includeWeatherValue();
    style.useTags = book.includeTagsValue();
    style.useJournal = book.includeJournalValue();
    // A web page limit replaces both default limits and keeps the soft one 25 pages below the hard
    // one. For a count of 200 the hard limit is 199 and the soft limit 174.
    if (webMaxPageCount) {
        style.limits.hardMaxPage = int(*webMaxPageCount - 1);
        style.limits.softMaxPage = int(*webMaxPageCount - 26);
    }
    if (outputPath)
        context->setPdfOutput(QMPDFDataConsumer::toFile(*outputPath));
    return context;
}

// What one entry carries from step to step, shared by the blocks posted to the main queue. The
// context is held weakly, so a waiting step does not keep it alive. The entry is a plain pointer
// and must outlive the loop.
struct QMPDFContext::RenderLoop {
    std::weak_ptr<QMPDFContext> context;
    QMEntry* entry = nullptr;
    QMPDFQueuedContent queued;
    int counter = 0;
    int startPage = 0;
    bool completed = false;

    // Sets the flag before calling out, so the flag already holds while the completion runs. It
    // does not check the flag itself: callers must see to it that an entry is completed once.
    void complete(QMPDFContext& self, const std::optional<Error>& error)
    {
        completed = true;
        if (queued.completion)
            queued.completion(queued, self, error);
    }
};

// Prepares the entry view, measures the entry, draws its header and then posts the first loop
// step. Success therefore means only that the entry was taken on: its end, good or bad, is
// reported through the queued completion. m_state.entry is set while this runs and cleared on
// every way out, and each loop step sets it again for itself.
QMPDFStatus QMPDFContext::renderEntry(const QMPDFQueuedContent& queued, QMEntry& entry, bool shouldShowAuthor)
{
    m_state.entryNum += 1;
    m_state.entry = &entry;
    const QString uuid = entry.uuid();
    debugLog(QStringLiteral("Rendering entry with uuid (%1)").arg(uuid.isEmpty() ? QStringLiteral("*nil*") : uuid));

    if (const QMPDFStatus begun = startNewPageIfNeeded(); !begun.ok()) {
        m_state.entry = nullptr;
        return begun;
    }
    const double paperWidth = m_style.paper.size.width();
    if (m_style.useInnerMargin) {
        const QMEdgeInsets odd = oddPageMargins().value_or(QMEdgeInsets::zero());
        const QMEdgeInsets even = evenPageMargins().value_or(QMEdgeInsets::zero());
        const double oddWidth = paperWidth - odd.left - odd.right;
        const double evenWidth = paperWidth - even.left - even.right;
        // The entry is laid out once at one width and cut into page slices, so both page sides
        // must offer that same width. On paper 432 wide, odd margins of 54 and 36 and even margins
        // of 36 and 54 both leave 342 and pass. A mismatch goes to the completion, while the
        // returned status is still success.
        if (!(oddWidth == evenWidth)) {
            m_state.entry = nullptr;
            if (queued.completion)
                queued.completion(queued, *this,
                    Error::appendEntry(QStringLiteral(
                        "Odd/Even margins MUST result in an entry content having the same width for each of it's "
                        "pages. You can change it per-entry, but for each entry we need the same entry content-width "
                        "for odd/even pages.")));
            return {};
        }
    }

    // The view belongs to the context and is used again for the next entry, so font, frame and
    // text margin are compared first and set only where they differ.
    QMEntryView& entryView = view();
    QMRichTextStorage& storage = entryView.textStorage();
    if (m_style.font && (!storage.defaultFont() || *storage.defaultFont() != *m_style.font))
        storage.setDefaultFont(*m_style.font);
    const QRectF paperFrame(QPointF(0, 0), m_style.paper.size);
    if (entryView.frame() != paperFrame)
        entryView.setFrame(paperFrame);
    QMRichLayoutManager& layoutManager = entryView.layoutManager();
    if (QMTextStylist* stylist = layoutManager.stylist();
        stylist && stylist->defaultIndentForBaseParagraphStyle() != m_style.paper.textMargin)
        layoutManager.setTextMargin(m_style.paper.textMargin);
    m_state.viewWidth = paperWidth - baseMargins().left - baseMargins().right;
    // Setting the paper frame above gave the view the full paper width. It is narrowed here to the
    // width between the base margins and laid out again before the entry is loaded.
    if (entryView.frame().width() != m_state.viewWidth) {
        QRectF frame = entryView.frame();
        frame.setWidth(m_state.viewWidth);
        entryView.setFrame(frame);
        entryView.forceLayout();
    }

    debugLog(QStringLiteral("Loading entry..."));
    entryView.loadEntry(entry);
    debugLog(QStringLiteral("Ensuring we only have plain code blocks..."));
    // Both clean-up steps change the loaded content, so they have to come after loadEntry and
    // before the height is measured. Otherwise the measured height would not match what is
    // printed.
    convertRenderableCodeBlocks();
    debugLog(QStringLiteral("Removing non-relevant embedded content..."));
    removeNonRelevantEmbeddedContent();
    QRectF frame = entryView.frame();
    // A very tall frame gives the whole entry room in one piece, however many pages it will fill.
    // The height is measured only after this.
    frame.setHeight(measuringViewHeight);
    entryView.setFrame(frame);
    measureEntryHeight();
    m_state.viewY = 0;

    if (const QMPDFStatus headed = drawHeader(shouldShowAuthor); !headed.ok()) {
        m_state.entry = nullptr;
        return headed;
    }
    applyFirstLineOffset();

    // The start page is read after the header is drawn, so pages begun before this point do not
    // count towards the page limit.
    auto loop
        = std::make_shared<RenderLoop>(RenderLoop { weak_from_this(), &entry, queued, 0, m_state.pageNum, false });
    // The first step runs from the main queue after this method has returned, so the completion
    // for a normally rendered entry is not called from inside this call.
    DispatchQueue::main().async([loop] { renderLoopStep(loop); });
    m_state.entry = nullptr;
    return {};
}

// Uses up some extra height before the first slice when the entry opens with a level 6 header or a
// code block. The header is tested first, and other first lines get no offset. Without a stylist
// or a style for the first line nothing changes.
void QMPDFContext::applyFirstLineOffset()
{
    QMRichLayoutManager& layoutManager = view().layoutManager();
    QMTextStylist* stylist = layoutManager.stylist();
    if (!stylist)
        return;
    const std::shared_ptr<const QMTextLineStyle> lineStyle = view().textStorage().analyzer().lineStyleAtLocation(0);
    if (!lineStyle)
        return;
    const double size = stylist->baseFont() ? stylist->baseFont()->pointSizeF() : 18;
    const QMTextStylistMetrics metrics = QMTextStylist::layoutMetrics(size);
    if (metrics.header6FirstLinePDFVerticalOffset > 0 && lineStyle->headerLevel() == 6)
        consumeHeight(metrics.header6FirstLinePDFVerticalOffset);
    else if (lineStyle->isCodeBlock() && metrics.codeBlockPadding.height() > 0)
        consumeHeight(metrics.codeBlockPadding.height());
}

// Runs one round and, unless the entry is completed, posts itself again, so other work on the main
// queue gets its turn between rounds. If the context is already gone, the loop just ends, as there
// is no context left to hand to the completion.
void QMPDFContext::renderLoopStep(const std::shared_ptr<RenderLoop>& loop)
{
    const std::shared_ptr<QMPDFContext> self = loop->context.lock();
    if (!self)
        return;
    State& state = self->m_state;
    state.entry = loop->entry;
    loop->counter += 1;

    if (loop->counter > maxRenderLoops || state.pageNum - loop->startPage > maxEntryPages) {
        const QString message = QStringLiteral(
            "A single entry (%1) has reached either 1000 render loops (%2) or 500 pages (%3). Stopping "
            "now because there is probably an infinite loop going on.")
                                    .arg(loop->entry->uuid())
                                    .arg(loop->counter)
                                    .arg(state.pageNum);
        QMLogError("%@", message);
        state.entry = nullptr;
        loop->complete(*self, Error::appendEntry(message));
        return;
    }
    // From here on the pushed context must be popped again. The ways out above and the failed push
    // itself return without a pop, and the code below has no early return.
    if (const QMPDFStatus pushed = self->pushContext(); !pushed.ok()) {
        state.entry = nullptr;
        loop->complete(*self, pushed.error());
        return;
    }

    const QMPDFStatus status = self->renderLoopRound(*loop);
    // A failed round ends the entry. The completion runs before popContext, so it still sees the
    // pushed context.
    if (!status.ok() && !loop->completed)
        loop->complete(*self, status.error());
    popContext();
    state.entry = nullptr;
    if (!loop->completed)
        DispatchQueue::main().async([loop] { renderLoopStep(loop); });
}

// Does one small piece of work: finish the entry, end a full page, or draw one slice. An ok status
// does not mean the entry is done, only that the next step may go on from the new viewY and page
// position.
QMPDFStatus QMPDFContext::renderLoopRound(RenderLoop& loop)
{
    if (renderLoopFinished(loop))
        return {};
    State& state = m_state;
    if (const QMPDFStatus begun = startNewPageIfNeeded(); !begun.ok())
        return begun;
    // The page's y runs upwards, so the space left is the current position minus the bottom of the
    // text area. Without a position it counts as 0 minus that bottom.
    double remaining = state.realPageY.value_or(0) - textAreaBottom();
    debugLog(QStringLiteral("Render Loop Start - viewY(%1) - pageY(%2) - viewHeight(%3) - entryHeight(%4) - "
                            "remainingEntryHeight(%5) - remainingViewHeight(%6) - remainingPageHeight(%7)")
                 .arg(numberText(state.viewY), numberText(state.realPageY.value_or(0)), numberText(state.viewHeight),
                     numberText(state.entryHeight), numberText(state.entryHeight - state.viewY),
                     numberText(state.viewHeight - state.viewY), numberText(remaining)));
    if (remaining <= 0)
        return endPage(true);

    const double pageMax = pageMaxViewY();
    const QRectF object = contentRectForLineOrObject(pageMax, false, true);
    remaining = std::min(remaining, state.viewHeight - state.viewY);
    double height = remaining;
    // A line or object that crosses the page end is kept whole by stopping the slice at its top.
    // With viewY 1000, a page end at 1300 and a line from 1290 to 1310, the slice is 290 high. The
    // next round starts at 1290, gets height 0 and ends the page.
    if (object.bottom() > pageMaxViewY()) {
        height = object.top() - state.viewY;
        debugLog(QStringLiteral("objMaxY(%1) goes past pageMaxY(%2), changing height from(%3) to(%4).")
                     .arg(numberText(object.bottom()), numberText(pageMaxViewY()), numberText(remaining),
                         numberText(height)));
    }
    if (height > 0)
        return drawEntrySlice(height);
    const double pageContentHeight = usablePageHeight();
    // Reached only when the object starts at or above viewY. If it is taller than a whole page,
    // moving it on would never make it fit, so the rest of this page is filled with a part of it.
    // On the next page its top lies above viewY, the height is negative and it is split again
    // until its end fits.
    if (object.height() > pageContentHeight) {
        debugLog(QStringLiteral("objHeight(%1) larger than page height (%2), splitting object.")
                     .arg(numberText(object.height()), numberText(pageContentHeight)));
        if (const QMPDFStatus drawn = drawEntrySlice(remaining); !drawn.ok())
            return drawn;
    }
    return endPage(true);
}

// True means that the completion has already been called, with a cancellation, a layout error or
// success. Cancelling is looked at first, so it takes effect between two rounds and not within a
// slice.
bool QMPDFContext::renderLoopFinished(RenderLoop& loop)
{
    State& state = m_state;
    if (state.progress && state.progress->isCancelled()) {
        debugLog(QStringLiteral("User requested to cancel append entry operation."));
        loop.complete(*this, Error::cancelled());
        return true;
    }
    if (state.viewY < state.entryHeight)
        return false;
    // The entry is printed from the one layout it was measured in; text
    // laid out again since (its view resized under it) runs on below what
    // was printed, and the entry would end cut short.
    if (const double bottom = QMPDFLaidOutTextBottom(view()); bottom > state.entryHeight + 1) {
        const QString message
            = QStringLiteral("The entry (%1) was laid out again while it was printed: its text now ends at %2 "
                             "points, below the %3 points printed, so the rest would be missing.")
                  .arg(loop.entry->uuid(), numberText(bottom), numberText(state.entryHeight));
        QMLogError("%@", message);
        loop.complete(*this, Error::appendEntry(message));
        return true;
    }
    loop.complete(*this, std::nullopt);
    return true;
}

QMPDFStatus QMPDFContext::drawEntrySlice(double height)
{
    State& state = m_state;
    // When nothing is to be painted, the positions below still move on, so the page breaks are
    // worked out in the same way.
    if (state.renderIntoContext) {
        QPainter* painter = pagePainter();
        if (painter)
            painter->save();
        const QMPDFStatus drawn = renderEntryViewSlice(painter, height);
        if (painter && painter->isActive())
            painter->restore();
        if (!drawn.ok())
            return drawn;
    }
    // The two positions run against each other: viewY grows down the entry while the page position
    // falls towards the bottom margin. A slice of 290 takes viewY from 1000 to 1290 and the page
    // position from 354 to 64. A failed slice returns above and moves neither.
    state.viewY += height;
    if (state.realPageY)
        *state.realPageY -= height;
    return {};
}
