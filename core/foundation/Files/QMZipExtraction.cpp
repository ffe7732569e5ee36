// Unpacking a ZIP archive into a folder, with archive errors that name the path.
#include "core/foundation/Files/QMZipHelper.h"

#include "core/foundation/Files/QMZipExtractionTarget.h"
#include "core/foundation/Logging/QMLog.h"

#include <QFile>
#include <QFileInfo>

#include <zip.h>

#include <algorithm>
#include <cerrno>
#include <memory>
#include <mutex>
#include <optional>
#include <unistd.h>
#include <vector>

namespace {

// Unpacks an archive in two passes over its entries. The first adds up the declared sizes and
// refuses the archive before the destination is touched; the second turns each name into path
// components, has QMZipExtractionTarget make the folder or file, and copies the bytes in chunks.
// One ExtractionBudget serves both passes, so its running total spans all entries. Failures end
// the unpacking at once, and entries finished before that stay on disk. The hooks are process-wide
// state behind a mutex.
std::mutex g_hooksMutex;
QMZipExtractionHooks g_hooks;

// Hands out a copy, so the mutex is not held while a hook runs and a hook may itself call
// QMZipSetExtractionHooks().
QMZipExtractionHooks currentHooks()
{
    std::lock_guard lock(g_hooksMutex);
    return g_hooks;
}

QMError archiveError(const QString& path, const QString& description)
{
    QMError error = QMError::withDescription(QMZipHelperErrorDomain, QMZipHelperFailedCode, description);
    error.userInfo().insert(QMFilePathErrorKey, path);
    return error;
}

// The archive refused because of `member` (none: the archive as a whole).
QMError refusal(const QString& path, const QString& member, const QString& reason)
{
    // Both texts go into one arg() call: with chained calls, a member named "a%2.txt" would have
    // its own "%2" filled in by the reason.
    const QString description = member.isEmpty()
        ? QStringLiteral("The archive was refused: %1").arg(reason)
        : QStringLiteral("The archive was refused at its member \"%1\": %2").arg(member, reason);
    QMError error = QMError::withDescription(QMZipHelperErrorDomain, QMZipHelperRefusedArchiveCode, description);
    error.userInfo().insert(QMFilePathErrorKey, path);
    if (!member.isEmpty())
        error.userInfo().insert(QMZipHelperMemberKey, member);
    return error;
}

// Yields a printable name even when the archive gives none: index 0 then becomes "#1".
QString memberName(zip_t* archive, zip_uint64_t index)
{
    const char* name = zip_get_name(archive, index, ZIP_FL_ENC_GUESS);
    return name ? QString::fromUtf8(name) : QStringLiteral("#%1").arg(index + 1);
}

// The entry's path components below the destination (empty and "."
// components dropped), or nothing when the name would leave it.
std::optional<QStringList> safeRelativePath(const QString& name)
{
    // "a/./b//c" becomes a, b, c, while "/a" and "a\b" are refused. ".." is refused wherever it
    // stands, so "a/../b" fails although it would stay inside.
    if (name.startsWith(QLatin1Char('/')) || name.contains(QLatin1Char('\\')) || name.contains(QChar(0)))
        return std::nullopt;
    QStringList kept;
    for (const QString& component : name.split(QLatin1Char('/'), Qt::SkipEmptyParts)) {
        if (component == QLatin1String(".."))
            return std::nullopt;
        if (component != QLatin1String("."))
            kept.append(component);
    }
    return kept;
}

// zip_discard() closes the archive without writing any changes back.
struct ArchiveCloser {
    void operator()(zip_t* archive) const { zip_discard(archive); }
};
struct EntryCloser {
    void operator()(zip_file_t* file) const { zip_fclose(file); }
};

// What one unpacking may write. Checked once against the sizes the archive
// declares and again against the bytes actually written, so an archive that
// misstates its sizes gains nothing.
class ExtractionBudget {
public:
    ExtractionBudget(const QMZipExtractionLimits& limits, uint64_t archiveBytes)
        : m_limits(limits)
        , m_archiveBytes(archiveBytes)
    {
    }

