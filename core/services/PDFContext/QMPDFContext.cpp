// The paged PDF renderer's context: its default entry view, creation, configuration, progress and
// appended content.
#include "core/services/PDFContext/QMPDFContext.h"

#include "core/foundation/Appearance/QMFont.h"
#include "core/entities/Editor/Content/QMEditorRichContentMutator.h"
#include "core/entities/Editor/Storage/QMRichTextStorage.h"
#include "core/entities/Editor/Styles/QMTextStylist.h"
#include "core/entities/EditorSupport/QMEditorContentFixer.h"
#include "core/foundation/Logging/QMLog.h"
#include "core/services/PDFContext/QMHeadlessEntryView.h"
#include "core/services/PDFContext/QMPDFPrefs.h"
#include "core/entities/TextLayout/QMRichLayoutManager.h"

#include <unicode/dtptngen.h>
#include <unicode/locid.h>

#include <cstdlib>
#include <limits>

namespace {

// The generator lives in a function-local static, built on the first call, so it does not depend
// on the initialisation order of other files. It is returned by reference because the setter
// assigns through it.
QMPDFContext::EntryViewGenerator& generatorSlot()
{
    // The core's own view, so that book contexts and directors made without
    // a view work in every process.
    static QMPDFContext::EntryViewGenerator generator = [] { return QMHeadlessEntryView::make(); };
    return generator;
}

} // namespace

QMPDFContext::EntryViewGenerator QMPDFContext::defaultEntryViewGenerator()
{
    // Returns a copy; changing it does not affect the installed generator.
    return generatorSlot();
}

void QMPDFContext::setDefaultEntryViewGenerator(EntryViewGenerator generator)
{
    generatorSlot() = std::move(generator);
}

std::shared_ptr<QMPDFContext> QMPDFContext::create(std::shared_ptr<QMEntryView> view)
{
    return std::make_shared<QMPDFContext>(PrivateKey {}, std::move(view));
}

QMPDFContext::QMPDFContext(PrivateKey key, std::shared_ptr<QMEntryView> view)
    : QMPDFContext(key, std::move(view), true)
{
}

// With configureView false, the view keeps its present settings and m_style its default font.
QMPDFContext::QMPDFContext(PrivateKey, std::shared_ptr<QMEntryView> view, bool configureView)
    : m_view(std::move(view))
    , m_style(Style::defaultStyle())
{
    if (!m_view) {
        // The slot holds an empty function if one was installed, so it is tested before the call.
        if (const EntryViewGenerator& generator = generatorSlot())
            m_view = generator();
    }
    if (!m_view)
        qFatal(
            "QMPDFContext.init(viewHandler:) was passed nil and QMPDFContext.defaultEntryViewGenerator was also nil.");
    if (configureView)
        configureEntryView();
}

void QMPDFContext::configureEntryView()
{
    QMRichTextStorage& storage = m_view->textStorage();
    const double size = QMPDFPrefs::shared().fontSizeOrSystemSize();
    // A preferred font is taken as it is. Otherwise the storage's default font is resized to the
    // preferred size, and without one the system font of that size is used.
    if (std::optional<QFont> font = QMPDFPrefs::shared().font()) {
        m_style.font = font;
    } else if (storage.defaultFont()) {
        QFont font = *storage.defaultFont();
        font.setPointSizeF(size);
        m_style.font = font;
    } else {
        m_style.font = systemFontOfSize(size);
    }

    const QRectF paperFrame(QPointF(0, 0), m_style.paper.size);
    // The view is resized only when its frame differs from the paper, since setting the frame also
    // resizes the text container.
    if (m_view->frame() != paperFrame)
        m_view->setFrame(paperFrame);

    QMRichLayoutManager& layoutManager = m_view->layoutManager();
    layoutManager.setTextMargin(entryViewTextMargin);
    // The document's text stays text a reader can search and copy.
    layoutManager.setUsesLigatures(false);
    if (QMTextStylist* stylist = storage.stylist()) {
        stylist->setMakeLinksNonClickable(false);
        stylist->setStyleForPDF(true);
        stylist->setAdjustTabStopsBy(18);
    }
    platform::ParagraphStyle paragraph;
    paragraph.lineSpacing = 5;
    paragraph.paragraphSpacingBefore = 0;
    paragraph.paragraphSpacing = 0;
    storage.setDefaultParagraphStyle(paragraph);
    layoutManager.setEmbeddedContentMargin(QMEdgeInsets::zero());
    if (QMEditorRichContentMutator* mutator = storage.mutator())
        mutator->fixer().setTrimBlankLinesFromEnds(true);
}

