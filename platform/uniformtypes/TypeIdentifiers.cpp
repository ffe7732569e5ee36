// The type identifier table: extensions, MIME types and parents, conformance, and typing files by
// extension then contents.
#include "platform/uniformtypes/TypeIdentifiers.h"

#include <QFileInfo>
#include <QHash>
#include <QMimeDatabase>
#include <QSet>

#include <vector>

namespace {

// One row of the table. Parents are named by identifier and followed upward by
// uniformTypeReaches(). A row with no extensions and no MIME types, such as public.image, is found
// by its identifier alone.
struct UniformTypeRecord {
    QString identifier;
    QStringList extensions; // preferred first
    QStringList mimeTypes; // preferred first
    QStringList parents;
};

// The types the system names and the common kinds of attachments, exports
// and pasteboard contents, with their places in the hierarchy.
const std::vector<UniformTypeRecord>& uniformTypeTable()
{
    // Built on the first call and never changed, so pointers to its rows stay valid. Row order
    // matters where rows share a value: "txt" stands under both public.plain-text and
    // public.utf8-plain-text, and lookups by extension return the first.
    static const std::vector<UniformTypeRecord> table = {
        { "public.item", {}, {}, {} },
        { "public.content", {}, {}, {} },
        { "public.data", {}, { "application/octet-stream" }, { "public.item" } },
        { "public.composite-content", {}, {}, { "public.content" } },
        { "public.archive", {}, {}, { "public.data" } },
        { "public.url", {}, {}, { "public.data" } },
        { "public.file-url", {}, {}, { "public.url" } },
        { "public.image", {}, {}, { "public.data", "public.content" } },
        { "public.jpeg", { "jpeg", "jpg", "jpe" }, { "image/jpeg", "image/jpg" }, { "public.image" } },
        { "com.compuserve.gif", { "gif" }, { "image/gif" }, { "public.image" } },
        { "public.png", { "png" }, { "image/png" }, { "public.image" } },
        { "public.heic", { "heic" }, { "image/heic" }, { "public.image" } },
        { "public.tiff", { "tiff", "tif" }, { "image/tiff" }, { "public.image" } },
        { "org.webmproject.webp", { "webp" }, { "image/webp" }, { "public.image" } },
        { "public.audiovisual-content", {}, {}, { "public.data", "public.content" } },
        { "public.movie", {}, {}, { "public.audiovisual-content" } },
        { "public.video", {}, {}, { "public.movie" } },
        { "com.apple.quicktime-movie", { "mov", "qt" }, { "video/quicktime" }, { "public.movie" } },
        { "public.mpeg-4", { "mp4", "mpeg4" }, { "video/mp4" }, { "public.movie" } },
        { "public.audio", {}, {}, { "public.audiovisual-content" } },
        { "public.mp3", { "mp3" }, { "audio/mpeg", "audio/mp3" }, { "public.audio" } },
        { "public.mpeg-4-audio", { "m4a" }, { "audio/mp4", "audio/x-m4a" }, { "public.audio" } },
        { "com.microsoft.waveform-audio", { "wav", "wave" }, { "audio/wav", "audio/x-wav", "audio/vnd.wave" },
            { "public.audio" } },
        { "com.adobe.pdf", { "pdf" }, { "application/pdf" }, { "public.data", "public.composite-content" } },
        { "com.apple.flat-rtfd", { "rtfd" }, { "application/vnd.apple.rtfd" },
            { "public.data", "public.composite-content" } },
        { "public.text", {}, {}, { "public.data", "public.content" } },
        { "public.plain-text", { "txt", "text" }, { "text/plain" }, { "public.text" } },
        { "public.utf8-plain-text", { "txt", "text" }, { "text/plain;charset=utf-8" }, { "public.plain-text" } },
        { "public.rtf", { "rtf" }, { "text/rtf", "application/rtf" }, { "public.text" } },
        { "public.html", { "html", "htm" }, { "text/html" }, { "public.text" } },
        { "public.json", { "json" }, { "application/json" }, { "public.text" } },
        { "public.comma-separated-values-text", { "csv" }, { "text/csv" }, { "public.text" } },
        { "net.daringfireball.markdown", { "md", "markdown" }, { "text/markdown" }, { "public.plain-text" } },
        { "public.zip-archive", { "zip" }, { "application/zip" }, { "public.archive" } },
    };
    return table;
}

const UniformTypeRecord* uniformTypeRecord(const QString& identifier)
{
    // The values point into the static table rather than copy its rows.
    static const QHash<QString, const UniformTypeRecord*> byIdentifier = [] {
        QHash<QString, const UniformTypeRecord*> index;
        for (const UniformTypeRecord& record : uniformTypeTable())
            index.insert(record.identifier, &record);
        return index;
    }();
    return byIdentifier.value(identifier, nullptr);
}

// Walks the parents breadth first. public.jpeg reaches public.item by way of public.image and
// public.data. The comparison comes before the lookup, so a name reaches itself even when the
// table does not have it.
bool uniformTypeReaches(const QString& identifier, const QString& other)
{
    QSet<QString> seen;
    QStringList pending { identifier };
    while (!pending.isEmpty()) {
        const QString current = pending.takeFirst();
        if (current == other)
            return true;
        // Keeps the walk finite should the parents ever form a loop.
        if (seen.contains(current))
            continue;
        seen.insert(current);
        if (const UniformTypeRecord* record = uniformTypeRecord(current))
            pending.append(record->parents);
    }
    return false;
}

// Compares the whole name, parameters included, so callers cut those off first when they should
// not count.
std::optional<QString> uniformTypeForTableMime(const QString& name)
{
    for (const UniformTypeRecord& record : uniformTypeTable()) {
        for (const QString& candidate : record.mimeTypes) {
            if (candidate.compare(name, Qt::CaseInsensitive) == 0)
                return record.identifier;
        }
    }
    return std::nullopt;
}

// Shared by both directions of the pasteboard mapping: one puts it before the type, the other cuts
// off its length.
const QString privateFormatPrefix = QStringLiteral("application/x-");

} // namespace

