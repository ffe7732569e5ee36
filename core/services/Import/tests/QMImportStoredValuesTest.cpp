// What the CSV and text imports store, value by value: every attribute of
// every imported entry and the identity of what it links to (journal, visit,
// place, weather), read back from the store after the import. The store holds
// visits, some overlapping and one still open, so that each entry's visit is
// the newest one around its date; the clock, the zone and the device stay put
// so that nothing but the identifiers changes from run to run.

#include "core/services/Import/tests/ImportTestSupport.h"

#include "core/foundation/BuildAndDevice/QMSystemInfo.h"
#include "core/entities/EntryContext/QMVisit.h"
#include "core/services/Import/QMCSVImporter.h"
#include "core/services/Import/TXTJournalImporter.h"
#include "core/entities/ModelExtensions/QMDeviceName.h"
#include "core/entities/Places/Records/QMLocation.h"
#include "core/entities/Places/Weather/QMWeather.h"
#include "core/foundation/Preferences/QMPrefs.h"

#include "platform/foundation/WallClock.h"
#include "platform/objectstore/model/AttributeDescription.h"
#include "platform/objectstore/model/EntityDescription.h"
#include "platform/testsupport/ProcessTimeZone.h"

#include <QCryptographicHash>
#include <QDebug>
#include <QSysInfo>
#include <QTimeZone>

#include <ctime>

