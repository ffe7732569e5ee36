// The plain-text journal importer: reading "Key: value" headers, dates and entry text into new
// entries.
#include "core/services/Import/TXTJournalImporter.h"

#include "core/entities/Editor/Editing/QMEditorEditingDelegate.h"
#include "core/foundation/Text/QMTextPrefix.h"

#include "core/foundation/Dates/QMRelativeDateFormatting.h"
#include "core/entities/Entries/Entry/QMEntry.h"
#include "core/entities/EntryContext/QMVisitDateLookup.h"
#include "core/entities/ModelExtensions/QMEntryInsertionDate.h"
#include "core/services/Import/TXTTextStream.h"
#include "core/entities/Journals/QMJournal.h"
#include "core/foundation/Localization/QMLocalizedString.h"
#include "core/foundation/Logging/QMLog.h"
#include "core/foundation/Text/QMICUString.h"

#include <QLocale>
#include <QTimeZone>

#include <unicode/smpdtfmt.h>
#include <unicode/timezone.h>

#include <memory>

namespace txt_journal_import {

const QString kTXTTabbedSeparator = QStringLiteral("\n\n\tDate:");
const QString kTXTPlainSeparator = QStringLiteral("\n\nDate:");

bool txtIsNewline(QChar c)
{
    const char16_t u = c.unicode();
    return (u >= 0x0A && u <= 0x0D) || u == 0x85 || u == 0x2028 || u == 0x2029;
}

bool txtIsInlineSpace(QChar c)
{
    return c.isSpace() && !txtIsNewline(c);
}

// The local date of `text` when it has exactly the shape of `format` (a
// digit for each of its "yyyy", "MM", "dd", "HH" and "mm" letters, its
// other characters as they are) and names a date and time that exist
// there; none otherwise. What it reads, QLocale reads the same, at a
// fraction of the cost: large files have one date per record. The time is
// read in `zone`, the zone the new entries take.
std::optional<QDateTime> txtDigitsOfFormat(QStringView text, QStringView format, const QTimeZone& zone)
{
    if (text.size() != format.size())
        return std::nullopt;
    int year = 0, month = 0, day = 0, hour = 0, minute = 0;
    for (qsizetype i = 0; i < format.size(); ++i) {
        const QChar letter = format.at(i);
        const QChar c = text.at(i);
        int* field = letter == u'y' ? &year
            : letter == u'M'        ? &month
            : letter == u'd'        ? &day
            : letter == u'H'        ? &hour
            : letter == u'm'        ? &minute
                                    : nullptr;
        if (!field) {
            if (c != letter)
                return std::nullopt;
            continue;
        }
        if (c < u'0' || c > u'9')
            return std::nullopt;
        *field = *field * 10 + (c.unicode() - u'0');
    }
    const QDate date(year, month, day);
    const QTime time(hour, minute);
    if (!date.isValid() || !time.isValid())
        return std::nullopt;
    // In a zone read once rather than in local time, which asks the C
    // library for the zone again on every use (a file check each).
    const QDateTime local(date, time, zone);
    // A time the clocks skip is left to QLocale's rules.
    if (!local.isValid() || local.date() != date || local.time() != time)
        return std::nullopt;
    // A time the clocks pass twice is the first of the two, as local time
    // reads a file in order.
    const int offset = local.offsetFromUtc();
    const int dayBefore = zone.offsetFromUtc(local.addSecs(-86400));
    if (dayBefore > offset) {
        const QDateTime first = local.addSecs(offset - dayBefore);
        if (first.date() == date && first.time() == time)
            return first.toUTC();
    }
    // The same instant; the entry keeps it in UTC anyway.
    return local.toUTC();
}

// A fixed numeric format read the same everywhere.
std::function<std::optional<QDateTime>(const QString&)> txtFixedDateFormat(const QString& format)
{
    return [format](const QString& text) -> std::optional<QDateTime> {
        // The zone of the insertions under way: the parse's entries are
        // dated in the zone they are given.
        if (std::optional<QDateTime> read = txtDigitsOfFormat(text, format, QMEntry::InsertionBatch::systemTimeZone()))
            return read;
        const QDateTime date = QLocale(QLocale::English, QLocale::UnitedStates).toDateTime(text, format);
        if (!date.isValid())
            return std::nullopt;
        return date;
    };
}

// A style of the user's locale and calendar, in the system's zone, read
// strictly and whole. The ICU format is made once: parsing a large file
// asks it for every record the numeric formats refuse.
std::function<std::optional<QDateTime>(const QString&)> txtLocaleDateStyle(QMLocalizedDateFormatter::Style time)
{
    QMLocalizedDateFormatter styles;
    styles.setDateStyle(QMLocalizedDateFormatter::Style::longStyle);
    styles.setTimeStyle(time);
    UErrorCode status = U_ZERO_ERROR;
    const icu::Locale locale(icuLocaleIdentifier(QLocale()).constData());
    auto format = std::make_shared<icu::SimpleDateFormat>(toICU(styles.dateFormat()), locale, status);
    if (U_FAILURE(status))
        return [](const QString&) { return std::optional<QDateTime>(); };
    format->setLenient(false);
    format->adoptTimeZone(icu::TimeZone::createTimeZone(toICU(QString::fromUtf8(QTimeZone::systemTimeZoneId()))));
    return [format](const QString& text) -> std::optional<QDateTime> {
        const icu::UnicodeString source = toICU(text);
        icu::ParsePosition position(0);
        const UDate date = format->parse(source, position);
        if (position.getErrorIndex() >= 0 || position.getIndex() != source.length())
            return std::nullopt;
        return QDateTime::fromMSecsSinceEpoch(qint64(date));
    };
}

} // namespace txt_journal_import

