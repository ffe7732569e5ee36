// Reading an MPEG-4 or QuickTime duration from the "mvhd" box inside "moov", checking every box
// size.
#include "core/entities/Attachments/Video/QMMP4MovieHeader.h"

#include <QFile>
#include <QtEndian>

#include <limits>

namespace {

// Finds a movie's duration by walking its nested boxes: the top level is searched for "moov", its
// content for "mvhd", and the time scale and duration are read from there. A box is described by
// absolute file offsets, and its end is both the start of its next sibling and the limit for its
// children. Each step returns an error as soon as a header is cut short or a size does not fit,
// and callers pass that error on unchanged.
struct Box {
    QByteArray type;
    qint64 payload = 0; // offset of the content after the header
    qint64 end = 0;
};

QMError failure(QMMP4MovieHeaderError code, const QString& text)
{
    return QMError(QMMP4MovieHeaderErrorDomain, code, { { QMLocalizedDescriptionKey, text } });
}

// A short read counts as failure, so callers never decode a partly filled buffer. A device that
// cannot seek fails here too.
bool readExactly(QIODevice& device, qint64 offset, char* into, qint64 count)
{
    return device.seek(offset) && device.read(into, count) == count;
}

// The box starting at `offset`, which must end by `limit`.
QMResult<Box> readBox(QIODevice& device, qint64 offset, qint64 limit)
{
    unsigned char header[16];
    // The room left is found by subtraction, as adding a length to an offset near the top of the
    // range could overflow.
    if (limit - offset < 8 || !readExactly(device, offset, reinterpret_cast<char*>(header), 8))
        return failure(QMMP4MovieHeaderErrorMalformed, QStringLiteral("Truncated box header at %1").arg(offset));
    Box box;
    box.type = QByteArray(reinterpret_cast<const char*>(header + 4), 4);
    quint64 size = qFromBigEndian<quint32>(header);
    qint64 headerSize = 8;
    // A 32-bit size of 1 means the real size follows the type as a 64-bit number, making the
    // header 16 bytes long.
    if (size == 1) {
        if (limit - offset < 16 || !readExactly(device, offset + 8, reinterpret_cast<char*>(header + 8), 8))
            return failure(QMMP4MovieHeaderErrorMalformed, QStringLiteral("Truncated box header at %1").arg(offset));
        size = qFromBigEndian<quint64>(header + 8);
        headerSize = 16;
    } else if (size == 0) {
        size = quint64(limit - offset); // runs to the end of its container
    }
    // The size includes the header, so one below 8 (or 16 in the long form) is refused, which also
    // keeps findBox moving forward. With offset 100 and limit 120, a size of 24 is refused because
    // 20 bytes are left. This test must come before the signed conversion below.
    if (size < quint64(headerSize) || size > quint64(limit - offset))
        return failure(QMMP4MovieHeaderErrorMalformed,
            QStringLiteral("Box '%1' at %2 has an impossible size %3")
                .arg(QString::fromLatin1(box.type.toHex()), QString::number(offset), QString::number(size)));
    box.payload = offset + headerSize;
    box.end = offset + qint64(size);
    return box;
}

// The first child of type `type` in [begin, end).
QMResult<Box> findBox(QIODevice& device, qint64 begin, qint64 end, const char* type)
{
    for (qint64 offset = begin; offset < end;) {
        // Boxes of other types are skipped by size with their content unread, so a "moov" behind
        // large media data costs few reads. A malformed box before the wanted one ends the search
        // with an error.
        QMResult<Box> box = readBox(device, offset, end);
        if (!box)
            return box.error();
        if (box->type == type)
            return box;
        offset = box->end; // always advances: sizes are at least 8
    }
    return failure(QMMP4MovieHeaderErrorNoHeader, QStringLiteral("No '%1' box").arg(QLatin1String(type)));
}

} // namespace

QMResult<double> QMMP4MovieDuration(QIODevice& device)
{
    const qint64 fileSize = device.size();
    QMResult<Box> moov = findBox(device, 0, fileSize, "moov");
    if (!moov)
        return moov.error();
    QMResult<Box> mvhd = findBox(device, moov->payload, moov->end, "mvhd");
    if (!mvhd)
        return mvhd.error();

    unsigned char content[32];
    const qint64 available = mvhd->end - mvhd->payload;
    if (available < 4 || !readExactly(device, mvhd->payload, reinterpret_cast<char*>(content), 4))
        return failure(QMMP4MovieHeaderErrorMalformed, QStringLiteral("Truncated movie header"));
    // The first byte is the version and the next three are flags; the version decides how wide the
    // time fields are.
    const int version = content[0];
    quint32 timescale = 0;
    quint64 duration = 0;
    bool unknown = false;
    if (version == 0) {
        // creation(4) modification(4) timescale(4) duration(4)
        if (available < 20 || !readExactly(device, mvhd->payload + 4, reinterpret_cast<char*>(content), 16))
            return failure(QMMP4MovieHeaderErrorMalformed, QStringLiteral("Truncated movie header"));
        timescale = qFromBigEndian<quint32>(content + 8);
        duration = qFromBigEndian<quint32>(content + 12);
        // All bits set marks an unknown duration. Each version has to compare against its own
        // field width, since the 32-bit marker would be an ordinary value in 64 bits.
        unknown = duration == std::numeric_limits<quint32>::max();
    } else if (version == 1) {
        // creation(8) modification(8) timescale(4) duration(8)
        if (available < 32 || !readExactly(device, mvhd->payload + 4, reinterpret_cast<char*>(content), 28))
            return failure(QMMP4MovieHeaderErrorMalformed, QStringLiteral("Truncated movie header"));
        timescale = qFromBigEndian<quint32>(content + 16);
        duration = qFromBigEndian<quint64>(content + 20);
        unknown = duration == std::numeric_limits<quint64>::max();
    } else {
        return failure(QMMP4MovieHeaderErrorMalformed, QStringLiteral("Unknown movie header version %1").arg(version));
    }
    if (timescale == 0 || unknown)
        return failure(QMMP4MovieHeaderErrorNoDuration, QStringLiteral("The movie header gives no duration"));
    // The duration counts time scale units: 90000 at a scale of 600 is 150 seconds.
    return double(duration) / double(timescale);
}

QMResult<double> QMMP4MovieDurationAtPath(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return failure(QMMP4MovieHeaderErrorUnreadable, QStringLiteral("%1: %2").arg(path, file.errorString()));
    return QMMP4MovieDuration(file);
}
