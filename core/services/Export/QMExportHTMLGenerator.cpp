// One HTML document of entries: read in batches on a private context, rendered and filled into
// "pdf-export.html".
#include "core/services/Export/QMExportHTMLGenerator.h"

#include "core/entities/Entries/Entry/QMEntry.h"
#include "core/entities/Entries/Queries/QMEntryQueries.h"
#include "core/entities/Places/QMFormatFilling.h"
#include "core/entities/Places/QMLocationFormatter.h"
#include "core/services/Import/QMWeatherFormatter.h"
#include "core/foundation/Logging/QMLog.h"
#include "core/entities/Places/Records/QMLocation.h"
#include "core/entities/Places/Weather/QMWeather.h"
#include "core/model/Store/QMManagedObjectContext.h"
#include "core/foundation/Support/QMCoreBundle.h"
#include "core/foundation/Types/QMHTMLText.h"

#include "platform/dispatch/DispatchQueue.h"
#include "platform/foundation/Process/Bundle.h"

#include <QFile>

namespace {

// Turns entry ids into one HTML document: the entries are fetched on a private child context,
// handed to the text renderer, and the result is filled into the template the subclass names. All
// of this, the completion included, runs inside one performAndWait block, so the entries are used
// on their own context's queue. Templates are read from disk again at each use. The place and
// weather block is a separate static helper that generateHTMLForEntryIDs does not call.
constexpr int kFetchBatchSize = 10;

// An empty URL or a file that cannot be opened gives a null string and no log line, so the caller
// fills an empty format.
QString readUTF8(const QUrl& url)
{
    QFile file(url.toLocalFile());
    if (url.isEmpty() || !file.open(QIODevice::ReadOnly))
        return QString();
    return QString::fromUtf8(file.readAll());
}

} // namespace

// Generators have to be owned by a shared_ptr, as here: generateHTMLForEntryIDs calls
// shared_from_this, which throws for an object that no shared_ptr owns.
std::shared_ptr<QMExportHTMLGenerator> QMExportHTMLGenerator::htmlGeneratorWithContext(
    platform::ManagedObjectContext* context, std::shared_ptr<QMTextRenderer> textRenderer,
    std::shared_ptr<QMWeatherFormatter> weatherFormatter)
{
    return std::make_shared<QMExportHTMLGeneratorMac>(context, std::move(textRenderer), std::move(weatherFormatter));
}

QMExportHTMLGenerator::QMExportHTMLGenerator(platform::ManagedObjectContext* context,
    std::shared_ptr<QMTextRenderer> textRenderer, std::shared_ptr<QMWeatherFormatter> weatherFormatter)
    : m_context(context)
    , m_textRenderer(std::move(textRenderer))
    , m_weatherFormatter(std::move(weatherFormatter))
{
}

QMExportHTMLGenerator::~QMExportHTMLGenerator() = default;

// The base has no formatter to offer, so code that holds a base pointer has to allow for null.
std::shared_ptr<QMLocationFormatter> QMExportHTMLGenerator::locationFormatter() const
{
    return nullptr;
}

QString QMExportHTMLGenerator::documentFromTemplate(const QUrl& templateURL, const QString& renderedEntries)
{
    return fillingFormat(readUTF8(templateURL), { QString(), renderedEntries, QString() });
}

void QMExportHTMLGenerator::generateHTMLForEntryIDs(
    const QList<platform::ManagedObjectID>& entryIDs, CancellationBlock cancellation, CompletionBlock completion)
{
    // The queued block holds this reference, so the generator lives until the completion has run,
    // even if the caller drops its own.
    std::shared_ptr<QMExportHTMLGenerator> self = shared_from_this();
    platform::DispatchQueue::global(platform::QualityOfService::UserInitiated)
        .async([self, entryIDs, cancellation, completion] {
            // The child context is local to this block and the fetched entries belong to it.
            // Waiting keeps the captures by reference valid; no entry pointer may be kept past the
            // end of the block.
            QMManagedObjectContext child(platform::ManagedObjectContextConcurrencyType::PrivateQueue);
            child.performAndWait([&] {
                child.setParentContext(self->m_context);
                platform::FetchRequest request = QMEntryQueries::fetchRequestWithPredicate(
                    QMEntryQueries::predicateForEntriesInSet(entryIDs), false);
                request.fetchBatchSize = kFetchBatchSize;
                QList<QMEntry*> entries;
                QMResult<platform::FetchRequestResult> fetched = child.executeFetchRequest(request);
                if (!fetched) {
                    // A failed fetch goes no further than the log: the list stays empty and the
                    // completion still receives the template, filled with what the renderer gives
                    // for no entries.
                    QMLogError("Error fetching entries for export: %@", fetched.error().localizedDescription());
                } else {
                    for (platform::ManagedObject* object : fetched->objects) {
                        if (auto* entry = dynamic_cast<QMEntry*>(object))
                            entries.append(entry);
                    }
                }
                const QString rendered
                    = self->m_textRenderer ? self->m_textRenderer->renderEntriesToHTML(entries) : QString();
                QString document = documentFromTemplate(self->htmlTemplateURL(), rendered);
                // Asked once, after the rendering, so a cancellation discards the finished
                // document and does not shorten the work. The completion is called either way.
                if (cancellation && cancellation())
                    document = QString();
                if (completion)
                    completion(document);
            });
        });
}

std::optional<QString> QMExportHTMLGenerator::generateMetainfoHTMLBlockForEntry(QMEntry* entry,
    const QMLocationFormatter& locationFormatter, const QMWeatherFormatter& weatherFormatter, const QUrl& templateURL)
{
    if (!entry)
        return std::nullopt;
    // Each half is encoded before the two are joined, because the separator is markup itself and
    // has to stay unencoded.
    const QString place = entry->location()
        ? stringByAddingHTMLEncoding(locationFormatter.stringForObjectValue(entry->location()))
        : QString();
    const QString weather = entry->weather()
        ? stringByAddingHTMLEncoding(weatherFormatter.stringFromWeather(entry->weather()))
        : QString();
    QString joined = place;
    // The texts are tested, not the records, since a formatter may give an empty text. "Paris" and
    // "Sunny" get the bullet between them; "Paris" alone is left as it is.
    if (!place.isEmpty() && !weather.isEmpty())
        joined += QStringLiteral(" &nbsp; &#149; &nbsp; ");
    joined += weather;
    if (joined.isEmpty())
        return std::nullopt;
    return fillingFormat(readUTF8(templateURL), { joined });
}

// ---- Resources of the core bundle ----

QUrl QMExportHTMLGeneratorMac::htmlTemplateURL() const
{
    return QMCoreBundle::bundle().urlForResource(QStringLiteral("pdf-export"), QStringLiteral("html"));
}

QUrl QMExportHTMLGeneratorMac::contentBlockTemplateURL() const
{
    return QMCoreBundle::bundle().urlForResource(QStringLiteral("pdf-export-content-block"), QStringLiteral("html"));
}

QUrl QMExportHTMLGeneratorMac::metainfoBlockTemplateURL() const
{
    return QMCoreBundle::bundle().urlForResource(QStringLiteral("location-block"), QStringLiteral("html"));
}

QUrl QMExportHTMLGeneratorMac::styleURL() const
{
    return QMCoreBundle::bundle().urlForResource(QStringLiteral("pdf-export-override"), QStringLiteral("css"));
}

std::shared_ptr<QMLocationFormatter> QMExportHTMLGeneratorMac::locationFormatter() const
{
    return std::make_shared<QMLocationFormatter>();
}
