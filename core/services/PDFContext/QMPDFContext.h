#pragma once
// The paged PDF renderer: one context produces one PDF document.
//
// Callers create a context (with an entry view, or the default one), point
// its output at a file or leave it in memory, append content, and close it
// once the last completion has fired. Appended items run one at a time on the
// main queue; with a hard page limit each is first measured in a probe
// context so that a document ends at an item boundary between its soft and
// hard limits.
//
// Page coordinates are points with the origin at the paper's bottom-left
// corner and y upwards (realPageY falls as content is placed); entry-view
// coordinates have the origin at the top left and y downwards.
//
// Thread: the main thread; enqueue() from another thread hops there.

#include "qmcoreservices_export.h"
#include "core/services/PDFContext/QMEntryView.h"
#include "core/services/PDFContext/QMPDFContent.h"
#include "core/services/PDFContext/QMPDFContextError.h"
#include "core/services/PDFContext/QMPDFContextState.h"
#include "core/services/PDFContext/QMPDFContextStyle.h"
#include "core/services/PDFContext/QMPDFDocument.h"
#include "core/services/PDFContext/QMPDFProgress.h"

#include "platform/text/AttributedString.h"

#include "core/entities/Editor/Embedded/QMEmbeddedURL.h"
#include "core/entities/Places/QMLocationFormatter.h"
#include "core/entities/Editor/Embedded/QMTextEmbeddedContent.h"

#include <QByteArray>
#include <QImage>
#include <QList>
#include <QPointF>
#include <QRectF>
#include <QSet>
#include <QString>

#include <functional>
#include <memory>
#include <optional>

class QMBook;
class QMEmbeddedContentHandler;
class QMEntry;
class QPainter;

namespace platform {
class ManagedObjectContext;
}

// The drawing surface of a context's documents: one per context, made on
// first use and kept, always drawing into the document open now.
class QMCORESERVICES_EXPORT QMPDFGraphicsContext {
public:
    explicit QMPDFGraphicsContext(const QMPDFContext& owner)
        : m_owner(owner)
    {
    }
    // The painter of the open page; null while no page is open.
    QPainter* painter() const;
    const QMPDFContext& owner() const { return m_owner; }

private:
    const QMPDFContext& m_owner;
};

class QMCORESERVICES_EXPORT QMPDFContext : public std::enable_shared_from_this<QMPDFContext> {
    struct PrivateKey {
        explicit PrivateKey() = default;
    };

public:
    using State = QMPDFContextState;
    using Style = QMPDFContextStyle;
    using Limits = QMPDFContextLimits;
    using Error = QMPDFContextError;
    using Completion = QMPDFQueuedContent::OriginalCompletion;
    using EntryViewGenerator = std::function<std::shared_ptr<QMEntryView>()>;

    // The layout settings a context gives its entry view.
    static constexpr double entryViewTextMargin = 51;

    // With `view`, or else the default generator's view; the process stops
    // when both are missing (a programming error).
    static std::shared_ptr<QMPDFContext> create(std::shared_ptr<QMEntryView> view = nullptr);
    // A throw-away context that measures for `real`: the same view, the
    // discarding output, a copy of real's state with nothing drawn and no
    // debug lines. Fails when its document or first page cannot be made.
    static QMPDFStatus createProbe(QMPDFContext& real, std::shared_ptr<QMPDFContext>* probe);
    // A context for a printed book: the default entry view, the book paper,
    // limits soft 375 and hard 399 with probing (with a print service's
    // `maxPageCount`: that less 26 and less 1), inner margins, the book's
    // font and content switches; writing to `outputPath` when given.
    static std::shared_ptr<QMPDFContext> forBook(QMBook& book, const std::optional<QString>& outputPath = std::nullopt,
        std::optional<qint64> webMaxPageCount = std::nullopt);

    QMPDFContext(PrivateKey, std::shared_ptr<QMEntryView> view);
    // Closes the document; a failure only goes to the debug log.
    ~QMPDFContext();
    QMPDFContext(const QMPDFContext&) = delete;
    QMPDFContext& operator=(const QMPDFContext&) = delete;

