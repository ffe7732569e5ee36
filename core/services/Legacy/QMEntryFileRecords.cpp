// Legacy entry file records for "Creator", "Location" and "Music", converted through their typed
// object maps.
#include "core/services/Legacy/QMEntryFileRecords.h"

#include "core/services/Legacy/QMEntryFileWeather.h"
#include "core/foundation/Scheduling/QMClock.h"
#include "core/model/Transformers/QMMapped.h"

#include <QCoreApplication>
#include <QFile>
#include <QSysInfo>

namespace {

// A music record as a mapped object, its properties by name.
class RecordsMusicMapped final : public QMMapped {
public:
    // The plain record behind the mapping. The conversions below fill it or copy it out as a
    // whole.
    QMEntryFileMusic music;

    // Leads from the key in the file to the property name that field() knows. The two must change
    // together, because a name field() does not know is skipped without an error.
    static QMObjectMap importMap()
    {
        return QMObjectMap(QVariantMap { { QStringLiteral("Artist"), QStringLiteral("artist") },
            { QStringLiteral("Album"), QStringLiteral("album") },
            { QStringLiteral("Album Year"), QStringLiteral("albumYear") },
            { QStringLiteral("Track"), QStringLiteral("track") } });
    }
    // Derived from the import map, so reading and writing use the same keys. This needs each
    // property to appear once; two file keys for one property could not both be reversed.
    QMObjectMap exportMap() const override { return importMap().reverseMap(); }

    QVariant valueForKey(const QString& key) const override
    {
        // An unknown name gives an invalid QVariant, which differs from a known field whose text
        // is empty.
        const QString* text = field(music, key);
        return text ? QMMappedTextValue(*text) : QVariant();
    }
    void setValueForKey(const QString& key, const QVariant& value) override
    {
        if (QString* text = field(music, key))
            *text = QMMappedText(value);
    }

private:
    // The text field named `key`, const or not as the record is.
    template <class Record> static auto field(Record& record, const QString& key) -> decltype(&record.artist)
    {
        // One lookup serves reading and writing: for a const record the return type becomes a
        // pointer to const text, so valueForKey cannot change the record through it.
        if (key == u"artist")
            return &record.artist;
        if (key == u"album")
            return &record.album;
        if (key == u"albumYear")
            return &record.albumYear;
        if (key == u"track")
            return &record.track;
        return nullptr;
    }
};

// A creator as a mapped object, its properties by name.
class RecordsCreatorMapped final : public QMMapped {
public:
    QMCreator creator;

    static QMObjectMap importMap()
    {
        // The generation date is listed with the text fields but handled apart from them, as it
        // goes through a getter and a setter and needs a date conversion.
        return QMObjectMap(QVariantMap { { QStringLiteral("OS Agent"), QStringLiteral("OSAgent") },
            { QStringLiteral("Device Agent"), QStringLiteral("deviceAgent") },
            { QStringLiteral("Host Name"), QStringLiteral("hostName") },
            { QStringLiteral("Software Agent"), QStringLiteral("softwareAgent") },
            { QStringLiteral("Generation Date"), QStringLiteral("generationDate") } });
    }
    QMObjectMap exportMap() const override { return importMap().reverseMap(); }

