// The entry header: date, place, weather, journal, tags and author in one
// small block of grey capitals, and where the entry starts.

#include "core/foundation/Appearance/QMColor.h"
#include "core/foundation/Appearance/QMFont.h"
#include "core/entities/Editor/Storage/QMRichTextStorage.h"
#include "core/entities/Entries/Entry/QMEntry.h"
#include "core/entities/Places/QMLocationFormatter.h"
#include "core/services/Import/QMWeatherFormatter.h"
#include "core/entities/Journals/QMJournal.h"
#include "core/services/PDFContext/QMPDFContext.h"
#include "core/foundation/Localization/QMLocalizedString.h"
#include "core/entities/Sharing/QMParticipant.h"
#include "core/entities/Tags/QMTag.h"
#include "core/entities/TextLayout/QMRichLayoutManager.h"
#include "core/foundation/Dates/QMDateFormatter.h"
#include "core/entities/Journals/QMJournalDisplayName.h"

#include <QFontMetricsF>
#include <QLocale>

#include <cmath>
#include <limits>

namespace {

// Both the joining in headerString() and the tag fitting use this string, so the width reserved
// for a bullet is that of the one drawn.
const QString separator = QStringLiteral(" \u2022 ");
// Space below the header. drawHeader() counts it in the room needed and consumes it after drawing;
// the two must stay equal, or the page-break test no longer matches what is used up.
constexpr double headerGap = 5;

platform::TextAttributes headerAttributes()
{
    // Font and size must agree with lineWidth(), which decides how many tags fit on the first
    // line.
    return { { platform::AttributeName::font, QVariant::fromValue(systemFontOfSize(6)) },
        { platform::AttributeName::foregroundColor, QVariant::fromValue(RGBHex(0x333333)) } };
}

// The width of `text` on one line in the header's font.
double lineWidth(const QString& text)
{
    return QFontMetricsF(systemFontOfSize(6)).horizontalAdvance(text);
}

} // namespace

platform::AttributedString QMPDFContext::headerString(bool showAuthor) const
{
    QMEntry* entry = m_state.entry;
    if (!entry)
        return {};
    QString header;
    // The bullet goes in front of a part when something already stands there, so a missing date or
    // place leaves no stray bullet at either end.
    const auto appendPart = [&](const QString& text) {
        if (!header.isEmpty())
            header += separator;
        header += text;
    };

    // The flag passed on is false for all-day entries. Without a pattern the date is left out and
    // the next part opens the header.
    if (const std::optional<QString> pattern = headerDateFormat(!entry->isAllDayValue())) {
        const QDateTime created = entry->creationDate();
        if (created.isValid()) {
            // The date is shown in the entry's own time zone, so the reader's zone matters just
            // when the entry has no valid one.
            const QTimeZone zone = entry->timeZone().isValid() ? entry->timeZone() : QTimeZone::systemTimeZone();
            header += QMDateFormatter(*pattern, QLocale().name(), zone).stringFromDate(created).toUpper();
        }
    }
    if (m_style.useLocation && entry->location()) {
        const QString place = m_locationFormatter.placeStringForLocation(entry->location());
        if (!place.isEmpty())
            appendPart(place.toUpper());
    }
    if (m_style.useWeather && entry->weather()) {
        const QString weather = QMWeatherFormatter().stringFromWeather(entry->weather());
        if (!weather.isEmpty())
            appendPart(weather.toUpper());
    }
    if (m_style.useJournal && entry->journal() && !entry->journal()->name().isEmpty())
        appendPart(QMJournalDisplayName(entry->journal()).toUpper());
    if (m_style.useTags) {
        QStringList tags;
        for (QMTag* tag : entry->orderedTags())
            if (tag && !tag->name().isEmpty())
                tags.append(tag->name().toUpper());
        if (!tags.isEmpty()) {
            // The tags fill what is left of the first line, in order; one too
            // wide gives way to later, shorter ones.
            const double available = textColumnWidth() - lineWidth(header);
            double separatorWidth = 0;
            bool room = true;
            if (!header.isEmpty() || tags.size() > 1) {
                separatorWidth = lineWidth(separator);
                room = separatorWidth < available;
            }
            double used = 0;
            for (const QString& tag : tags) {
                if (!room)
                    break;
                const double width = lineWidth(tag);
                // With 100 available, a separator of 8 and tags of 50, 40 and 20: the first needs
                // 58 and fits, the second would need 106 and is passed over, the third needs 86
                // and fits.
                if (available >= separatorWidth + used + width) {
                    appendPart(tag);
                    used += width + separatorWidth;
                    if (separatorWidth >= available - used)
                        break;
                }
            }
        }
    }
    // Added after the tags were fitted and not counted in their width, so a long name can run on
    // to a further line. Unlike the other parts, the name keeps its case.
    if (showAuthor) {
        QMParticipant* author = entry->creatorParticipant();
        if (author && !author->name().isEmpty())
            appendPart(QMCoreLocalizedString(
                QStringLiteral("Author: %@"), QStringLiteral("A label showing the name of the author of an entry"))
                           .replace(QStringLiteral("%@"), author->name()));
    }
    return platform::AttributedString(header, headerAttributes());
}

