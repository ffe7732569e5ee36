#pragma once
// Shared pieces of the PDF tests: documents read back with poppler, a
// logger that keeps the lines, the main-queue loop, and content items that
// draw a scripted number of pages.

#include "core/services/PDFContext/QMPDFContext.h"

#include "core/entities/Editor/Embedded/QMEmbeddedURL.h"

#include "platform/logging/Logger.h"
#include "platform/text/AttributedString.h"

#include <poppler/qt6/poppler-qt6.h>

#include <QStringList>

#include <functional>
#include <memory>
#include <mutex>
#include <optional>

class QMEntry;
class QMTestStore;

namespace pdftest {

std::unique_ptr<Poppler::Document> readPDF(const QByteArray& bytes);
// The text of every page, in order.
QStringList pageTexts(const QByteArray& bytes);

// Keeps every message logged while it is installed, with debug lines on.
class LogCapture {
public:
    LogCapture();
    ~LogCapture();
    // Waits for the log queue, then the messages so far.
    QStringList lines() const;

private:
    class Sink;
    std::shared_ptr<Sink> m_sink;
    unsigned long m_savedLevel;
};

// Runs the main queue until `done`; false when it never came.
bool runUntil(const std::function<bool()>& done);

// A context on a 300 x 400 paper with 20-point margins and no text margin,
// page numbers on, its debug lines on.
std::shared_ptr<QMPDFContext> makeContext(const QMPDFContextLimits& limits = {});

// "<label> line <n> end" for n = 1…count, one per line.
QString numberedLines(const QString& label, int count);
// A new entry of `text` (markdown) made on Sunday 14 March 2021, 9:30 in Paris.
QMEntry* makeEntry(QMTestStore& store, const QString& text);
QMEmbeddedURLRef momentURL(const QString& type, const QString& id);
// An entry body of `before` text, one group of `urls`, then `after` text.
void setRichBody(QMEntry& entry, const QString& before, const QList<QMEmbeddedURLRef>& urls, const QString& after);
// An entry body of the editor text `text` (with its editor attributes).
void setRichBody(QMEntry& entry, const platform::AttributedString& text);

struct Rendered {
    std::optional<QMPDFContextError> error;
    bool done = false;
};
// Renders the entries one after another (no title or summary pages) and
// closes the context; the first error is kept.
Rendered renderList(QMPDFContext& context, const QList<QMEntry*>& entries);

// Draws `pages` pages, each with the line "<label> page <n>"; fails with the
// context's error when a page cannot be begun.
class PagesContent final : public QMPDFContent {
public:
    // With endLastPage the last page is ended (numbered) too; otherwise it
    // stays open for the next item, as an entry's last page does.
    PagesContent(QString label, int pages, bool endLastPage = false)
        : m_label(std::move(label))
        , m_pages(pages)
        , m_endLastPage(endLastPage)
    {
    }
    QMPDFStatus drawContent(QMPDFContext& context) const override;

private:
    QString m_label;
    int m_pages;
    bool m_endLastPage;
};

inline QMPDFContentRef pages(const QString& label, int count, bool endLastPage = false)
{
    return std::make_shared<PagesContent>(label, count, endLastPage);
}

} // namespace pdftest