    // Made by the core at start: the headless entry view. An application may
    // install its own editor view instead.
    static EntryViewGenerator defaultEntryViewGenerator();
    static void setDefaultEntryViewGenerator(EntryViewGenerator generator);

    QMEntryView& view() const { return *m_view; }
    // Made with the context; the entry header's place text uses it.
    const QMLocationFormatter& locationFormatter() const { return m_locationFormatter; }
    const std::shared_ptr<QMEntryView>& sharedView() const { return m_view; }

    // ---- Progress ----
    // Created on first use with a total of 0. Its total grows by one per
    // enqueued item (or takes a credit), its completed count by one per
    // finished item; cancelling it stops the queue.
    std::shared_ptr<QMPDFProgress> progress();
    void setProgress(std::shared_ptr<QMPDFProgress> progress) { m_state.progress = std::move(progress); }
    // Raises the total by `credit` at once; the next `credit` enqueues then
    // leave it. Overflow ends the process.
    void addProgressTotalCredit(qint64 credit);
    qint64 progressTotalUnitCountCredit() const { return m_progressTotalUnitCountCredit; }

    // ---- Style and state ----
    bool log() const { return m_state.log; }
    void setLog(bool log) { m_state.log = log; }
    const Limits& limits() const { return m_style.limits; }
    void setLimits(const Limits& limits) { m_style.limits = limits; }
    // The style given to every item appended from now on.
    Style& style() { return m_style; }
    const Style& style() const { return m_style; }
    void setStyle(Style style) { m_style = std::move(style); }
    State& state() { return m_state; }
    const State& state() const { return m_state; }

    // ---- Output and document ----
    const std::shared_ptr<QMPDFDataConsumer>& pdfOutput() const { return m_pdfOutput; }
    // Drops the default buffer and closes an open document (which finishes
    // on the output it started with); a failed close is logged and the
    // document forgotten.
    void setPdfOutput(std::shared_ptr<QMPDFDataConsumer> output);
    // The buffer the context made for a document started without output;
    // holds the finished PDF after close().
    std::shared_ptr<const QByteArray> pdfOutputDefaultMutableData() const { return m_pdfOutputDefaultMutableData; }
    // Starts a document on the output (a new buffer without one); closes an
    // open one first.
    QMPDFStatus makePDFContext();
    // The drawing surface, starting a document when none was ever started.
    QMPDFStatus graphicsContext(QMPDFGraphicsContext** graphics);
    // The document open now, if any.
    QMPDFDocument* document() const { return m_pdf.get(); }
    // Ends the open page with its number and finishes the document. Closing
    // a context that drew nothing writes a document without pages; a second
    // close does nothing.
    QMPDFStatus close();

    // The localised pattern for the entry header's date from the style's date
    // and time switches; none when nothing is to be shown.
    std::optional<QString> headerDateFormat(bool includeTime) const;

    // ---- Context stack and debug log ----
    static QMPDFContext* currentContext();
    static bool isActive();
    // The drawing surface that is current now (none outside PDF drawing).
    static QMPDFGraphicsContext* currentGraphicsContext();
    // Makes this context current: applies currentQueuedContentStyle and its
    // drawing surface. On failure nothing is pushed.
    QMPDFStatus pushContext();
    // Undoes the latest push (restores that context's style and the surface
    // that was current before); nothing on an empty stack.
    static void popContext();
    // One diagnostic line, with the page and entry numbers, when log is on.
    void debugLog(const QString& message) const;
    // The text of that line (without the log's own prefix).
    QString debugLine(const QString& message) const;