using namespace txt_journal_import;

struct TXTJournalImporter::Scanner {
    Scanner(qint64 pieceBytes, platform::ManagedObjectContext& context)
        : stream(pieceBytes)
        , visits(context)
    {
    }
    TXTTextStream stream;
    // Each new entry links the visit at its date: the parse's context's
    // visits, read once.
    QMVisitDateLookup visits;
    // Where the last "\n\n\tDate:" starts: before it, records part there.
    std::optional<qint64> lastTabbed;

    void skipSpaces()
    {
        while (stream.peek() == u' ')
            stream.advance(1);
    }
    bool isAtEnd()
    {
        skipSpaces();
        return stream.atEnd();
    }
};

QString TXTJournalImporter::defaultTitle()
{
    return QMMainLocalizedString(
        QStringLiteral("Text Format (.txt)"), QStringLiteral("Name of the import format of plain-text journal files."));
}

TXTJournalImporter::TXTJournalImporter(const QString& title)
    : JournalImporter(title.isEmpty() ? defaultTitle() : title, QStringLiteral("txt"))
{
    m_dateFormatters = {
        txtFixedDateFormat(QStringLiteral("yyyy-MM-dd HH:mm")),
        txtFixedDateFormat(QStringLiteral("MM-dd-yyyy HH:mm")),
        txtFixedDateFormat(QStringLiteral("dd-MM-yyyy HH:mm")),
        txtLocaleDateStyle(QMLocalizedDateFormatter::Style::longStyle),
        txtLocaleDateStyle(QMLocalizedDateFormatter::Style::shortStyle),
        txtLocaleDateStyle(QMLocalizedDateFormatter::Style::none),
    };
}

std::optional<QDateTime> TXTJournalImporter::readDateFromString(const QString& text) const
{
    // Trailing blanks after a hand-typed date are no reason to refuse it.
    const QString date = text.trimmed();
    for (const auto& formatter : m_dateFormatters) {
        if (std::optional<QDateTime> read = formatter(date))
            return read;
    }
    return std::nullopt;
}

QMError TXTJournalImporter::importErrorWithMessage(const QString& message)
{
    QMError error = QMError::withDescription(QMErrorDomain, QMGeneralError, QStringLiteral("Unable to import file"));
    if (!message.isEmpty())
        error.userInfo().insert(QStringLiteral("NSLocalizedRecoverySuggestion"), message);
    return error;
}

QMStatus TXTJournalImporter::parseFilesAtURL(const QUrl& url)
{
    const QMEntry::InsertionBatch insertions;
    Scanner scanner(m_readPieceBytes, *importingContext());
    bool tooLarge = false;
    const QMStatus opened = scanner.stream.open(url.toLocalFile(), maximumFileBytes, kTXTTabbedSeparator, tooLarge);
    m_peakUnitsHeld = scanner.stream.peakUnitsHeld();
    if (!opened)
        return opened;
    if (tooLarge) {
        return importErrorWithMessage(
            QStringLiteral("The file is larger than %1 MB, the most a text file import reads.")
                .arg(maximumFileBytes >> 20));
    }
    scanner.lastTabbed = scanner.stream.lastLookout();
    // One line for the file, not one per entry.
    QMLogInfo("Creating entries from TXT importer");
    while (!scanner.isAtEnd()) {
        QMResult<QMEntry*> entry = scanEntry(scanner);
        m_peakUnitsHeld = scanner.stream.peakUnitsHeld();
        if (!entry)
            return entry.error();
        addEntry(*entry);
        scanner.skipSpaces();
        while (txtIsNewline(scanner.stream.peek()))
            scanner.stream.advance(1);
    }
    m_peakUnitsHeld = scanner.stream.peakUnitsHeld();
    QMLogInfo("Created %@ entries from TXT importer", static_cast<qint64>(numberOfEntries()));
    if (scanner.stream.readError())
        return *scanner.stream.readError();
    return {};
}