    // Why an entry of `stored` compressed bytes may not unpack to `written`
    // bytes, or why the archive may not unpack to `total` bytes; or nothing.
    std::optional<QString> overrun(uint64_t written, uint64_t stored, uint64_t total) const
    {
        if (total > m_limits.maximumTotalBytes)
            return QStringLiteral("the archive unpacks to more than %1 bytes.").arg(m_limits.maximumTotalBytes);
        if (written > m_limits.maximumEntryBytes)
            return QStringLiteral("it unpacks to more than %1 bytes.").arg(m_limits.maximumEntryBytes);
        // The entry is tested before the whole archive, so the reason names the entry when both
        // ratios are exceeded.
        if (exceedsRatio(written, stored))
            return QStringLiteral("it is compressed more than %1 to 1.").arg(m_limits.maximumCompressionRatio);
        if (exceedsRatio(total, m_archiveBytes))
            return QStringLiteral("the archive is compressed more than %1 to 1.").arg(m_limits.maximumCompressionRatio);
        return std::nullopt;
    }

    // Counts `count` more bytes of an entry (`entryWritten` with them) unless
    // they overrun.
    std::optional<QString> spend(uint64_t count, uint64_t entryWritten, uint64_t stored)
    {
        // The total grows only when the bytes are accepted. The caller must therefore ask before
        // writing them, and a refused chunk leaves the count unchanged.
        if (std::optional<QString> reason = overrun(entryWritten, stored, m_written + count))
            return reason;
        m_written += count;
        return std::nullopt;
    }

private:
    bool exceedsRatio(uint64_t written, uint64_t stored) const
    {
        // Small outputs are exempt from the ratio. The division drops the remainder: with a limit
        // of 100, 1,009 bytes from 10 stored give 100 and pass, 1,010 give 101 and fail. An entry
        // with a stored size of 0 is treated as 1 byte, which avoids a division by zero.
        return written > m_limits.compressionRatioFromBytes
            && written / std::max<uint64_t>(stored, 1) > m_limits.maximumCompressionRatio;
    }

    // Held by reference, so the limits must outlive the budget.
    const QMZipExtractionLimits& m_limits;
    uint64_t m_archiveBytes;
    uint64_t m_written = 0;
};

QMStatus writeEntryBytes(zip_t* archive, zip_uint64_t index, uint64_t stored, int fd, const QString& target,
    const QString& member, ExtractionBudget& budget)
{
    std::unique_ptr<zip_file_t, EntryCloser> entry(zip_fopen_index(archive, index, 0));
    if (!entry)
        return archiveError(target, QString::fromUtf8(zip_strerror(archive)));
    uint64_t entryWritten = 0;
    // Copied once per entry: hooks replaced meanwhile take effect from the next entry on.
    const QMZipExtractionHooks hooks = currentHooks();
    char buffer[64 * 1024];
    for (;;) {
        const zip_int64_t count = zip_fread(entry.get(), buffer, sizeof buffer);
        if (count < 0)
            return archiveError(target, QString::fromUtf8(zip_file_strerror(entry.get())));
        if (count == 0)
            return {};
        entryWritten += uint64_t(count);
        // The chunk is charged before it is written, so the bytes that would cross a limit never
        // reach the disk.
        if (std::optional<QString> reason = budget.spend(uint64_t(count), entryWritten, stored))
            return refusal(target, member, *reason);
        // A non-zero answer is taken as an errno value and fails the entry as a failed write
        // would.
        if (hooks.beforeWrite) {
            if (const int failure = hooks.beforeWrite(target))
                return QMError::fromErrno(failure, target);
        }
        // write() may take fewer bytes than offered, so the rest is offered again; an interrupted
        // call is repeated from the same position.
        for (zip_int64_t written = 0; written < count;) {
            const ssize_t n = ::write(fd, buffer + written, size_t(count - written));
            if (n < 0) {
                if (errno == EINTR)
                    continue;
                return QMError::fromErrno(errno, target);
            }
            written += n;
        }
    }
}

// A failure of the destination for `member`: what the archive put in its
// way (a link, a file where a folder goes) is a refusal naming it; a
// system error stays what it is.
QMError refusedMember(const QMError& failure, const QString& path, const QString& member)
{
    // QMZipExtractionTarget uses this domain for obstacles it finds itself, and fromErrno() for
    // system errors. The reason's first letter is lowered below because it follows a colon in
    // refusal()'s text.
    if (failure.domain() != QMZipHelperErrorDomain)
        return failure;
    QString reason = failure.description();
    if (!reason.isEmpty())
        reason[0] = reason[0].toLower();
    return refusal(path, member, reason);
}

} // namespace