namespace {

// The strings carry no offset, so fromString reads them as local time. setTimeZone then keeps the
// clock digits and only relabels them as UTC: "2022-06-01T09:00:00.000" becomes 09:00Z even with
// the process zone at New York. Calling toUTC here instead would shift the value by the zone's
// offset, to 13:00Z.
QDateTime utcAt(const char* iso)
{
    QDateTime date = QDateTime::fromString(QString::fromLatin1(iso), Qt::ISODateWithMs);
    date.setTimeZone(QTimeZone::utc());
    return date;
}

// Gives every kind of attribute value one printable form that does not depend on the machine. The
// special types are tested before the general text conversion, because a value caught by an
// earlier branch never reaches the later ones.
QString shown(const QVariant& value)
{
    // A missing value prints as the word null, which keeps it apart from an empty string that was
    // really stored; that one would leave nothing after the equals sign.
    if (!value.isValid() || value.isNull())
        return QStringLiteral("null");
    // Dates are brought to UTC first, so two values for the same instant print alike whatever zone
    // they carry; the milliseconds stay because the fixed clock ends in .789.
    if (value.metaType() == QMetaType::fromType<QDateTime>())
        return value.toDateTime().toUTC().toString(Qt::ISODateWithMs);
    if (value.metaType() == QMetaType::fromType<QTimeZone>())
        return QString::fromUtf8(value.value<QTimeZone>().id());
    // Bytes can also convert to a string, so this test has to precede the text branch. Size and
    // digest are enough to reveal a change in the data.
    if (value.metaType() == QMetaType::fromType<QByteArray>()) {
        const QByteArray bytes = value.toByteArray();
        return QStringLiteral("%1 bytes %2")
            .arg(bytes.size())
            .arg(QString::fromLatin1(QCryptographicHash::hash(bytes, QCryptographicHash::Md5).toHex()));
    }
    QString text;
    // Lists go through QDebug, which writes out their elements, as does anything that has no
    // string conversion.
    if (value.canConvert<QString>() && value.metaType() != QMetaType::fromType<QVariantList>())
        text = value.toString();
    else
        QDebug(&text).nospace() << value;
    // Long texts by their start, length and digest, so the table stays legible.
    if (text.size() > 60) {
        // The size counts UTF-16 units while the digest is taken over the UTF-8 bytes. A change
        // after the first 40 units therefore shows only in the count or the digest, and the
        // expected text has to be updated in all three places. The three arguments are passed in a
        // single arg call, so a "%2" inside the stored text is not mistaken for a placeholder.
        return QStringLiteral("%1… (%2 units, %3)")
            .arg(text.left(40), QString::number(text.size()),
                QString::fromLatin1(QCryptographicHash::hash(text.toUtf8(), QCryptographicHash::Md5).toHex()));
    }
    return text;
}

// What describes the computer the test runs on, by the keys that store it.
QStringList hostValuesOfKey(const QString& key)
{
    if (key == QStringLiteral("creationOSName"))
        return { QMOpSystemName() };
    if (key == QStringLiteral("creationOSVersion"))
        return { QMOpSystemVersion() };
    if (key == QStringLiteral("creationDeviceModel"))
        return { QMDeviceModel() };
    if (key == QStringLiteral("creationDeviceType"))
        return { QMDeviceType() };
    // Two names are accepted, since an entry may hold either one. The first has a second role in
    // storedLines: it decides whether a null value counts as the computer's own.
    if (key == QStringLiteral("creationDevice"))
        return { QMHostName(), QSysInfo::machineHostName() };
    if (key == QStringLiteral("lastEditingDeviceID"))
        return { QMDeviceIdentifier() };
    // A computer without a device name yields an empty string here, which storedLines then matches
    // with a stored null.
    if (key == QStringLiteral("lastEditingDeviceName"))
        return { QMDeviceName::current().value_or(QString()) };
    // An empty list means that the key does not depend on the computer, so storedLines prints its
    // value as it is.
    return {};
}

// The entry's stored values, one "key=value" line each, keys in order;
// random identifiers are left out, the computer's own values shown as
// "<this computer>", the linked objects given by name.
QStringList storedLines(QMEntry* entry)
{
    // These two differ from run to run, so no fixed text could match them. A new attribute with
    // random content has to be added here as well.
    static const QStringList random = { QStringLiteral("uuid"), QStringLiteral("changeID") };
    QStringList lines;
    const QVariantMap committed = entry->committedValuesForKeys();
    for (const platform::AttributeDescription* attribute : entry->entity()->attributes()) {
        const QString& key = attribute->name();
        // Transient attributes are not written to the store, so they have no place in a listing of
        // stored values.
        if (random.contains(key) || attribute->isTransient())
            continue;
        const QVariant value = committed.value(key);
        const QStringList host = hostValuesOfKey(key);
        // A null value passes as the computer's own only if the computer has nothing to report
        // either. Anything else must equal one of the listed names: an imported creationDevice of
        // "Desk" is not among them and is printed literally, which proves that the column was
        // taken from the file.
        const bool fromHost
            = !host.isEmpty() && (value.isNull() ? host.first().isEmpty() : host.contains(value.toString()));
        lines.append(key + u'=' + (fromHost ? QStringLiteral("<this computer>") : shown(value)));
    }
    // Sorting makes the result independent of the order in which the entity lists its attributes.
    // Each list element is a whole "key=value", so a value with line breaks in it, such as a
    // markdown list, stays in one piece. The links are appended afterwards and so keep their fixed
    // place at the end.
    lines.sort();
    lines.append(QStringLiteral("journal=") + (entry->journal() ? entry->journal()->name() : QStringLiteral("none")));
    // A visit can be named by its uuid because addVisits assigns known ones; "none" marks a link
    // that is not set.
    lines.append(QStringLiteral("visit=") + (entry->visit() ? entry->visit()->uuid() : QStringLiteral("none")));
    lines.append(
        QStringLiteral("location=") + (entry->location() ? entry->location()->placeName() : QStringLiteral("none")));
    lines.append(
        QStringLiteral("weather=") + (entry->weather() ? entry->weather()->weatherCode() : QStringLiteral("none")));
    return lines;
}

// Visits with known identities: A holds 09:00–11:00, B (newer) 10:00–12:00,
// C from 14:00 with no departure yet.
void addVisits(importtest::ImportStore& store)
{
    QMManagedObjectContext& context = store.context();
    // A and B overlap from 10:00 to 11:00, which forces a choice between them, and the gap from
    // 12:00 to 14:00 belongs to no visit. All times are UTC.
    const struct {
        const char* uuid;
        const char* arrival;
        const char* departure;
        const char* timestamp;
    } visits[] = {
        { "VISIT-A", "2022-06-01T09:00:00.000", "2022-06-01T11:00:00.000", "2022-06-01T09:00:00.000" },
        { "VISIT-B", "2022-06-01T10:00:00.000", "2022-06-01T12:00:00.000", "2022-06-01T10:00:00.000" },
        { "VISIT-C", "2022-06-01T14:00:00.000", nullptr, "2022-06-01T14:00:00.000" },
    };
    for (const auto& v : visits) {
        QMVisit* visit = QMVisit::insertInManagedObjectContext(&context);
        visit->setUuid(QString::fromLatin1(v.uuid));
        visit->setArrivalDate(utcAt(v.arrival));
        // A null departure in the table becomes an invalid QDateTime, which is how the visit is
        // left open.
        visit->setDepartureDate(v.departure ? utcAt(v.departure) : QDateTime());
        visit->setTimestamp(utcAt(v.timestamp));
    }
    // The visits are saved before the import starts, so that it can find them in the store.
    // ASSERT_TRUE needs a function returning void, and on failure it leaves only this function,
    // not the test that called it.
    ASSERT_TRUE(context.save().ok());
}

// Joins the entries in the order given, with a "--" line between them. The expected texts run by
// ascending creation date, not by position in the imported file: "At arrival" is the fifth CSV row
// but the first block.
QString block(const QList<QMEntry*>& entries)
{
    QStringList blocks;
    for (QMEntry* entry : entries)
        blocks.append(storedLines(entry).join(u'\n'));
    return blocks.join(QStringLiteral("\n--\n"));
}

// Holds zone and clock fixed for as long as it lives. Each test declares it first, so that it is
// in force before the store is built and is destroyed after it. The zone supplies the default
// timeZone and the local day: 2022-06-03T00:00Z falls on gregorianDay 2, being 20:00 on 2 June in
// New York.
struct Fixture {
    testsupport::ScopedProcessTimeZone zone { "America/New_York" };
    // Returns the same instant on each call, so an entry whose file gives no modified date is
    // expected to have 2024-02-03T04:05:06.789Z.
    platform::WallClock::Override clock { [] { return utcAt("2024-02-03T04:05:06.789"); } };
};

// There are 14 columns, and blank cells are there to show the defaults: zone from the process,
// modified date from the clock, creationDevice null. The quoted cells cover a line break inside a
// field and doubled quotes. The last two rows show that a visit includes both its ends: 09:00
// gives A and 12:00 gives B. The open visit C still applies 34 hours after its arrival.
const char kCSV[] = "date,text,starred,isPinned,timeZoneIdentifier,modifiedDate,creationDevice,latitude,longitude,"
                    "placeName,weatherCode,temperatureCelsius,duration,editingTime\n"
                    // In A only.
                    "2022-06-01T09:30:00.000Z,Morning in A,true,false,Europe/Paris,2022-06-02T08:00:00.000Z,Desk,"
                    ",,,,,,\n"
                    // In A and B: B is the newer.
                    "2022-06-01T10:30:00.000Z,\"# Overlap\n- one\n- two\",false,true,,,,48.85,2.35,Quai,"
                    "clear-day,21.5,600,12.25\n"
                    // In no visit.
                    "2022-06-01T13:00:00.000Z,\"Between, \"\"quoted\"\"\",,,Asia/Tokyo,,Laptop,,,,rain,,,\n"
                    // In the open visit C.
                    "2022-06-03T00:00:00.000Z,Open visit,,,,,,,,,,,,\n"
                    // Exactly at A's arrival and at B's departure.
                    "2022-06-01T09:00:00.000Z,At arrival,,,,,,,,,,,,\n"
                    "2022-06-01T12:00:00.000Z,At departure,,,,,,,,,,,,\n";

// These dates have no offset and are read in the process zone. In summer 06:15 is 10:15Z, which
// lies in both A and B, so B is stored as the newer; 08:00 is 12:00Z, exactly B's departure. In
// winter the offset is five hours, so 18:00 becomes 23:00Z. The last entry has no line break after
// it, so it must be ended by the end of the file.
const char kText[] = "\tDate:\t2022-06-01 06:15\n\nInside A by the local clock\n\n"
                     "\tDate:\t2022-06-01 08:00\n\tTopic:\tLunch\n\tStarred\n\nIn B at noon UTC\n\n"
                     "\tDate:\t2021-12-24 18:00\n\nNo visit then";

// The bodies of the hashtag import, as stored.
const char kHashtagBodyJSON[] = R"({"contents":[{"text":"Walk to #park\nand back"}],"meta":{"version":1,)"
                                R"("small-lines-removed":true,"created":{"platform":"?","version":0}}})";
// The comparison covers the whole string, so key order and spacing count too. Both bodies carry
// the same meta part, and "#park" stays plain text within the first.
const char kNoTagJSON[] = R"({"contents":[{"text":"No tag here"}],"meta":{"version":1,"small-lines-removed":true,)"
                          R"("created":{"platform":"?","version":0}}})";

// Lets a test wait for the end of an import, whatever that end is. Each callback sets finished, so
// a failed or cancelled import ends the wait at once instead of running into the timeout. The
// flags are atomic, so they may be set on one thread and read on another.
class FinishDelegate : public JournalImporterDelegate {
public:
    void importerDidFinish(JournalImporter&) override { finished = true; }
    void importerDidFailWithError(JournalImporter&, const QMError&) override
    {
        // Set before finished, so that whoever sees finished as true also sees the failure.
        failed = true;
        finished = true;
    }
    // Cancelling leaves failed false; a cancelled import would have to be noticed by the number of
    // entries stored.
    void importWasCancelled(JournalImporter&) override { finished = true; }
    std::atomic<bool> finished = false;
    std::atomic<bool> failed = false;
};

// Written by the imports as they stood before their speed-up; any change
// to what they store shows here.
const char kExpectedCSV[] = R"EXPECTED(checklistCompletedItems=0
checklistTotalItems=0
commentsDisabled=null
commentsNotificationsDisabled=null
creationDate=2022-06-01T09:00:00.000Z
creationDevice=null
creationDeviceModel=<this computer>
creationDeviceType=<this computer>
creationOSName=<this computer>
creationOSVersion=<this computer>
creator=null
duration=null
editingTime=null
entryType=null
featureFlagsString=10
gregorianDay=1
gregorianMonth=6
gregorianSectionKey=1:2022:06
gregorianYear=2022
isAllDay=false
isDraft=null
isPinned=false
lastEditingDeviceID=<this computer>
lastEditingDeviceName=<this computer>
markdownText=At arrival
modifiedDate=2024-02-03T04:05:06.789Z
normalizedGMTDate=2022-06-01T05:00:00.000Z
promptID=null
publishURL=null
richTextJSON={"contents":[{"text":"At arrival"}],"met… (123 units, 28fed05a86fc289712ef13aa4792a922)
skipCreatingTombstone=null
sourceString=visit-VISIT-A
starred=false
timeZone=America/New_York
unreadMarkerID=null
journal=Stored
visit=VISIT-A
location=none
weather=none
--
checklistCompletedItems=0
checklistTotalItems=0
commentsDisabled=null
commentsNotificationsDisabled=null
creationDate=2022-06-01T09:30:00.000Z
creationDevice=Desk
creationDeviceModel=<this computer>
creationDeviceType=<this computer>
creationOSName=<this computer>
creationOSVersion=<this computer>
creator=null
duration=null
editingTime=null
entryType=null
featureFlagsString=10
gregorianDay=1
gregorianMonth=6
gregorianSectionKey=1:2022:06
gregorianYear=2022
isAllDay=false
isDraft=null
isPinned=false
lastEditingDeviceID=<this computer>
lastEditingDeviceName=<this computer>
markdownText=Morning in A
modifiedDate=2022-06-02T08:00:00.000Z
normalizedGMTDate=2022-06-01T11:30:00.000Z
promptID=null
publishURL=null
richTextJSON={"contents":[{"text":"Morning in A"}],"m… (125 units, eeaf8e3bd006f0d828b7031a6c440827)
skipCreatingTombstone=null
sourceString=visit-VISIT-A
starred=true
timeZone=Europe/Paris
unreadMarkerID=null
journal=Stored
visit=VISIT-A
location=none
weather=none
--
checklistCompletedItems=0
checklistTotalItems=0
commentsDisabled=null
commentsNotificationsDisabled=null
creationDate=2022-06-01T10:30:00.000Z
creationDevice=null
creationDeviceModel=<this computer>
creationDeviceType=<this computer>
creationOSName=<this computer>
creationOSVersion=<this computer>
creator=null
duration=600
editingTime=12.25
entryType=null
featureFlagsString=210
gregorianDay=1
gregorianMonth=6
gregorianSectionKey=pinnedSectionKey
gregorianYear=2022
isAllDay=false
isDraft=null
isPinned=true
lastEditingDeviceID=<this computer>
lastEditingDeviceName=<this computer>
markdownText=\# Overlap
\- one
\- two
modifiedDate=2024-02-03T04:05:06.789Z
normalizedGMTDate=2022-06-01T06:30:00.000Z
promptID=null
publishURL=null
richTextJSON={"contents":[{"text":"# Overlap\n- one\n… (136 units, 7e36fd9bee3a8b5f8a025ee79b52845e)
skipCreatingTombstone=null
sourceString=visit-VISIT-B
starred=false
timeZone=America/New_York
unreadMarkerID=null
journal=Stored
visit=VISIT-B
location=Quai
weather=clear-day
--
checklistCompletedItems=0
checklistTotalItems=0
commentsDisabled=null
commentsNotificationsDisabled=null
creationDate=2022-06-01T12:00:00.000Z
creationDevice=null
creationDeviceModel=<this computer>
creationDeviceType=<this computer>
creationOSName=<this computer>
creationOSVersion=<this computer>
creator=null
duration=null
editingTime=null
entryType=null
featureFlagsString=10
gregorianDay=1
gregorianMonth=6
gregorianSectionKey=1:2022:06
gregorianYear=2022
isAllDay=false
isDraft=null
isPinned=false
lastEditingDeviceID=<this computer>
lastEditingDeviceName=<this computer>
markdownText=At departure
modifiedDate=2024-02-03T04:05:06.789Z
normalizedGMTDate=2022-06-01T08:00:00.000Z
promptID=null
publishURL=null
richTextJSON={"contents":[{"text":"At departure"}],"m… (125 units, e397f6ea94b98868bb457176c6bc569a)
skipCreatingTombstone=null
sourceString=visit-VISIT-B
starred=false
timeZone=America/New_York
unreadMarkerID=null
journal=Stored
visit=VISIT-B
location=none
weather=none
--
checklistCompletedItems=0
checklistTotalItems=0
commentsDisabled=null
commentsNotificationsDisabled=null
creationDate=2022-06-01T13:00:00.000Z
creationDevice=Laptop
creationDeviceModel=<this computer>
creationDeviceType=<this computer>
creationOSName=<this computer>
creationOSVersion=<this computer>
creator=null
duration=null
editingTime=null
entryType=null
featureFlagsString=10
gregorianDay=1
gregorianMonth=6
gregorianSectionKey=1:2022:06
gregorianYear=2022
isAllDay=false
isDraft=null
isPinned=false
lastEditingDeviceID=<this computer>
lastEditingDeviceName=<this computer>
markdownText=Between, "quoted"
modifiedDate=2024-02-03T04:05:06.789Z
normalizedGMTDate=2022-06-01T22:00:00.000Z
promptID=null
publishURL=null
richTextJSON={"contents":[{"text":"Between, \"quoted\… (132 units, 40fb2f735649c1e8b53fe112d7e7934a)
skipCreatingTombstone=null
sourceString=null
starred=false
timeZone=Asia/Tokyo
unreadMarkerID=null
journal=Stored
visit=none
location=none
weather=rain
--
checklistCompletedItems=0
checklistTotalItems=0
commentsDisabled=null
commentsNotificationsDisabled=null
creationDate=2022-06-03T00:00:00.000Z
creationDevice=null
creationDeviceModel=<this computer>
creationDeviceType=<this computer>
creationOSName=<this computer>
creationOSVersion=<this computer>
creator=null
duration=null
editingTime=null
entryType=null
featureFlagsString=10
gregorianDay=2
gregorianMonth=6
gregorianSectionKey=1:2022:06
gregorianYear=2022
isAllDay=false
isDraft=null
isPinned=false
lastEditingDeviceID=<this computer>
lastEditingDeviceName=<this computer>
markdownText=Open visit
modifiedDate=2024-02-03T04:05:06.789Z
normalizedGMTDate=2022-06-02T20:00:00.000Z
promptID=null
publishURL=null
richTextJSON={"contents":[{"text":"Open visit"}],"met… (123 units, 4aa4f76de42770e909245ca666a91ca7)
skipCreatingTombstone=null
sourceString=visit-VISIT-C
starred=false
timeZone=America/New_York
unreadMarkerID=null
journal=Stored
visit=VISIT-C
location=none
weather=none)EXPECTED";
// Unlike the CSV entries, these have this computer as creationDevice, no richTextJSON and no
// featureFlagsString. The topic becomes the first line of the markdown, followed by a blank line,
// so the line breaks after "Lunch" belong to the value. normalizedGMTDate holds the local clock
// time written as if it were UTC: 23:00Z in New York's winter gives 18:00Z.
const char kExpectedText[] = R"EXPECTED(checklistCompletedItems=0
checklistTotalItems=0
commentsDisabled=null
commentsNotificationsDisabled=null
creationDate=2021-12-24T23:00:00.000Z
creationDevice=<this computer>
creationDeviceModel=<this computer>
creationDeviceType=<this computer>
creationOSName=<this computer>
creationOSVersion=<this computer>
creator=null
duration=null
editingTime=null
entryType=null
featureFlagsString=null
gregorianDay=24
gregorianMonth=12
gregorianSectionKey=1:2021:12
gregorianYear=2021
isAllDay=false
isDraft=null
isPinned=false
lastEditingDeviceID=<this computer>
lastEditingDeviceName=<this computer>
markdownText=No visit then
modifiedDate=2024-02-03T04:05:06.789Z
normalizedGMTDate=2021-12-24T18:00:00.000Z
promptID=null
publishURL=null
richTextJSON=null
skipCreatingTombstone=null
sourceString=null
starred=false
timeZone=America/New_York
unreadMarkerID=null
journal=Journal
visit=none
location=none
weather=none
--
checklistCompletedItems=0
checklistTotalItems=0
commentsDisabled=null
commentsNotificationsDisabled=null
creationDate=2022-06-01T10:15:00.000Z
creationDevice=<this computer>
creationDeviceModel=<this computer>
creationDeviceType=<this computer>
creationOSName=<this computer>
creationOSVersion=<this computer>
creator=null
duration=null
editingTime=null
entryType=null
featureFlagsString=null
gregorianDay=1
gregorianMonth=6
gregorianSectionKey=1:2022:06
gregorianYear=2022
isAllDay=false
isDraft=null
isPinned=false
lastEditingDeviceID=<this computer>
lastEditingDeviceName=<this computer>
markdownText=Inside A by the local clock
modifiedDate=2024-02-03T04:05:06.789Z
normalizedGMTDate=2022-06-01T06:15:00.000Z
promptID=null
publishURL=null
richTextJSON=null
skipCreatingTombstone=null
sourceString=visit-VISIT-B
starred=false
timeZone=America/New_York
unreadMarkerID=null
journal=Journal
visit=VISIT-B
location=none
weather=none
--
checklistCompletedItems=0
checklistTotalItems=0
commentsDisabled=null
commentsNotificationsDisabled=null
creationDate=2022-06-01T12:00:00.000Z
creationDevice=<this computer>
creationDeviceModel=<this computer>
creationDeviceType=<this computer>
creationOSName=<this computer>
creationOSVersion=<this computer>
creator=null
duration=null
editingTime=null
entryType=null
featureFlagsString=null
gregorianDay=1
gregorianMonth=6
gregorianSectionKey=1:2022:06
gregorianYear=2022
isAllDay=false
isDraft=null
isPinned=false
lastEditingDeviceID=<this computer>
lastEditingDeviceName=<this computer>
markdownText=Lunch

In B at noon UTC
modifiedDate=2024-02-03T04:05:06.789Z
normalizedGMTDate=2022-06-01T08:00:00.000Z
promptID=null
publishURL=null
richTextJSON=null
skipCreatingTombstone=null
sourceString=visit-VISIT-B
starred=true
timeZone=America/New_York
unreadMarkerID=null
journal=Journal
visit=VISIT-B
location=none
weather=none)EXPECTED";

} // namespace

// Imports kCSV into a store that already holds the visits and compares all entries as one text, so
// a single differing attribute fails the test.
TEST(ImportStoredValues, a_csv_import_stores_exactly_these_values)
{
    Fixture fixture;
    importtest::ImportStore store(QStringLiteral("csv-stored"));
    addVisits(store);
    // The file's base name matters: the entries are looked up below in a journal called "Stored".
    const QString path = store.path(QStringLiteral("Stored.csv"));
    importtest::writeImportFile(path, kCSV);
    auto importer = std::make_shared<QMCSVImporter>(QUrl::fromLocalFile(path));
    const std::optional<QMError> error = importtest::runImport(importer);
    ASSERT_FALSE(error.has_value()) << error->description().toStdString();
    QList<QMEntry*> entries = store.entriesOf(QStringLiteral("Stored"));
    // Checked before the texts, so that a lost or doubled row is reported as a plain count.
    ASSERT_EQ(entries.size(), 6);
    // The actual text is added to the message with real line breaks, which makes it easy to set
    // against the expected one.
    EXPECT_EQ(block(entries), QString::fromUtf8(kExpectedCSV)) << block(entries).toStdString();
}

// Does the same for the text importer, which is driven step by step: set the file, parse it, then
// begin the import and wait for the delegate.
TEST(ImportStoredValues, a_text_import_stores_exactly_these_values)
{
    Fixture fixture;
    importtest::ImportStore store(QStringLiteral("txt-stored"));
    addVisits(store);
    const QString path = store.path(QStringLiteral("Stored.txt"));
    importtest::writeImportFile(path, kText);
    auto importer = std::make_shared<TXTJournalImporter>();
    importer->setFileURL(QUrl::fromLocalFile(path));
    // Parsing has to succeed before the import begins; a failure here stops the test without
    // waiting for callbacks.
    ASSERT_TRUE(importer->parseFiles().ok());
    auto delegate = std::make_shared<FinishDelegate>();
    importer->beginImportWithDelegate(delegate);
    // Keeps the main queue running while waiting, so that work posted to it can proceed; merely
    // blocking this thread would hold that work up. After 30 seconds the wait counts as failed.
    ASSERT_TRUE(platform::runMainQueueUntil([&] { return delegate->finished.load(); }, std::chrono::seconds(30)));
    ASSERT_FALSE(delegate->failed);
    // The text entries are expected in the default journal, not in one named after the file.
    const QList<QMEntry*> entries = store.entriesOf(QMJournal::defaultJournalName());
    ASSERT_EQ(entries.size(), 3);
    EXPECT_EQ(block(entries), QString::fromUtf8(kExpectedText)) << block(entries).toStdString();
}

// Runs the same import with the preference on and off and expects identical bodies both times, so
// the setting must not alter the stored text. No visits are needed, since only the bodies are
// compared.
TEST(ImportStoredValues, a_csv_import_stores_bodies_with_and_without_hashtags_alike_whether_automatic_tags_are_on)
{
    Fixture fixture;
    // The preferences are shared by the whole process, so they are created only if nothing has set
    // them up yet, under a suite name of their own.
    if (!QMPrefs::sharedPrefs()) {
        auto prefs = QMPrefs::createWithSuiteName<QMPrefs>(
            QStringLiteral("com.quillmark.tests.importstored"), QStringLiteral("QM"));
        ASSERT_TRUE(prefs.ok());
        QMPrefs::setSharedPrefs(*prefs);
    }
    QMPrefs& prefs = *QMPrefs::sharedPrefs();
    // Remembered so that the value can be put back after the loop, as other tests in the process
    // use the same object.
    const bool saved = prefs.shouldAutomaticallyCreateTagsFromHashtags();
    for (const bool automaticTags : { true, false }) {
        // Names the pass in each failure message, since both passes run the same checks.
        SCOPED_TRACE(automaticTags ? "automatic tags on" : "automatic tags off");
        prefs.setShouldAutomaticallyCreateTagsFromHashtags(automaticTags);
        // Built anew for each pass: the count of two below holds only if the entries of the
        // previous pass are not there.
        importtest::ImportStore store(QStringLiteral("csv-hashtags"));
        const QString path = store.path(QStringLiteral("Tags.csv"));
        // Only date and text are given, so this also shows that the other columns may be absent.
        importtest::writeImportFile(path,
            "date,text\n"
            "2022-06-01T09:30:00.000Z,\"Walk to #park\nand back\"\n"
            "2022-06-02T09:30:00.000Z,No tag here\n");
        auto importer = std::make_shared<QMCSVImporter>(QUrl::fromLocalFile(path));
        const std::optional<QMError> error = importtest::runImport(importer);
        ASSERT_FALSE(error.has_value()) << error->description().toStdString();
        const QList<QMEntry*> entries = store.entriesOf(QStringLiteral("Tags"));
        // Also guards the loop below, which uses the entry's index to read the two-element array
        // of expected bodies.
        ASSERT_EQ(entries.size(), 2);
        const char* const expected[] = { kHashtagBodyJSON, kNoTagJSON };
        for (qsizetype i = 0; i < entries.size(); ++i) {
            EXPECT_EQ(entries.at(i)->richTextJSON(), QString::fromUtf8(expected[i]))
                << entries.at(i)->richTextJSON().toStdString();
        }
        // A "#" in the middle of a line is stored without a backslash, while one at the start of a
        // line is escaped, as in the "\# Overlap" of kExpectedCSV.
        EXPECT_EQ(entries.at(0)->markdownText(), QStringLiteral("Walk to #park\nand back"));
    }
    prefs.setShouldAutomaticallyCreateTagsFromHashtags(saved);
}