    QVariant valueForKey(const QString& key) const override
    {
        // Must be caught before the lookup below, which knows the four text fields and would give
        // nothing for the date.
        if (key == u"generationDate")
            return QMMappedDateValue(creator.generationDate());
        const QString* text = field(creator, key);
        return text ? QMMappedTextValue(*text) : QVariant();
    }
    void setValueForKey(const QString& key, const QVariant& value) override
    {
        if (key == u"generationDate")
            creator.setGenerationDate(QMMappedDate(value));
        else if (QString* text = field(creator, key))
            *text = QMMappedText(value);
    }

private:
    template <class Record> static auto field(Record& record, const QString& key) -> decltype(&record.OSAgent)
    {
        if (key == u"OSAgent")
            return &record.OSAgent;
        if (key == u"deviceAgent")
            return &record.deviceAgent;
        if (key == u"hostName")
            return &record.hostName;
        if (key == u"softwareAgent")
            return &record.softwareAgent;
        return nullptr;
    }
};

// Joins two parts with a slash and keeps the slash if just one is empty: "PC" with no model gives
// "PC/". Two empty parts give an empty text, not a lone slash.
QString recordsAgent(const QString& first, const QString& second)
{
    if (first.isEmpty() && second.isEmpty())
        return {};
    return first + QLatin1Char('/') + second;
}

// The hardware model as the firmware names it; empty where unreadable.
QString recordsDeviceModel()
{
    // Read once: every new entry file asks for its creator.
    static const QString model = [] {
        // A path of Linux's sysfs. Where it is absent or unreadable the result is empty, and that
        // too is kept for the rest of the run.
        QFile file(QStringLiteral("/sys/devices/virtual/dmi/id/product_name"));
        if (!file.open(QIODevice::ReadOnly))
            return QString();
        // The length is bounded, and trimming removes the line end that readLine keeps.
        return QString::fromUtf8(file.readLine(256)).trimmed();
    }();
    return model;
}

} // namespace

QMEntryFileMusic QMEntryFileMusic::fromPropertyList(const QVariantMap& values)
{
    return QMMappedImport<RecordsMusicMapped>(QVariant(values))->music;
}

QVariantMap QMEntryFileMusic::propertyList() const
{
    RecordsMusicMapped mapped;
    mapped.music = *this;
    return *QMMappedExportDictionary(&mapped);
}

QMCreator QMCreatorFromPropertyList(const QVariantMap& values)
{
    return QMMappedImport<RecordsCreatorMapped>(QVariant(values))->creator;
}

QVariantMap QMCreatorPropertyList(const QMCreator& creator)
{
    RecordsCreatorMapped mapped;
    mapped.creator = creator;
    return *QMMappedExportDictionary(&mapped);
}

// Describes the program and computer at the moment of the call. The model is remembered between
// calls, while the date is taken anew each time, in UTC.
QMCreator QMCurrentCreator()
{
    QMCreator creator;
    creator.OSAgent = recordsAgent(QSysInfo::productType(), QSysInfo::productVersion());
    creator.deviceAgent = recordsAgent(QStringLiteral("PC"), recordsDeviceModel());
    QString program = QCoreApplication::applicationName();
    QString version = QCoreApplication::applicationVersion();
    // With this the software agent always has a version part: a program without one is written as
    // its name followed by "/0".
    if (version.isEmpty())
        version = QStringLiteral("0");
    creator.softwareAgent = recordsAgent(program, version);
    creator.hostName = QSysInfo::machineHostName();
    creator.setGenerationDate(QMClock::currentDateUtc());
    return creator;
}

QVariantMap QMEntryFileLocationPropertyList(const QMEntryFileLocation& location)
{
    return location.propertyList();
}

// Lifts the venue fields nested under the old key to the top level. It works on its own copy of
// the map, so the caller's map is unchanged, and the nested map stays in the result.
QVariantMap QMMigrateLegacyLocationDict(QVariantMap location)
{
    const QVariant venue = location.value(QStringLiteral("FourSquareLocation"));
    // A place that already has the top-level ID is left alone, so converted data is not converted
    // again. A missing venue gives an invalid QVariant, whose type is not a map, and ends here
    // too.
    if (location.contains(QStringLiteral("Foursquare ID")) || venue.metaType() != QMetaType::fromType<QVariantMap>())
        return location;
    const QVariantMap fields = venue.toMap();
    // The nested key has a capital S in the middle and the new one does not. Map keys are
    // case-sensitive, so the spellings must stay different.
    if (fields.contains(QStringLiteral("FourSquare ID")))
        location.insert(QStringLiteral("Foursquare ID"), fields.value(QStringLiteral("FourSquare ID")));
    // Replaces a Place Name that is already there. A venue with a name but no ID still passes its
    // name on.
    if (fields.contains(QStringLiteral("Name")))
        location.insert(QStringLiteral("Place Name"), fields.value(QStringLiteral("Name")));
    return location;
}