QMPDFStatus QMPDFContext::drawHeader(bool showAuthor)
{
    if (!m_state.entry)
        return {};
    // A page must be open before anything is measured: the margins depend on the page number and
    // the remaining height on realPageY.
    if (const QMPDFStatus begun = startNewPageIfNeeded(); !begun.ok())
        return begun;
    debugLog(QStringLiteral("Header - Start"));
    m_state.currentLogIndentLevel += 1;
    // Returns from here on go through this, so the log indent is undone on failures too.
    const auto finish = [this](QMPDFStatus status) {
        m_state.currentLogIndentLevel -= 1;
        return status;
    };

    const platform::AttributedString header = headerString(showAuthor);
    const double headerHeight = header.length() == 0 ? 0 : measuredStringHeight(header, textColumnLeft()) + headerGap;
    // The whole text of the entry counts, not just its first line, so a short entry is kept
    // together with its header.
    const double needed = headerHeight + entryTextHeight();
    const double remaining = m_state.realPageY.value_or(0) - textAreaBottom();
    debugLog(QStringLiteral("Header - neededHeight(%1) - remainingHeight(%2)").arg(needed).arg(remaining));
    // With 300 needed and 200 left the entry moves to a new page. Near the top it stays whatever
    // its length, since a fresh page would gain little and an entry longer than a page could never
    // fit.
    if (needed >= remaining && !nearPageTop().isNear) {
        debugLog(QStringLiteral("Header - Header did not have enough space, skipping to next page..."));
        if (const QMPDFStatus ended = endPage(true); !ended.ok())
            return finish(ended);
    }
    // Does nothing if the page is still open; after endPage() it opens the next one.
    if (const QMPDFStatus begun = startNewPageIfNeeded(); !begun.ok())
        return finish(begun);
    debugLog(QStringLiteral("Header - Drawing Header"));
    if (header.length() > 0) {
        // With advancing set, the point is ignored: the string goes to the column's left edge at
        // realPageY and its height is consumed.
        drawString(header, QPointF(-1, -1), true);
        consumeHeight(headerGap);
    }
    return finish({});
}

double QMPDFContext::entryTextHeight()
{
    QMRichTextStorage& storage = view().textStorage();
    if (storage.length() == 0)
        return 0;
    // The result is the bottom edge of the text in view coordinates, so any space above the first
    // line is included.
    const auto rect = view().layoutManager().fullBoundingRect(platform::TextRange(0, storage.length()), true);
    return rect ? rect->rect.bottom() : 0;
}

QMPDFContext::NearPageTop QMPDFContext::nearPageTop() const
{
    const double paperHeight = m_style.paper.size.height();
    // realPageY falls from the text area's top towards the paper's bottom. On paper 800 high with
    // the text top at 750, positions from 670 upwards count as near.
    const double threshold = textAreaTop() - 0.1 * paperHeight;
    return { threshold, m_state.realPageY.value_or(0) >= threshold };
}