    // ---- Page geometry and lifecycle ----
    QMEdgeInsets baseMargins() const { return m_style.paper.baseMargins; }
    std::optional<QMEdgeInsets> oddPageMargins() const;
    std::optional<QMEdgeInsets> evenPageMargins() const;
    // The odd or even insets by the parity of pageNum (0 counts as even).
    std::optional<QMEdgeInsets> innerMarginInsets() const;
    double textAreaTop() const;
    double textAreaBottom() const;
    double textColumnLeft() const;
    double textColumnRight() const;
    double textColumnWidth() const;
    double usablePageHeight() const;

    QMPDFStatus beginPage();
    // Begins the next page when one is pending; limitsBreached at the hard
    // limit (the page stays pending).
    QMPDFStatus startNewPageIfNeeded();
    // Ends the open page, with its number when asked; nothing without one.
    QMPDFStatus endPage(bool drawPageNumber);
    void drawFooter();
    // Draws `string` in the text column hanging below y. Advancing: at the
    // column's left edge and realPageY, then lowers realPageY by its height.
    // A negative x means the column's left edge; a negative y means realPageY
    // (and advancing).
    void drawString(const platform::AttributedString& string, const QPointF& point, bool advancing);
    // The height drawString gives `string` when drawn from x.
    double measuredStringHeight(const platform::AttributedString& string, double x) const;
    void consumeHeight(double height);

    // ---- Content queue ----
    // Enqueues at the end; `completion` is called once on the main queue.
    void appendContent(QMPDFContentRef content, Completion completion);
    void enqueue(QMPDFContentRef content, bool atFront, Completion completion);
    // Empties the queue and tells every removed item's caller `error`.
    void failAllQueuedContent(const Error& error);
    void executeNextQueuedContent();
    void execute(const QMPDFQueuedContent& queued);
    void fail(const QMPDFQueuedContent& queued, const Error& error);
    // The completion of every item of a real context.
    void queuedContentFinished(const QMPDFQueuedContent& queued, const std::optional<Error>& error);

    // ---- Entries ----
    // Enqueues one entry item at the end; `completion` once with its result.
    void appendEntry(QMEntry& entry, bool shouldShowAuthor, Completion completion);
    // The whole document for the entries (QMPDFDirector): title page,
    // summaries, then the entries month by month; `completion` once when all
    // are done: nothing, the one error, or multipleErrors. Needs the shared
    // data model (else noDataModel at once).
    void appendEntriesAndWithOtherPages(const QList<QMEntry*>& entries, Completion completion);
    // The same for a book's entries, in the book's colour and title.
    void appendBook(QMBook& book, Completion completion);
    // Loads, prepares, measures and heads the entry, then prints it slice by
    // slice, one main-queue step each; `queued.completion` reports the end.
    QMPDFStatus renderEntry(const QMPDFQueuedContent& queued, QMEntry& entry, bool shouldShowAuthor);
    // Lays the loaded entry out and sets entryHeight and viewHeight.
    void measureEntryHeight();
    // Moves the position down for a first line that is a level-6 header or a
    // code block, as the stylist's metrics ask.
    void applyFirstLineOffset();

    // ---- Entry header ----
    // Draws the header of state().entry and decides whether the entry starts
    // on this page or the next.
    QMPDFStatus drawHeader(bool showAuthor);
    // The header's text, before it is placed.
    platform::AttributedString headerString(bool showAuthor) const;
    double entryTextHeight();
    struct NearPageTop {
        double threshold;
        bool isNear;
    };
    // Whether the position is still within the top tenth of the paper below
    // the top of the text area.
    NearPageTop nearPageTop() const;

    // ---- Placement and page breaks (entry-view coordinates) ----
    // The lowest entry-view y that still fits on the current page.
    double pageMaxViewY() const;
    QRectF contentRectForLineOrObject(double atY, bool useCurrentViewY, bool allowResize);
    struct PageEndFullWidthContentRectResult {
        enum class Kind { foundRect, requiresRemeasurement, notFound };
        Kind kind = Kind::notFound;
        QRectF rect;
    };
    PageEndFullWidthContentRectResult pageEndFullWidthContentRect(QMEmbeddedContentHandler& handler, bool allowResize);
    // Draws the next `height` points of the entry view at the position (or
    // its media full-bleed, ending the page).
    QMPDFStatus renderEntryViewSlice(QPainter* painter, double height);
    // Makes the allow-listed links of the entry text inside the band
    // `viewRect` (entry-view coordinates) clickable where the band was drawn
    // with its top left at `topLeft`; other links stay plain text.
    void drawEntryLinks(QPainter& painter, const QRectF& viewRect, const QPointF& topLeft);

