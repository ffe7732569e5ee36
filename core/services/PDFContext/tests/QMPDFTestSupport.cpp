// The PDF tests' shared pieces: documents read back, a capturing logger, the main-queue loop and
// scripted content items.
#include "core/services/PDFContext/tests/QMPDFTestSupport.h"

#include "core/entities/Body/QMEditorTextToNodes.h"
#include "core/entities/Editor/Embedded/QMMomentURL.h"
#include "core/entities/Body/QMRichTextJSONDocument.h"
#include "core/services/DataModel/tests/QMTestStore.h"
#include "core/entities/Editor/Content/QMEditorContentBuilder.h"
#include "core/entities/Entries/Entry/QMEntry.h"
#include "core/foundation/Logging/QMLog.h"
#include "core/foundation/Logging/QMLogFormatter.h"

#include "platform/dispatch/MainQueueRunner.h"
#include "platform/logging/Log.h"

#include <gtest/gtest.h>

#include <chrono>

namespace pdftest {

// Gives null when poppler can't load the bytes, so callers check before use.
std::unique_ptr<Poppler::Document> readPDF(const QByteArray& bytes)
{
    return Poppler::Document::loadFromData(bytes);
}

// Unreadable bytes give an empty list rather than a failure, so a test should check the page count
// before indexing. The null rectangle asks poppler for the whole page, and `simplified()` turns
// line breaks and runs of spaces into single spaces, so expected texts are written on one line.
QStringList pageTexts(const QByteArray& bytes)
{
    QStringList texts;
    const std::unique_ptr<Poppler::Document> document = readPDF(bytes);
    if (!document)
        return texts;
    for (int i = 0; i < document->numPages(); ++i)
        texts.append(document->page(i)->text(QRectF()).simplified());
    return texts;
}

// Messages arrive from the logging side while a test reads them, so `lines` is touched only under
// `mutex`.
class LogCapture::Sink : public platform::Logger {
public:
    void logMessage(const platform::LogMessage& message) override
    {
        std::lock_guard lock(mutex);
        lines.append(message.message);
    }
    mutable std::mutex mutex;
    QStringList lines;
};

// The old level is saved in the initializer list, before the body raises it. The formatter is
// shared, so nested captures have to end in reverse order for the first level to come back.
LogCapture::LogCapture()
    : m_sink(std::make_shared<Sink>())
    , m_savedLevel(QMLogFormatter::defaultFormatter()->logLevel())
{
    QMLogFormatter::defaultFormatter()->setLogLevel(QMLogLevelAll);
    platform::Log::addLogger(m_sink);
}

LogCapture::~LogCapture()
{
    // Flushed while the sink is still installed, so messages already queued reach it before it is
    // removed.
    platform::Log::flush();
    platform::Log::removeLogger(m_sink);
    QMLogFormatter::defaultFormatter()->setLogLevel(m_savedLevel);
}

QStringList LogCapture::lines() const
{
    // Flushed before the lock is taken: `logMessage` needs the same mutex, so waiting for the
    // queue while holding it could block forever.
    platform::Log::flush();
    std::lock_guard lock(m_sink->mutex);
    return m_sink->lines;
}

bool runUntil(const std::function<bool()>& done)
{
    return platform::runMainQueueUntil(done, std::chrono::seconds(60));
}

std::shared_ptr<QMPDFContext> makeContext(const QMPDFContextLimits& limits)
{
    std::shared_ptr<QMPDFContext> context = QMPDFContext::create();
    context->style().paper = QMPDFPageSetup::withSize(QSizeF(300, 400), 20);
    context->style().usePageNumbers = true;
    context->style().useInnerMargin = false;
    context->setLimits(limits);
    return context;
}

QString numberedLines(const QString& label, int count)
{
    QStringList lines;
    for (int i = 1; i <= count; ++i)
        lines.append(QStringLiteral("%1 line %2 end").arg(label).arg(i));
    return lines.join('\n');
}

QMEntry* makeEntry(QMTestStore& store, const QString& text)
{
    QMEntry* entry = QMEntry::insertInManagedObjectContext(&store.mainContext());
    entry->setMarkdownText(text);
    // The zone is passed twice, inside the date and beside it. Paris is still on winter time that
    // day, so the instant is 08:30 UTC.
    entry->setCreationDate(
        QDateTime(QDate(2021, 3, 14), QTime(9, 30), QTimeZone("Europe/Paris")), QTimeZone("Europe/Paris"));
    return entry;
}

QMEmbeddedURLRef momentURL(const QString& type, const QString& id)
{
    return QMEmbeddedURL::createWithMomentURL(urlWithMomentType(type, id));
}

void setRichBody(QMEntry& entry, const QString& before, const QList<QMEmbeddedURLRef>& urls, const QString& after)
{
    platform::MutableAttributedString text;
    text.append(platform::AttributedString(before));
    text.append(QMEditorContentBuilder::attributedTextForInsertingEmbeddedContent(QMTextEmbeddedContent::create(urls)));
    text.append(platform::AttributedString(after));
    setRichBody(entry, text);
}

void setRichBody(QMEntry& entry, const platform::AttributedString& text)
{
    entry.setRichTextJSON(QMEditorTextToNodes::document(text).jsonString());
}

Rendered renderList(QMPDFContext& context, const QList<QMEntry*>& entries)
{
    Rendered result;
    // Counts callbacks still to come: with three entries it goes 3, 2, 1, 0, and only the last
    // sets `done`. The list must not be empty, as without a callback `done` stays false until the
    // wait gives up.
    qsizetype pending = entries.size();
    for (QMEntry* entry : entries)
        context.appendEntry(*entry, false, [&](const std::optional<QMPDFContextError>& error) {
            if (error && !result.error)
                result.error = error;
            result.done = --pending == 0;
        });
    // The callbacks hold references to `result` and `pending`, which live in this call, so it
    // waits for them before closing the context and returning.
    EXPECT_TRUE(runUntil([&] { return result.done; }));
    EXPECT_TRUE(context.close().ok());
    return result;
}

QMPDFStatus PagesContent::drawContent(QMPDFContext& context) const
{
    for (int i = 1; i <= m_pages; ++i) {
        // Each round first ends the page left open by the round or item before, then begins its
        // own. Two pages thus make two `endPage` calls and leave the second page open;
        // `m_endLastPage` adds a third call.
        QMPDFStatus status = context.endPage(true);
        if (status.ok())
            status = context.startNewPageIfNeeded();
        if (!status.ok())
            return status;
        context.drawString(
            platform::AttributedString(QStringLiteral("%1 page %2").arg(m_label).arg(i)), QPointF(-1, -1), true);
        // Uses up the whole page height, so whatever is drawn next can't share this page.
        context.consumeHeight(context.usablePageHeight());
    }
    if (m_endLastPage)
        return context.endPage(true);
    return {};
}

} // namespace pdftest
