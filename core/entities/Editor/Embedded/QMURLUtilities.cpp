// Shared URL helpers: the pending-media folder, relative paths, escaping, the temporary exports
// folder, cloud placeholders and a lone line feed.
#include "core/entities/Editor/Embedded/QMURLUtilities.h"
#include "core/foundation/Text/QMStrictUTF8.h"

#include "core/foundation/Logging/QMLog.h"
#include "core/model/Store/QMStoreStack.h"

#include "platform/foundation/Files/AtomicFile.h"
#include "platform/foundation/Files/TemporaryFiles.h"
#include "platform/objectstore/context/ManagedObjectContext.h"
#include "platform/objectstore/store/PersistentStore.h"
#include "platform/objectstore/store/PersistentStoreCoordinator.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace {

// The leading "/" gives both lists compared in path() a common first element. Repeated and
// trailing slashes vanish: "/a//b/" gives "/", "a", "b".
QStringList pathParts(const QString& path)
{
    QStringList parts { QStringLiteral("/") };
    parts.append(path.split(QLatin1Char('/'), Qt::SkipEmptyParts));
    return parts;
}

// Gate for names that are appended to a folder: whatever passes stays directly inside that folder.
bool isSingleFileName(const QString& name)
{
    return !name.isEmpty() && name != QLatin1String(".") && name != QLatin1String("..")
        && !name.contains(QLatin1Char('/')) && !name.contains(QChar(0));
}

// The text with its percent-encoding removed; none for a "%" not followed by
// two hexadecimal digits or bytes that are not UTF-8.
std::optional<QString> removingPercentEncoding(const QString& text)
{
    const QByteArray utf8 = text.toUtf8();
    QByteArray bytes;
    bytes.reserve(utf8.size());
    for (qsizetype i = 0; i < utf8.size(); ++i) {
        const char c = utf8.at(i);
        if (c != '%') {
            bytes.append(c);
            continue;
        }
        // The bounds test comes first, so at() never reads past the end: "%4" has size 2, and 0 +
        // 2 >= 2 fails it. The uchar cast is needed because isxdigit() is undefined for negative
        // values, which bytes above 0x7F can have.
        if (i + 2 >= utf8.size() || !isxdigit(uchar(utf8.at(i + 1))) || !isxdigit(uchar(utf8.at(i + 2))))
            return std::nullopt;
        // Decoded bytes are not scanned again, so "%2541" gives "%41" and not "A".
        bytes.append(char(QByteArray::fromHex(utf8.mid(i + 1, 2)).at(0)));
        i += 2;
    }
    // UTF-8 is checked on the whole result because one character may span several escapes, as
    // "%C3%A9" does for "é".
    return QMStrictUTF8Text(bytes);
}

} // namespace

std::optional<QUrl> QMURLUtilities::pendingMediaURL(platform::ManagedObjectContext* context)
{
    if (!context || !context->persistentStoreCoordinator())
        return std::nullopt;
    const auto stores = context->persistentStoreCoordinator()->persistentStores();
    if (stores.isEmpty() || !stores.first() || stores.first()->isInMemory() || stores.first()->path().isEmpty())
        return std::nullopt;
    const QFileInfo storeFile(stores.first()->path());
    // The trailing slash marks a folder, which path() relies on when this URL is its base. A store
    // at "/data/a.db" gives "/data/PendingMedia/".
    return QUrl::fromLocalFile(storeFile.absolutePath() + QStringLiteral("/PendingMedia/"));
}

std::optional<QUrl> QMURLUtilities::pendingMediaURL(QMStoreStack* stack)
{
    if (!stack) {
        QMLogWarn("Unable to get pending media URL because the Data Model mainContext is nil.");
        return std::nullopt;
    }
    return pendingMediaURL(&stack->mainContext());
}

QString QMURLUtilities::path(const QUrl& url, const std::optional<QUrl>& relativeTo)
{
    if (!relativeTo)
        return url.path();
    const QStringList components = pathParts(url.path());
    QStringList base = pathParts(relativeTo->path());
    if (!relativeTo->path().endsWith(QLatin1Char('/')) && !base.isEmpty())
        base.removeLast();

    QStringList parts;
    // Drops base components until the rest is a prefix of the target, with one ".." for each. For
    // "/a/x/y.png" against "/a/b/c/", "c" and "b" go and the result is "../../x/y.png". Whole
    // components are compared, case included.
    while (!base.isEmpty() && !(components.size() >= base.size() && components.mid(0, base.size()) == base)) {
        base.removeLast();
        parts.append(QStringLiteral(".."));
    }
    parts.append(components.mid(base.size()));
    QString joined = parts.join(QLatin1Char('/'));
    // pathParts() lost the target's final slash, so it is put back. A target equal to the base
    // folder stays empty, since a lone "/" would name the root.
    if (url.path().endsWith(QLatin1Char('/')) && !joined.isEmpty())
        joined.append(QLatin1Char('/'));
    return joined;
}

