// The renderer of several-entry pages: years-ago labels and each entry's metadata line in its
// header and footer.
#include "core/services/Export/QMMultiEntryTextRenderer.h"

#include "core/foundation/Appearance/QMColor.h"
#include "core/entities/Entries/Entry/QMEntry.h"
#include "core/services/Export/QMYearsAgoLabel.h"
#include "core/entities/Places/QMLocationFormatter.h"
#include "core/services/Import/QMWeatherFormatter.h"
#include "core/entities/Journals/QMJournal.h"
#include "core/entities/Places/Records/QMLocation.h"
#include "core/entities/Places/Weather/QMWeather.h"
#include "core/foundation/Types/QMHTMLText.h"

namespace {

// Wraps the rendered HTML of one entry as an item of a page that shows several.
// wrapHeaderFooterForHTML first gathers the values an item cannot do without and gives up with an
// empty string if one is missing, then appends the parts in page order. Journal name, label, date,
// place and weather are encoded as they are added, while the body goes in unchanged and so has to
// be finished markup already.
const QString kSeparator = QStringLiteral(" \u2022 ");

} // namespace

QString QMMultiEntryTextRenderer::yearsAgoLabel(qint64 yearsAgo, qint64 /*year*/)
{
    return QMYearsAgoLabel(yearsAgo);
}

QString QMMultiEntryTextRenderer::wrapHeaderFooterForHTML(const QString& html, QMEntry* entry)
{
    if (!entry)
        return QString();
    QMJournal* journal = entry->journal();
    const QString uuid = entry->uuid();
    const std::optional<QString> viewLink = entry->viewLink();
    const QDateTime created = entry->creationDate();
    // The journal is tested first, so the name() call later in this condition and the color() call
    // below never see a null pointer.
    if (!journal || uuid.isEmpty() || !viewLink || viewLink->isEmpty() || journal->name().isEmpty()
        || !created.isValid())
        return QString();
    const QString colour = hexString(journal->color());
    const QString id = htmlAttributeEncoding(uuid);

    QString out;
    // Room for the markup around the body, to avoid repeated growth; a longer item still fits,
    // since the string grows as needed.
    out.reserve(2000 + html.size());
    out += QStringLiteral("<div class='item' entryUUID='") + id + QStringLiteral("' id='entry-") + id
        + QStringLiteral("' viewLink='") + htmlAttributeEncoding(*viewLink)
        + QStringLiteral("&changeJournal=false'>\n");
    if (hasOption(QMTextRenderOptionYearsAgoLabel)) {
        // The local calendar year counts, not elapsed time: an entry of 31 December 2023 seen on 1
        // January 2024 is one year ago. Near midnight on New Year the zone decides which year an
        // entry belongs to.
        const int year = created.toLocalTime().date().year();
        const int thisYear = currentDate().year();
        // Entries of the current or a later year get no label, so the difference passed on from
        // here is at least 1.
        if (year < thisYear) {
            out += QStringLiteral("<span class='yearsago qm") + colour + QStringLiteral("'>")
                + stringByAddingHTMLEncoding(yearsAgoLabel(thisYear - year, year)) + QStringLiteral("</span>");
        }
    }
    out += QStringLiteral("<div dir='auto'>\n") + html + QStringLiteral("</div>\n");
    out += QStringLiteral("<p class='metadata'><span class='journal qm") + colour + QStringLiteral("'>")
        + stringByAddingHTMLEncoding(journal->name()) + QStringLiteral("</span>") + kSeparator
        + stringByAddingHTMLEncoding(dateFormatterForEntry(entry).stringFromDate(created));
    QMLocation* location = entry->location();
    QMWeather* weather = entry->weather();
    if (location)
        out += kSeparator + stringByAddingHTMLEncoding(QMLocationFormatter().stringForObjectValue(location));
    if (location && weather)
        out += kSeparator;
    if (weather)
        out += stringByAddingHTMLEncoding(QMWeatherFormatter().stringFromWeather(weather));
    out += QStringLiteral("</p></div>");
    return out;
}
