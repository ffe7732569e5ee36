// An attribute's index over an attributed string: rebuilt, updated on each change by binary search,
// merged runs, and lookups.
#include "platform/text/AttributeIndex.h"

#include "platform/text/AttributedString.h"

#include <algorithm>

namespace platform {

void AttributeIndex::rebuild(const AttributedString& text)
{
    m_entries = scan(text, TextRange(0, text.length()));
}

std::vector<AttributeIndex::Entry> AttributeIndex::scan(const AttributedString& text, TextRange window) const
{
    std::vector<Entry> found;
    const std::vector<AttributedString::Run>& runs = text.runs();
    if (window.length <= 0 || runs.empty())
        return found;
    size_t i = text.runIndexAt(window.location);
    while (i < runs.size() && runs[i].range.location < window.end()) {
        const QVariant& value = textAttributeValue(runs[i].attributes, m_name);
        size_t last = i;
        while (last + 1 < runs.size() && runs[last + 1].range.location < window.end()
            && attributeValuesEqual(textAttributeValue(runs[last + 1].attributes, m_name), value)) {
            ++last;
        }
        if (value.isValid()) {
            const TextRange group(runs[i].range.location, runs[last].range.end() - runs[i].range.location);
            found.push_back(Entry { group.intersection(window), value });
        }
        i = last + 1;
    }
    return found;
}

void AttributeIndex::update(const AttributedString& text, TextRange newRange, qsizetype changeInLength)
{
    // In the text before the change: [start, oldEnd) was replaced.
    const qsizetype start = newRange.location;
    const qsizetype oldEnd = newRange.end() - changeInLength;
    // Entries touching the change (ending at its start or starting at its
    // end included) may grow, shrink, split or join: they are scanned again.
    const auto first = std::lower_bound(m_entries.begin(), m_entries.end(), start,
        [](const Entry& entry, qsizetype at) { return entry.range.end() < at; });
    const auto last = std::upper_bound(
        first, m_entries.end(), oldEnd, [](qsizetype at, const Entry& entry) { return at < entry.range.location; });
    qsizetype windowStart = start;
    qsizetype windowOldEnd = oldEnd;
    if (first != last) {
        windowStart = std::min(windowStart, first->range.location);
        windowOldEnd = std::max(windowOldEnd, (last - 1)->range.end());
    }
    const size_t at = size_t(first - m_entries.begin());
    const size_t replaced = size_t(last - first);
    std::vector<Entry> scanned = scan(text,
        TextRange(windowStart, windowOldEnd + changeInLength - windowStart).intersection(TextRange(0, text.length())));
    const size_t count = scanned.size();
    // Mostly as many entries come back as went: written over in place, so
    // the entries after them do not move.
    const size_t common = std::min(count, replaced);
    std::move(scanned.begin(), scanned.begin() + qsizetype(common), m_entries.begin() + qsizetype(at));
    if (count < replaced) {
        m_entries.erase(m_entries.begin() + qsizetype(at + count), m_entries.begin() + qsizetype(at + replaced));
    } else if (count > replaced) {
        m_entries.insert(m_entries.begin() + qsizetype(at + replaced),
            std::make_move_iterator(scanned.begin() + qsizetype(common)), std::make_move_iterator(scanned.end()));
    }
    if (changeInLength != 0) {
        for (auto it = m_entries.begin() + qsizetype(at + count); it != m_entries.end(); ++it)
            it->range.location += changeInLength;
    }
    // The scan stops at the window: a value running on past it continues in
    // the untouched neighbour.
    if (at + count < m_entries.size() && at + count > 0)
        mergeWithNext(at + count - 1);
    if (at > 0 && at < m_entries.size())
        mergeWithNext(at - 1);
}

void AttributeIndex::mergeWithNext(size_t index)
{
    Entry& entry = m_entries[index];
    const Entry& next = m_entries[index + 1];
    if (entry.range.end() != next.range.location || !attributeValuesEqual(entry.value, next.value))
        return;
    entry.range.length += next.range.length;
    m_entries.erase(m_entries.begin() + qsizetype(index) + 1);
}

size_t AttributeIndex::firstEndingAfter(qsizetype location) const
{
    const auto it = std::upper_bound(m_entries.begin(), m_entries.end(), location,
        [](qsizetype at, const Entry& entry) { return at < entry.range.end(); });
    return size_t(it - m_entries.begin());
}

const AttributeIndex::Entry* AttributeIndex::entryAt(qsizetype location) const
{
    const size_t index = firstEndingAfter(location);
    if (index < m_entries.size() && m_entries[index].range.location <= location)
        return &m_entries[index];
    return nullptr;
}

} // namespace platform