namespace platform {

std::optional<QString> typeForFileExtension(const QString& fileExtension)
{
    // The table's extensions are in lower case and contains() is case-sensitive, so "JPG" has to
    // be lowered to match.
    const QString wanted = fileExtension.toLower();
    if (wanted.isEmpty())
        return std::nullopt;
    for (const UniformTypeRecord& record : uniformTypeTable()) {
        // Having the extension is not enough: the row must also lie below public.data, which keeps
        // the promise made to callers when rows are added.
        if (record.extensions.contains(wanted) && uniformTypeReaches(record.identifier, TypeIdentifier::Data))
            return record.identifier;
    }
    return std::nullopt;
}

std::optional<QString> preferredFileExtensionForType(const QString& type)
{
    const UniformTypeRecord* record = uniformTypeRecord(type);
    if (!record || record->extensions.isEmpty())
        return std::nullopt;
    return record->extensions.first();
}

bool typeConformsTo(const QString& type, const QString& other)
{
    // Both names must be in the table. Without this check an unknown name would conform to itself.
    if (!uniformTypeRecord(type) || !uniformTypeRecord(other))
        return false;
    return uniformTypeReaches(type, other);
}

std::optional<QString> typeForMimeType(const QString& mimeType)
{
    // The full name goes first because one row carries a parameter: "text/plain;charset=utf-8"
    // gives public.utf8-plain-text. With "charset=iso-8859-1" no row matches, the parameter is cut
    // off below, and the result is public.plain-text.
    if (auto direct = uniformTypeForTableMime(mimeType.trimmed()))
        return direct;
    const QMimeDatabase database;
    const QMimeType known = database.mimeTypeForName(mimeType.section(QLatin1Char(';'), 0, 0).trimmed());
    if (!known.isValid())
        return std::nullopt;
    // The name asked for may itself be an alias. "application/x-zip-compressed" is not in the
    // table, but the database resolves it to "application/zip", which is.
    QStringList names { known.name() };
    names += known.aliases();
    for (const QString& name : std::as_const(names)) {
        if (auto found = uniformTypeForTableMime(name))
            return found;
    }
    // The nearest ancestor that the table knows, breadth first.
    QStringList pending = known.parentMimeTypes();
    QSet<QString> seen;
    while (!pending.isEmpty()) {
        const QString name = pending.takeFirst();
        if (seen.contains(name))
            continue;
        seen.insert(name);
        // The row of public.data lists this name, so matching it here would end the walk while
        // closer relatives may still be queued.
        if (name == QLatin1String("application/octet-stream"))
            continue; // only as the last resort below
        if (auto found = uniformTypeForTableMime(name))
            return found;
        // "text/x-csrc" has no row, but its parent "text/plain" does, so it gives
        // public.plain-text.
        pending += database.mimeTypeForName(name).parentMimeTypes();
    }
    // The database knows the name but no ancestor has a row.
    return TypeIdentifier::Data;
}

std::optional<QString> preferredMimeTypeForType(const QString& type)
{
    const UniformTypeRecord* record = uniformTypeRecord(type);
    if (!record || record->mimeTypes.isEmpty())
        return std::nullopt;
    return record->mimeTypes.first();
}

std::optional<QString> typeOfFile(const QString& path)
{
    const QFileInfo info(path);
    // A directory gives nothing, even when its name ends in an extension of the table.
    if (!info.isFile() || !info.isReadable())
        return std::nullopt;
    // A known extension decides without the file being opened: a PNG image named "a.txt" is
    // public.plain-text. Only the part after the last dot counts, so "a.tar.gz" is looked up as
    // "gz" and goes on to its contents.
    if (auto byExtension = typeForFileExtension(info.suffix()))
        return byExtension;
    const QMimeType sniffed = QMimeDatabase().mimeTypeForFile(info, QMimeDatabase::MatchContent);
    // Contents the database cannot place still give public.data, as the file itself could be read.
    if (!sniffed.isValid() || sniffed.isDefault())
        return TypeIdentifier::Data;
    return typeForMimeType(sniffed.name());
}

QString mimeFormatForPasteboardType(const QString& type)
{
    // Every X11 client and Qt itself speak plain "text/plain" (UTF-8).
    if (type == TypeIdentifier::UTF8PlainText || type == TypeIdentifier::PlainText)
        return QStringLiteral("text/plain");
    // public.data has "application/octet-stream" as its MIME type, which would say nothing about
    // the type, so it goes as "application/x-public.data". Types without a MIME type take the same
    // path: public.url becomes "application/x-public.url".
    if (auto mime = preferredMimeTypeForType(type); mime && *mime != QLatin1String("application/octet-stream"))
        return *mime;
    return privateFormatPrefix + type;
}

std::optional<QString> pasteboardTypeForMimeFormat(const QString& format)
{
    const QString essence = format.section(QLatin1Char(';'), 0, 0).trimmed().toLower();
    // Comes before the table, which would answer public.plain-text. A public.plain-text value
    // therefore comes back from the clipboard as public.utf8-plain-text.
    if (essence == QLatin1String("text/plain"))
        return TypeIdentifier::UTF8PlainText;
    // X11 target names such as "UTF8_STRING" have no slash. Qt's own formats share the private
    // prefix, so they must be turned away before the check for it below.
    if (essence.isEmpty() || !essence.contains(QLatin1Char('/')) || essence == QLatin1String("text/uri-list")
        || essence.startsWith(QLatin1String("application/x-qt-")))
        return std::nullopt;
    // Less preferred names count too: "image/jpg" gives public.jpeg, which is written back as
    // "image/jpeg".
    if (auto known = uniformTypeForTableMime(essence))
        return known;
    // Our own types travel under "application/x-" with their reverse-DNS
    // name; other "x-" formats (application/x-tar) are no type of ours.
    const QString trimmed = format.trimmed();
    if (trimmed.startsWith(privateFormatPrefix, Qt::CaseInsensitive)) {
        // Cut from the format as it came, not from the lowered essence, so capitals survive:
        // "application/x-com.example.Note" gives "com.example.Note".
        const QString identifier = trimmed.mid(privateFormatPrefix.size());
        // The dot is what tells a type name from "tar"; a format with parameters is turned down.
        // The name need not be in the table, and typeConformsTo() is false for one that is not.
        if (identifier.contains(QLatin1Char('.')) && !identifier.contains(QLatin1Char(';')))
            return identifier;
    }
    return std::nullopt;
}

} // namespace platform