std::optional<TXTJournalImporter::Header> TXTJournalImporter::scanMeta(Scanner& scanner) const
{
    TXTTextStream& stream = scanner.stream;
    Header header;
    bool any = false;
    while (true) {
        while (stream.peek().isSpace())
            stream.advance(1);
        // No header line is this long; reading it as one (a date parsed in
        // every format) would take time and memory in proportion.
        const qsizetype available = stream.fill(maximumHeaderLineLength + 1);
        const QStringView window = stream.ahead().left(available);
        qsizetype end = 0;
        while (end < window.size() && !txtIsNewline(window.at(end)))
            ++end;
        if (end == 0)
            break;
        if (end > maximumHeaderLineLength)
            return std::nullopt;
        const QString line = window.left(end).toString();
        stream.advance(end);
        any = true;

        const qsizetype colon = line.indexOf(u':');
        if (colon <= 0) {
            // No colon, or one in front: the whole line is a key.
            header.insert(line, std::nullopt);
        } else {
            qsizetype valueStart = colon;
            while (valueStart < line.size() && line.at(valueStart) == u':')
                ++valueStart;
            while (valueStart < line.size() && txtIsInlineSpace(line.at(valueStart)))
                ++valueStart;
            const QString value = line.mid(valueStart);
            header.insert(line.left(colon), value.isEmpty() ? std::nullopt : std::optional<QString>(value));
        }

        // One line end: another header line follows. Two or more: the text.
        scanner.skipSpaces();
        int lineEnds = 0;
        while (txtIsNewline(stream.peek())) {
            ++lineEnds;
            stream.advance(1);
        }
        if (lineEnds >= 2)
            break;
    }
    if (!any)
        return std::nullopt;
    return header;
}

QString TXTJournalImporter::scanText(Scanner& scanner) const
{
    TXTTextStream& stream = scanner.stream;
    scanner.skipSpaces();
    const bool tabbed = scanner.lastTabbed && *scanner.lastTabbed >= stream.position();
    const QString& separator = tabbed ? kTXTTabbedSeparator : kTXTPlainSeparator;
    // Past what an entry holds the text is read over, not kept.
    const qsizetype kept = QMEditorEditingDelegate::maximumTextLength + 1;
    QString body;
    const auto keep = [&](QStringView part) {
        if (body.size() < kept)
            body += part.left(kept - body.size());
    };
    while (true) {
        stream.fill(separator.size());
        const QStringView ahead = stream.ahead();
        const qsizetype found = ahead.indexOf(separator);
        if (found >= 0) {
            keep(ahead.left(found));
            stream.advance(found);
            break;
        }
        if (ahead.size() < separator.size()) {
            keep(ahead);
            stream.advance(ahead.size());
            break;
        }
        // The last units may begin a separator the next piece finishes.
        const qsizetype passed = ahead.size() - (separator.size() - 1);
        keep(ahead.left(passed));
        stream.advance(passed);
    }
    return body;
}

QMResult<QMEntry*> TXTJournalImporter::scanEntry(Scanner& scanner)
{
    const std::optional<Header> header = scanMeta(scanner);
    if (!header)
        return importErrorWithMessage(
            QStringLiteral("The file did not contain the proper metadata header for an entry."));
    // A "Date:" line with nothing after it names no date.
    const std::optional<QString> dateText = header->value(QStringLiteral("Date"));
    if (!dateText)
        return importErrorWithMessage(QStringLiteral("The file did not contain a date for the entry."));
    const std::optional<QDateTime> date = readDateFromString(*dateText);
    if (!date) {
        return importErrorWithMessage(QStringLiteral("Could not parse date string: %1. Ensure that the exported file "
                                                     "uses the same date format as this computer.")
                                          .arg(*dateText));
    }
    const QString topic = header->value(QStringLiteral("Topic")).value_or(QString());
    const bool starred = header->contains(QStringLiteral("Starred"));

    QString body = scanText(scanner);
    if (!topic.isEmpty())
        body = topic + QStringLiteral("\n\n") + body;
    body = QMTextPrefixOfUnits(body, QMEditorEditingDelegate::maximumTextLength);

    QMEntry* entry = QMEntryInsertCreatedAt(importingContext(), *date, scanner.visits.visitAtDate(*date));
    if (!entry)
        return importErrorWithMessage(QStringLiteral("The entry could not be created."));
    entry->setMarkdownText(body);
    if (starred)
        entry->setStarredValue(true);
    // Its content is complete: its flags are set while its insertion is
    // pending, and neither save works them out again.
    entry->updateFeatureFlags();
    return entry;
}