QMPDFContext::~QMPDFContext()
{
    // Remembered because closing may make this context's surface current, and the caller's surface
    // has to come back afterwards.
    QMPDFGraphicsContext* previous = currentGraphicsContext();
    if (m_pdf || m_state.realPageY) {
        // The last page's number goes onto this document's own page, whatever
        // context is current now.
        if (m_graphics)
            setCurrentGraphicsContext(m_graphics.get());
        const QMPDFStatus closed = closeDocument();
        if (!closed.ok())
            debugLog(QStringLiteral("Unable to close PDF: ") + closed.error().description());
    }
    // If this context's own surface was current, it is about to be destroyed, so nothing stays
    // current. Any other surface is put back.
    setCurrentGraphicsContext(m_graphics && previous == m_graphics.get() ? nullptr : previous);
}

// MARK: Progress

std::shared_ptr<QMPDFProgress> QMPDFContext::progress()
{
    if (!m_state.progress)
        m_state.progress = std::make_shared<QMPDFProgress>(0);
    return m_state.progress;
}

void QMPDFContext::addProgressTotalCredit(qint64 credit)
{
    qint64 newCredit = 0;
    qint64 newTotal = 0;
    const std::shared_ptr<QMPDFProgress> current = progress();
    // Both sums are checked before either is stored. A credit of 5 on a total of 2 gives a total
    // of 7 and raises the credit by 5.
    if (__builtin_add_overflow(m_progressTotalUnitCountCredit, credit, &newCredit)
        || __builtin_add_overflow(current->totalUnitCount(), credit, &newTotal))
        qFatal("QMPDFContext: progress credit overflow");
    m_progressTotalUnitCountCredit = newCredit;
    current->setTotalUnitCount(newTotal);
}

// MARK: Output and document

void QMPDFContext::setPdfOutput(std::shared_ptr<QMPDFDataConsumer> output)
{
    // Dropping the buffer here is why makePDFContext() stores its own buffer only after calling
    // this method.
    m_pdfOutputDefaultMutableData.reset();
    if (m_pdf) {
        // The open document is closed before m_pdfOutput is replaced. A failure is only logged, as
        // this method returns no status, and the new output is set regardless.
        if (!m_pdf->close())
            QMLogError("%@",
                QStringLiteral("Some sort of error (%1) happened while closing PDF context during a call to set "
                               "QMPDFContext.pdfOutput, just setting internal CGContext to nil.")
                    .arg(Error::cgContext(QStringLiteral("the document could not be written")).description()));
        m_pdf.reset();
    }
    m_pdfOutput = std::move(output);
}

QMPDFStatus QMPDFContext::makePDFContext()
{
    if (m_pdf) {
        // A failed close returns before a new document is opened.
        const QMPDFStatus closed = closeDocument();
        if (!closed.ok())
            return closed;
    }
    std::shared_ptr<QByteArray> defaultData;
    if (!m_pdfOutput) {
        defaultData = std::make_shared<QByteArray>();
        setPdfOutput(QMPDFDataConsumer::toData(defaultData));
        // Must follow setPdfOutput(), which clears this member; in the other order the caller
        // could not get at the finished PDF.
        m_pdfOutputDefaultMutableData = defaultData;
    }
    std::unique_ptr<QMPDFDocument> document = QMPDFDocument::open(m_pdfOutput);
    if (!document) {
        return Error::dataConsumer(
            QStringLiteral("Did not have or could not allocate a CGDataConsumer for pdf context to use."));
    }
    // Page numbering and the soft limit start over with each document, but only once opening has
    // succeeded; a failed open leaves this state alone.
    m_state.pageNum = 0;
    m_state.ignoreSoftLimit = false;
    m_pdf = std::move(document);
    return {};
}

QMPDFStatus QMPDFContext::graphicsContext(QMPDFGraphicsContext** graphics)
{
    // Once the surface exists it is returned without looking at m_pdf, so success does not mean
    // that a document is open. After a close, the surface's painter() is null until a page is open
    // again.
    if (!m_graphics) {
        if (!m_pdf) {
            const QMPDFStatus made = makePDFContext();
            if (!made.ok())
                return made;
        }
        if (!m_pdf)
            return Error::cgContext(
                QStringLiteral("After attempting to allocate pdf-style CGContext, we did not end up with one."));
        // The surface holds a reference to this context and asks for the painter on each call, so
        // it can outlive single documents but not the context.
        m_graphics = std::make_unique<QMPDFGraphicsContext>(*this);
    }
    if (graphics)
        *graphics = m_graphics.get();
    return {};
}

