#pragma once
// Where one attribute is present in an attributed string: the longest ranges
// over which it keeps one value, in text order, absent stretches left out.
// A string that indexes an attribute keeps this up to date on every change
// and answers walks and lookups of that attribute from it, so a walk over a
// sparse attribute (placeholders, line styles) visits its own runs instead
// of every run of the text.
//
// Each change costs a binary search, a shift of the entries after it and a
// rescan of the runs it touched.

#include "platform_text_export.h"
#include "platform/text/TextRange.h"

#include <QString>
#include <QVariant>

#include <vector>

namespace platform {

class AttributedString;

class PLATFORM_TEXT_EXPORT AttributeIndex {
public:
    struct Entry {
        TextRange range;
        QVariant value;
    };

    explicit AttributeIndex(QString name)
        : m_name(std::move(name))
    {
    }

    const QString& name() const { return m_name; }
    // Sorted, non-overlapping, each non-empty; two touching entries never
    // hold equal values.
    const std::vector<Entry>& entries() const { return m_entries; }

    // Builds the entries of `text` from scratch.
    void rebuild(const AttributedString& text);
    // After one change of `text`: `newRange` is what the change wrote, in
    // the text after it, and `changeInLength` how much longer the text got.
    void update(const AttributedString& text, TextRange newRange, qsizetype changeInLength);

    // Index of the first entry ending after `location` (entries().size()
    // when none does).
    size_t firstEndingAfter(qsizetype location) const;
    // The entry holding `location`, or nullptr.
    const Entry* entryAt(qsizetype location) const;

private:
    QString m_name;
    std::vector<Entry> m_entries;

    // The entries of `text` over `window` (whole runs of one value cut at
    // its ends).
    std::vector<Entry> scan(const AttributedString& text, TextRange window) const;
    // Joins entries[index] and entries[index + 1] when they touch and hold
    // equal values.
    void mergeWithNext(size_t index);
};

} // namespace platform
