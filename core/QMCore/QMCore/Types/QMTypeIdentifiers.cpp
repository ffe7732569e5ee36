/*
 * Answers questions about type identifiers from one constant in-memory table, built on first use.
 * Lookups by identifier use a hash of pointers into that table, while lookups by extension or MIME
 * type scan it from the top, so row order settles ties. Conformance is a walk up the parent lists.
 * Only the lookup from a MIME type goes beyond the table, asking Qt's MIME database for aliases
 * and ancestors when no row matches directly.
 */
#include "QMCore/Types/QMTypeIdentifiers.h"

#include <QHash>
#include <QMimeDatabase>
#include <QSet>

#include <vector>

namespace {

// One node of the type hierarchy. Abstract types such as public.image leave the extension and MIME
// lists empty, so readers must check before taking the first entry.
struct TypeRecord {
    QString identifier;
    QStringList extensions; // preferred first
    QStringList mimeTypes;  // preferred first
    // Direct parents only; conforms() follows them to the further ancestors.
    QStringList parents;
};

// The types named by the constants and the common kinds of attachments and
// exports, with their places in the hierarchy.
const std::vector<TypeRecord>& typeTable()
{
    // Row order matters: public.plain-text and public.utf8-plain-text both list "txt", and the
    // first hit wins, so "txt" gives public.plain-text. The vector must not change after
    // construction, because recordFor keeps pointers to its elements.
    static const std::vector<TypeRecord> table = {
        { "public.item", {}, {}, {} },
        { "public.content", {}, {}, {} },
        { "public.data", {}, { "application/octet-stream" }, { "public.item" } },
        { "public.composite-content", {}, {}, { "public.content" } },
        { "public.archive", {}, {}, { "public.data" } },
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

// Returns null for an identifier without a row; the caller does not own the record.
const TypeRecord* recordFor(const QString& identifier)
{
    static const QHash<QString, const TypeRecord*> byIdentifier = [] {
        QHash<QString, const TypeRecord*> index;
        for (const TypeRecord& record : typeTable())
            index.insert(record.identifier, &record);
        return index;
    }();
    return byIdentifier.value(identifier, nullptr);
}

// Breadth-first search upwards from `identifier`. For public.jpeg and public.data it visits
// public.jpeg, then public.image, then public.data, and succeeds. The name is compared before any
// table lookup, so an identifier without a row still conforms to itself here; UTTypeConformsToType
// rules that case out beforehand.
bool conforms(const QString& identifier, const QString& other)
{
    QSet<QString> seen;
    QStringList pending { identifier };
    while (!pending.isEmpty()) {
        const QString current = pending.takeFirst();
        if (current == other)
            return true;
        // A type can have several parents, so an ancestor may be reached twice; skipping visited
        // names also keeps the loop finite if the parent lists ever form a cycle.
        if (seen.contains(current))
            continue;
        seen.insert(current);
        if (const TypeRecord* record = recordFor(current))
            pending.append(record->parents);
    }
    return false;
}

} // namespace

std::optional<QString> UTTypeStringFromFileExtension(const QString& fileExtension)
{
    // The table spells extensions in lower case and contains() is case-sensitive, so the input has
    // to be lowered first.
    const QString wanted = fileExtension.toLower();
    if (wanted.isEmpty())
        return std::nullopt;
    for (const TypeRecord& record : typeTable()) {
        if (record.extensions.contains(wanted) && conforms(record.identifier, UTTypeData))
            return record.identifier;
    }
    return std::nullopt;
}

std::optional<QString> fileExtensionFromUTTypeString(const QString& typeIdentifier)
{
    // public.jpeg gives "jpeg", the first of its three extensions; public.image has a row but no
    // extensions and gives nothing.
    const TypeRecord* record = recordFor(typeIdentifier);
    if (!record || record->extensions.isEmpty())
        return std::nullopt;
    return record->extensions.first();
}

bool UTTypeConformsToType(const QString& typeIdentifier, const QString& otherType)
{
    // Both names need a row, so public.file-url, which has none, does not conform even to itself.
    if (!recordFor(typeIdentifier) || !recordFor(otherType))
        return false;
    return conforms(typeIdentifier, otherType);
}

// Tries the whole string, then the database's canonical name and aliases, then its ancestors. A
// type the database knows but the table cannot place ends as UTTypeData; a name neither of them
// knows gives nothing.
std::optional<QString> UTTypeStringFromMIMEType(const QString& mimeType)
{
    const auto lookup = [](const QString& name) -> std::optional<QString> {
        for (const TypeRecord& record : typeTable()) {
            for (const QString& candidate : record.mimeTypes) {
                if (candidate.compare(name, Qt::CaseInsensitive) == 0)
                    return record.identifier;
            }
        }
        return std::nullopt;
    };
    // The string is tried with its parameters first because "text/plain;charset=utf-8" is itself a
    // table entry and gives public.utf8-plain-text. With a space after the semicolon it misses
    // here, is cut to text/plain below and gives public.plain-text.
    if (auto direct = lookup(mimeType.trimmed()))
        return direct;
    const QMimeType known = QMimeDatabase().mimeTypeForName(mimeType.section(QLatin1Char(';'), 0, 0).trimmed());
    if (!known.isValid())
        return std::nullopt;
    QStringList names { known.name() };
    names += known.aliases();
    for (const QString& name : std::as_const(names)) {
        if (auto found = lookup(name))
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
        // public.data lists this MIME type, so looking it up here could end the search while a
        // more specific ancestor still waits in the queue.
        if (name == QLatin1String("application/octet-stream"))
            continue; // only as the last resort below
        if (auto found = lookup(name))
            return found;
        // Parents join the end of the queue only after a miss, which keeps nearer ancestors ahead
        // of farther ones.
        pending += QMimeDatabase().mimeTypeForName(name).parentMimeTypes();
    }
    return UTTypeData;
}

std::optional<QString> preferredMIMETypeForUTTypeString(const QString& typeIdentifier)
{
    const TypeRecord* record = recordFor(typeIdentifier);
    if (!record || record->mimeTypes.isEmpty())
        return std::nullopt;
    // The order within the row decides: public.mpeg-4-audio gives audio/mp4 although it also lists
    // audio/x-m4a.
    return record->mimeTypes.first();
}
