#pragma once
// Structural pre-check of serialized property lists, run before the data
// reaches the parser. The parser recurses once per nesting level and expands
// shared binary objects into copies, so hostile input could exhaust the stack
// or memory; the scanner measures both without recursion and without
// building anything.

#include "platform/foundation/Archives/PropertyList.h"

#include <QByteArray>
#include <QString>

#include <cstdint>

namespace platform::detail {

struct PropertyListShape {
    bool wellFormed = false; // false: the structure itself is broken
    QString problem; // why, when not well formed or over a limit
    int depth = 0; // deepest container nesting (a scalar root is 0)
    std::uint64_t values = 0; // values the parser would build, shared objects counted per use
    std::uint64_t bytes = 0; // bytes of strings and data it would build, likewise (binary only)
};

// Measures a binary property list ("bplist00" header). Stops early, with a
// problem set, once a limit is exceeded (depth, values, the expansion of
// shared objects) or the object table is inconsistent (offsets out of range,
// references to missing objects, reference cycles). Each object is walked
// once; its totals are reused for every further use.
PropertyListShape scanBinaryPropertyList(const QByteArray& data, const PropertyListReadLimits& limits);

// Measures an XML property list by its element nesting. Approximate but
// conservative: markup inside comments or CDATA sections is skipped, every
// opening element counts as a value. Data with a NUL byte is refused. XML
// cannot share values, so it never expands beyond its size.
PropertyListShape scanXmlPropertyList(const QByteArray& data, const PropertyListReadLimits& limits);

} // namespace platform::detail
