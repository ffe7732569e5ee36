// Hand-made malformed and hostile binary property lists for the reader tests.
#include "platform/foundation/tests/BinaryPlistFixtures.h"

namespace plisttests {

namespace {

// Builds binary property lists byte by byte without checking references, so a caller can pass ones
// that point nowhere or in a loop. The object helpers each return one encoded object, and
// binaryPlist() joins such objects behind the header, then adds the offset table and the trailer.
// An object's number is its position in the vector.
void appendBigEndian(QByteArray& out, quint64 value, int width)
{
    for (int i = width - 1; i >= 0; --i)
        out.append(char((value >> (8 * i)) & 0xff));
}

// The marker of a container or data object of `count` entries: the count in
// the low nibble, or 0xF followed by a four-byte integer object.
void appendMarker(QByteArray& out, unsigned kind, quint64 count)
{
    // A low nibble of 15 announces a separate count, so 14 is the largest that fits: 14 array
    // entries give AE, 15 give AF 12 00 00 00 0F.
    if (count < 15) {
        out.append(char((kind << 4) | count));
        return;
    }
    out.append(char((kind << 4) | 0x0F));
    out.append(char(0x12));
    appendBigEndian(out, count, 4);
}

} // namespace

QByteArray binaryPlist(const std::vector<QByteArray>& objects, quint64 top, int width)
{
    QByteArray out("bplist00");
    std::vector<quint64> offsets;
    for (const QByteArray& object : objects) {
        offsets.push_back(quint64(out.size()));
        out.append(object);
    }
    const quint64 tableAt = quint64(out.size());
    for (quint64 offset : offsets)
        appendBigEndian(out, offset, width);
    // The trailer is 32 bytes: six zeros, the offset width, the reference width and three
    // eight-byte numbers.
    out.append(QByteArray(6, '\0'));
    out.append(char(width));
    out.append(char(width));
    appendBigEndian(out, objects.size(), 8);
    appendBigEndian(out, top, 8);
    appendBigEndian(out, tableAt, 8);
    return out;
}

QByteArray arrayOf(const std::vector<quint32>& refs, int width)
{
    QByteArray out;
    appendMarker(out, 0xA, refs.size());
    for (quint32 ref : refs)
        appendBigEndian(out, ref, width);
    return out;
}

QByteArray dictionaryOf(quint32 keyRef, quint32 valueRef, int width)
{
    QByteArray out(1, char(0xD1));
    appendBigEndian(out, keyRef, width);
    appendBigEndian(out, valueRef, width);
    return out;
}

QByteArray dataObject(int size)
{
    QByteArray out;
    appendMarker(out, 0x4, quint64(size));
    out.append(QByteArray(size, 'd'));
    return out;
}

std::vector<QByteArray> referenceBombObjects(int levels, int fanOut, int firstIndex)
{
    std::vector<QByteArray> objects;
    for (int level = 0; level < levels; ++level) {
        QByteArray array(1, char(0xAF));
        array.append(char(0x10)); // one-byte integer count
        array.append(char(fanOut));
        // One repeated byte serves as every reference, so firstIndex + levels must stay below 256,
        // as must fanOut.
        array.append(QByteArray(fanOut, char(firstIndex + level + 1)));
        objects.push_back(array);
    }
    objects.push_back(QByteArray("\x09", 1)); // true
    return objects;
}

QByteArray referenceBomb(int levels, int fanOut)
{
    return binaryPlist(referenceBombObjects(levels, fanOut), 0, 1);
}

quint64 referenceBombValues(int levels, int fanOut)
{
    quint64 values = 1;
    // Counts from the innermost value outwards, adding one for each array itself: 3 levels of 4
    // give 1, 5, 21, 85.
    for (int level = 0; level < levels; ++level)
        values = values * quint64(fanOut) + 1;
    return values;
}

} // namespace plisttests