QString QMURLUtilities::absoluteStringWithQuotesPercentEscaped(const QUrl& url)
{
    if (!url.isLocalFile())
        return QStringLiteral("");
    QString text = url.toString(QUrl::FullyEncoded);
    // An apostrophe is legal in a URL, so full encoding alone leaves it in place.
    text.replace(QLatin1Char('\''), QStringLiteral("%27"));
    text.replace(QLatin1Char('"'), QStringLiteral("%22"));
    return text;
}

QString QMURLUtilities::tempExportsDirectoryPath()
{
    // In the private temporary root: in a shared one any local user could
    // put a file under the name that is handed out next.
    const QMResult<QString> root = platform::TemporaryFiles::root();
    if (!root) {
        QMLogError("No private temporary folder for exports: %@", root.error().description());
        return QString();
    }
    return *root + QStringLiteral("/Exports");
}

QUrl QMURLUtilities::copyToExports(const QUrl& url, const QString& filename, const QString& pathExtension)
{
    const QString name = filename + QLatin1Char('.') + pathExtension;
    // The joined name is tested as well as the filename, which also catches a NUL in the
    // extension.
    if (!url.isLocalFile() || !isSingleFileName(filename) || pathExtension.contains(QLatin1Char('/'))
        || !isSingleFileName(name))
        return url;
    const QString folder = tempExportsDirectoryPath();
    // Without the empty test, a missing temporary root would make the destination a file directly
    // under "/". mkpath() also succeeds when the folder already exists.
    if (folder.isEmpty() || !QDir().mkpath(folder))
        return url;
    // Copied afresh every time and moved into place whole: a copy left by an
    // earlier document of the same name is never handed out for this one.
    const QString destination = folder + QLatin1Char('/') + name;
    if (QMStatus copied = platform::AtomicFile::copy(url.toLocalFile(), destination, 0600); !copied)
        return url;
    return QUrl::fromLocalFile(destination);
}

void QMURLUtilities::removeTempExportsDirectory()
{
    const QString folder = tempExportsDirectoryPath();
    // The test is vital: QDir of an empty string is the current working directory, which would
    // then be deleted recursively.
    if (!folder.isEmpty())
        QDir(folder).removeRecursively();
}

std::optional<QUrl> QMURLUtilities::URLByEscapingString(const QString& text)
{
    // Decoding first keeps existing escapes from being encoded twice: "a b%20c" becomes "a b c"
    // and then "a%20b%20c", not "a%20b%2520c".
    const std::optional<QString> plain = removingPercentEncoding(text);
    if (!plain)
        return std::nullopt;
    // The query-allowed characters beyond the unreserved ones, with "#".
    const QByteArray encoded = QUrl::toPercentEncoding(*plain, QByteArrayLiteral("!$&'()*+,;=:@/?#"));
    // The encoded bytes are pure ASCII, so Latin-1 loses nothing. "%" is not among the kept
    // characters, so a literal percent sign is written as "%25" and strict parsing accepts it.
    const QUrl url(QString::fromLatin1(encoded), QUrl::StrictMode);
    if (!url.isValid())
        return std::nullopt;
    return url;
}

QUrl QMURLUtilities::originalURLForiCloudURL(const QUrl& url)
{
    const QFileInfo info(url.path());
    if (info.suffix() != QLatin1String("icloud"))
        return url;
    // Only the last suffix is cut: ".photo.jpg.icloud" gives ".photo.jpg", and removing the first
    // character leaves "photo.jpg".
    QString name = info.completeBaseName();
    if (name.isEmpty())
        return url;
    name.remove(0, 1);
    // Removing that character can leave nothing or a dot name: "..icloud" ends up empty and
    // "...icloud" as ".". Both return the URL unchanged.
    if (!isSingleFileName(name))
        return url;
    QUrl result(url);
    // Cutting just the file name keeps the folder's trailing slash, so the new name can be
    // appended directly. Scheme, host and query come from the copied URL.
    QString folder = url.path().left(url.path().size() - info.fileName().size());
    result.setPath(folder + name);
    return result;
}