QPainter* QMPDFGraphicsContext::painter() const
{
    return m_owner.pagePainter();
}

QPainter* QMPDFContext::pagePainter() const
{
    // The document and its open page are checked before its painter is asked for; callers get null
    // rather than a painter that cannot draw.
    if (!m_pdf || !m_pdf->isPageOpen() || !m_pdf->painter().isActive())
        return nullptr;
    return &m_pdf->painter();
}

QMPDFStatus QMPDFContext::closeDocument()
{
    // An open page has to be ended before the document. If that fails, the method returns early
    // and the document stays open.
    if (m_state.realPageY) {
        const QMPDFStatus ended = endPage(true);
        if (!ended.ok())
            return ended;
    }
    if (m_pdf) {
        debugLog(QStringLiteral("Closing PDF"));
        const bool written = m_pdf->close();
        // The reason is read before the reset, which destroys the document holding it. The reset
        // happens even when writing failed, so a second close finds nothing to do.
        const std::optional<QMError> reason = m_pdf->closeError();
        m_pdf.reset();
        // The system's reason travels along: a full disk is no drawing fault.
        if (!written && reason)
            return Error::unknown(*reason);
        if (!written)
            return Error::dataConsumer(QStringLiteral("The PDF document could not be written to its output."));
    }
    return {};
}

QMPDFStatus QMPDFContext::close()
{
    // Ending the page draws its number, so this context is made current first.
    const QMPDFStatus pushed = pushContext();
    if (!pushed.ok())
        return pushed;
    const QMPDFStatus closed = closeDocument();
    // Popped whether or not closing succeeded, which keeps the context stack balanced.
    popContext();
    return closed;
}

// MARK: Header date

std::optional<QString> QMPDFContext::headerDateFormat(bool includeTime) const
{
    static const QString dateAndTime = QStringLiteral("EEEE, MMM d, y \u2022 h:mm");
    static const QString timeOnly = QStringLiteral("h:mm");
    static const QString dateOnly = QStringLiteral("EEEE, MMM d, y");
    const QString* chosen = nullptr;
    // With includeTime and both switches on, date and time are shown; with only the time switch
    // on, just the time. Without includeTime the time switch has no effect: date on gives the
    // date, date off gives nothing.
    if (includeTime && m_style.useDate && m_style.useTime)
        chosen = &dateAndTime;
    else if (includeTime && m_style.useTime)
        chosen = &timeOnly;
    else if (m_style.useDate)
        chosen = &dateOnly;
    if (!chosen)
        return std::nullopt;

    UErrorCode status = U_ZERO_ERROR;
    std::unique_ptr<icu::DateTimePatternGenerator> generator(
        icu::DateTimePatternGenerator::createInstance(icu::Locale::getDefault(), status));
    // Without a usable generator, the fixed template is returned unlocalised; a failed lookup for
    // a single part falls back the same way.
    if (U_FAILURE(status) || !generator)
        return *chosen;
    // A skeleton holds fields only: the date and the time of the combined
    // template are localised apart and joined by its separator.
    const auto localised = [&](const QString& skeletonText) -> QString {
        UErrorCode fieldStatus = U_ZERO_ERROR;
        // Qt and ICU both store UTF-16, so the text is passed on without conversion; ICU copies it
        // here.
        const icu::UnicodeString skeleton(
            reinterpret_cast<const UChar*>(skeletonText.utf16()), int32_t(skeletonText.size()));
        const icu::UnicodeString pattern = generator->getBestPattern(skeleton, fieldStatus);
        if (U_FAILURE(fieldStatus))
            return skeletonText;
        // Copies the characters, as the ICU pattern is destroyed when the lambda returns.
        return QString(reinterpret_cast<const QChar*>(pattern.getBuffer()), pattern.length());
    };
    // Comparing pointers is enough, because chosen points at one of the three statics above.
    if (chosen == &dateAndTime)
        return localised(dateOnly) + QStringLiteral(" \u2022 ") + localised(timeOnly);
    return localised(*chosen);
}
