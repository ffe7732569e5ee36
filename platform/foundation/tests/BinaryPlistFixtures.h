#pragma once
// Hand-made binary property lists for the reader tests: malformed and
// hostile object tables the writer would never produce.

#include <QByteArray>
#include <QtGlobal>

#include <vector>

namespace plisttests {

// A binary property list from raw object encodings. References and offsets
// are `width` bytes wide (1, 2 or 4); the encodings passed in must use the
// same reference width.
QByteArray binaryPlist(const std::vector<QByteArray>& objects, quint64 top = 0, int width = 4);

// An array object whose elements are the given object references.
QByteArray arrayOf(const std::vector<quint32>& refs, int width = 4);

// A dictionary object with one entry.
QByteArray dictionaryOf(quint32 keyRef, quint32 valueRef, int width = 4);

// A data object of `size` bytes.
QByteArray dataObject(int size);

// `levels` arrays, each holding `fanOut` one-byte references to the next,
// the last referring to `true`; the first array is object `firstIndex`.
// Expanded, the first array is (fanOut^(levels+1) - 1) / (fanOut - 1) values.
std::vector<QByteArray> referenceBombObjects(int levels, int fanOut, int firstIndex = 0);

// referenceBombObjects() as a whole property list with one-byte references
// and offsets: a few hundred bytes at most.
QByteArray referenceBomb(int levels, int fanOut);

// The number of values the first array of referenceBombObjects() expands to.
quint64 referenceBombValues(int levels, int fanOut);

} // namespace plisttests