    // ---- Embedded content ----
    void convertRenderableCodeBlocks();
    // Removes what the style leaves out, and attachments without data.
    void removeNonRelevantEmbeddedContent();
    using LaidOutMedia = std::vector<std::pair<QMEmbeddedContentIndexPath, QRectF>>;
    // Draws each item's picture into its rectangle (paper coordinates, origin
    // top left); true when any picture was obtained.
    bool drawLaidOutMedia(QPainter& painter, const LaidOutMedia& layout, const QMTextEmbeddedContent& content);
    QImage imageForEmbeddedURL(const QMEmbeddedURL& url);
    // The objects of `urls` to leave out: of a kind in `types`, or (with a
    // context) attachments whose file data is missing; in input order.
    static QList<QMEmbeddedURLRef> embeddedURLsToDrop(const QList<QMEmbeddedURLRef>& urls,
        const QSet<QMEmbeddedURLType>& types, platform::ManagedObjectContext* context);
    // True when the slice holds only one photo and video group, now drawn
    // full-bleed over the rest of the page.
    bool drawFullBleedIfPossible(const QRectF& viewRectToRender);
    // Its steps: the slice without a line its top only grazes; the one group
    // the slice shows besides blank lines; the pictures it shows, each whole
    // and a photo or a video; the page's space left; those pictures grown to
    // fill it. Each logs why it gives up and answers nothing.
    QRectF fullBleedSlice(const QRectF& viewRectToRender);
    std::shared_ptr<const QMTextEmbeddedContent> fullBleedGroup(const QRectF& slice);
    std::optional<LaidOutMedia> fullBleedItems(const QMTextEmbeddedContent& content, const QRectF& slice);
    QRectF fullBleedSpace();
    LaidOutMedia fullBleedStretched(LaidOutMedia kept, const QRectF& space);

private:
    struct RenderLoop;
    static void renderLoopStep(const std::shared_ptr<RenderLoop>& loop);
    // One round of the render loop: the entry printed or cancelled (see
    // renderLoopFinished), else the next slice drawn or the page ended.
    QMPDFStatus renderLoopRound(RenderLoop& loop);
    // Completes `loop` when the user cancelled or the whole entry is printed.
    bool renderLoopFinished(RenderLoop& loop);
    // Draws `height` more of the entry view onto the page (when rendering
    // for real) and moves on by it.
    QMPDFStatus drawEntrySlice(double height);
    QMPDFContext(PrivateKey, std::shared_ptr<QMEntryView> view, bool configureView);
    void configureEntryView();
    QMPDFStatus closeDocument();
    void runTopQueuedContent();
    void runForReal();
    void continueProbe(const std::shared_ptr<QMPDFContext>& probe, int tested,
        const std::optional<QMPDFQueuedContent>& finished, const std::optional<Error>& result);
    bool reachedLimit(const std::optional<int>& limit) const;
    QPainter* pagePainter() const;
    static void setCurrentGraphicsContext(QMPDFGraphicsContext* graphics);

    friend class QMPDFGraphicsContext;

    std::shared_ptr<QMEntryView> m_view;
    qint64 m_progressTotalUnitCountCredit = 0;
    Style m_style;
    std::shared_ptr<QMPDFDataConsumer> m_pdfOutput;
    std::shared_ptr<QByteArray> m_pdfOutputDefaultMutableData;
    std::unique_ptr<QMPDFDocument> m_pdf;
    State m_state;
    std::unique_ptr<QMPDFGraphicsContext> m_graphics;
    QMLocationFormatter m_locationFormatter;
};