QMStatus QMZipHelper::unzipFileAtPath(
    const QString& path, const QString& destination, const QMZipExtractionLimits& limits, QStringList* replacedMembers)
{
    int errorCode = 0;
    std::unique_ptr<zip_t, ArchiveCloser> archive(
        zip_open(QFile::encodeName(path).constData(), ZIP_RDONLY, &errorCode));
    if (!archive) {
        zip_error_t error;
        zip_error_init_with_code(&error, errorCode);
        const QString text = QString::fromUtf8(zip_error_strerror(&error));
        zip_error_fini(&error);
        return archiveError(path, text);
    }

    const zip_int64_t count = zip_get_num_entries(archive.get(), 0);
    if (count < 0 || uint64_t(count) > limits.maximumEntryCount)
        return refusal(path, QString(), QStringLiteral("it has more than %1 members.").arg(limits.maximumEntryCount));

    // What the archive says about itself is checked before anything is
    // written; the bytes actually written are counted again below.
    ExtractionBudget budget(limits, uint64_t(std::max<qint64>(QFileInfo(path).size(), 0)));
    // Kept from the first pass, as the ratio check during writing needs each entry's compressed
    // size again.
    std::vector<uint64_t> storedSizes(size_t(count), 0);
    uint64_t declaredTotal = 0;
    for (zip_int64_t index = 0; index < count; ++index) {
        zip_stat_t info;
        if (zip_stat_index(archive.get(), zip_uint64_t(index), 0, &info) != 0)
            return archiveError(path, QString::fromUtf8(zip_strerror(archive.get())));
        // A size the archive does not state counts as 0 here; the bytes are still counted when
        // they are written.
        const uint64_t size = (info.valid & ZIP_STAT_SIZE) ? info.size : 0;
        storedSizes[size_t(index)] = (info.valid & ZIP_STAT_COMP_SIZE) ? info.comp_size : 0;
        // The sum stops at UINT64_MAX instead of wrapping: UINT64_MAX plus 10 would otherwise come
        // out as 9 and pass the limit.
        declaredTotal = size > UINT64_MAX - declaredTotal ? UINT64_MAX : declaredTotal + size;
        if (std::optional<QString> reason = budget.overrun(size, storedSizes[size_t(index)], declaredTotal))
            return refusal(path, memberName(archive.get(), zip_uint64_t(index)), *reason);
    }

    QMZipExtractionTarget target;
    // Opened only after the declared sizes have passed, so an archive refused above leaves no
    // destination folder behind. An archive without entries still creates it.
    if (QMStatus opened = target.open(destination); !opened)
        return opened;

    QSet<QString> written;
    for (zip_int64_t index = 0; index < count; ++index) {
        const char* rawName = zip_get_name(archive.get(), zip_uint64_t(index), ZIP_FL_ENC_GUESS);
        if (!rawName)
            return archiveError(path, QString::fromUtf8(zip_strerror(archive.get())));
        const QString name = QString::fromUtf8(rawName);
        const std::optional<QStringList> components = safeRelativePath(name);
        if (!components)
            return refusal(path, name, QStringLiteral("it points outside the destination."));
        // Names such as "./" stand for the destination itself, which already exists.
        if (components->isEmpty())
            continue;
        if (name.endsWith(QLatin1Char('/'))) {
            if (QMStatus made = target.makeFolders(*components); !made)
                return refusedMember(made.error(), path, name);
            continue;
        }
        const QString memberPath = components->join(QLatin1Char('/'));
        // Compared after cleaning, so "a//b" and "a/b" count as the same member. createFile()
        // removes the earlier copy, yet the bytes of both copies stay charged to the budget.
        if (written.contains(memberPath)) {
            QMLogWarn("The archive %@ holds %@ more than once; its last copy is kept.", path, memberPath);
            if (replacedMembers && !replacedMembers->contains(memberPath))
                replacedMembers->append(memberPath);
        }
        written.insert(memberPath);
        QMResult<int> fd = target.createFile(*components);
        if (!fd)
            return refusedMember(fd.error(), path, name);
        QMStatus written = writeEntryBytes(archive.get(), zip_uint64_t(index), storedSizes[size_t(index)], *fd,
            target.pathOf(*components), name, budget);
        // Closing can report a write error that was held back, so it counts as a failure, but it
        // must not replace an earlier and more telling one.
        if (::close(*fd) != 0 && written)
            written = QMError::fromErrno(errno, target.pathOf(*components));
        if (!written) {
            // Only the entry that failed is removed, so no half-written file is left under its
            // name.
            target.removeFile(*components);
            return written;
        }
    }
    return {};
}

void QMZipSetExtractionHooks(QMZipExtractionHooks hooks)
{
    std::lock_guard lock(g_hooksMutex);
    g_hooks = std::move(hooks);
}

// Passes on no list for replaced members, so repeated names show up only in the log.
QMStatus unzipFileAtPath(const QString& path, const QString& destination, const QMZipExtractionLimits& limits)
{
    return QMZipHelper::unzipFileAtPath(path, destination, limits);
}
