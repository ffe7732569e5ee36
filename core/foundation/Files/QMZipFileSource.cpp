// Reading an archive from one regular file, checked before opening, on the descriptor and again
// while reading.
#include "core/foundation/Files/QMZipFileSource.h"

#include "core/foundation/Files/QMRegularFileOpen.h"

#include <QFile>

#include <zip.h>

#include <cerrno>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Feeds a regular file to libzip through a callback source whose state lives in this struct.
// QMZipRegularFileSource() checks the file and records its attributes, then closes it; the
// callback opens it again by path when the library starts reading. Once the source exists, the
// state belongs to it and is deleted by ZIP_SOURCE_FREE; until then the maker must free it.
struct RegularFileSourceState {
    QByteArray path;
    struct stat info { }; // as found when the source was made
    int fd = -1;
    zip_uint64_t openedSize = 0;
    zip_error_t error {};
};

// Follows libzip's convention: a failing command stores its cause in the state's error and returns
// -1, and the library fetches the cause with ZIP_SOURCE_ERROR.
zip_int64_t regularFileSourceCallback(void* userdata, void* data, zip_uint64_t length, zip_source_cmd_t command)
{
    auto* state = static_cast<RegularFileSourceState*>(userdata);
    switch (command) {
    case ZIP_SOURCE_OPEN: {
        struct stat now { };
        const QMRegularFileOpen opened = QMOpenRegularFileForReading(state->path, &state->fd, &now);
        if (opened != QMRegularFileOpen::Opened) {
            // A file of the wrong kind is reported as EINVAL; otherwise errno still holds the
            // cause.
            zip_error_set(&state->error, ZIP_ER_OPEN, opened == QMRegularFileOpen::NotRegular ? EINVAL : errno);
            return -1;
        }
        // Taken at this opening, as the seek computation needs the size of the file now open.
        state->openedSize = zip_uint64_t(now.st_size);
        return 0;
    }
    case ZIP_SOURCE_READ: {
        for (;;) {
            const ssize_t count = ::read(state->fd, data, length);
            if (count >= 0)
                return count;
            if (errno != EINTR) {
                zip_error_set(&state->error, ZIP_ER_READ, errno);
                return -1;
            }
        }
    }
    case ZIP_SOURCE_CLOSE:
        if (state->fd >= 0)
            ::close(state->fd);
        // Marks the descriptor as gone, so ZIP_SOURCE_FREE does not close it a second time.
        state->fd = -1;
        return 0;
    case ZIP_SOURCE_SEEK: {
        // Turns the request into a checked absolute offset, hence SEEK_SET below: with 1,000
        // bytes, 22 back from the end gives 978.
        const zip_int64_t offset = zip_source_seek_compute_offset(
            zip_uint64_t(::lseek(state->fd, 0, SEEK_CUR)), state->openedSize, data, length, &state->error);
        if (offset < 0)
            return -1;
        if (::lseek(state->fd, off_t(offset), SEEK_SET) < 0) {
            zip_error_set(&state->error, ZIP_ER_SEEK, errno);
            return -1;
        }
        return 0;
    }
    case ZIP_SOURCE_TELL: {
        const off_t position = ::lseek(state->fd, 0, SEEK_CUR);
        if (position < 0) {
            zip_error_set(&state->error, ZIP_ER_TELL, errno);
            return -1;
        }
        return zip_int64_t(position);
    }
    case ZIP_SOURCE_STAT: {
        // Yields null and sets the error when the library's buffer is too small for the struct.
        auto* stat = ZIP_SOURCE_GET_ARGS(zip_stat_t, data, length, &state->error);
        if (!stat)
            return -1;
        zip_stat_init(stat);
        stat->valid = ZIP_STAT_SIZE | ZIP_STAT_MTIME;
        // Size and time come from the check made when the source was created, not from the latest
        // opening.
        stat->size = zip_uint64_t(state->info.st_size);
        stat->mtime = state->info.st_mtime;
        return sizeof(*stat);
    }
    case ZIP_SOURCE_GET_FILE_ATTRIBUTES: {
        // The Unix mode, as the library's own file source records it.
        auto* attributes = ZIP_SOURCE_GET_ARGS(zip_file_attributes_t, data, length, &state->error);
        if (!attributes)
            return -1;
        attributes->valid |= ZIP_FILE_ATTRIBUTES_HOST_SYSTEM | ZIP_FILE_ATTRIBUTES_EXTERNAL_FILE_ATTRIBUTES;
        attributes->host_system = ZIP_OPSYS_UNIX;
        // The mode fills the upper 16 bits and the lowest bit is the DOS read-only flag: 0100644
        // gives 0x81A40000, 0100444 gives 0x81240001.
        attributes->external_file_attributes
            = (zip_uint32_t(state->info.st_mode) << 16) | ((state->info.st_mode & S_IWUSR) ? 0 : 1);
        return 0;
    }
    case ZIP_SOURCE_ERROR:
        return zip_error_to_data(&state->error, data, length);
    case ZIP_SOURCE_FREE:
        if (state->fd >= 0)
            ::close(state->fd);
        zip_error_fini(&state->error);
        delete state;
        return 0;
    case ZIP_SOURCE_SUPPORTS:
        // The library relies on this list, so a command handled above must also be named here; -1
        // ends it. No write commands are listed, which makes the source read-only.
        return zip_source_make_command_bitmap(ZIP_SOURCE_OPEN, ZIP_SOURCE_READ, ZIP_SOURCE_CLOSE, ZIP_SOURCE_SEEK,
            ZIP_SOURCE_TELL, ZIP_SOURCE_STAT, ZIP_SOURCE_GET_FILE_ATTRIBUTES, ZIP_SOURCE_ERROR, ZIP_SOURCE_FREE,
            ZIP_SOURCE_SUPPORTS, -1);
    default:
        zip_error_set(&state->error, ZIP_ER_OPNOTSUPP, 0);
        return -1;
    }
}

} // namespace

QMZipFileSourceResult QMZipRegularFileSource(zip_t* archive, const QString& path)
{
    auto* state = new RegularFileSourceState;
    state->path = QFile::encodeName(path);
    zip_error_init(&state->error);

    int fd = -1;
    const QMRegularFileOpen opened = QMOpenRegularFileForReading(state->path, &fd, &state->info);
    // Only the kind and attributes were wanted, so sources waiting in an archive hold no
    // descriptors.
    if (fd >= 0)
        ::close(fd);
    if (opened != QMRegularFileOpen::Opened) {
        zip_error_fini(&state->error);
        delete state;
        return { opened == QMRegularFileOpen::NotRegular ? QMZipFileKind::NotRegular : QMZipFileKind::Unreadable,
            nullptr };
    }

    zip_source_t* source = zip_source_function(archive, regularFileSourceCallback, state);
    // Without a source no ZIP_SOURCE_FREE will come, so the state is released here.
    if (!source) {
        zip_error_fini(&state->error);
        delete state;
        return { QMZipFileKind::Unreadable, nullptr };
    }
    return { QMZipFileKind::Regular, source };
}
