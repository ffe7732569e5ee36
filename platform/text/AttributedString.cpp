// Attributed text: runs over the string kept merged, lookups by reference, clipped ranges,
// substrings, enumeration and edits.
#include "platform/text/AttributedString.h"

#include <algorithm>

namespace platform {

namespace {

// Keeps attributed text as one string plus a vector of runs that cover it end to end, in order,
// with no empty run and no two equal neighbours. Reads find their first run by binary search and
// walk on from there; where an AttributeIndex exists for a name, value lookups and walks of that
// attribute use its entries instead. Changes split the runs at the edges of the range, alter what
// lies between and merge the seams. Then the indexes are updated and edited() records the change,
// which leads to processEditing() once no beginEditing() is open.
const TextAttributes& emptyAttributes()
{
    static const TextAttributes empty;
    return empty;
}

// One lasting object, so that lookups answering by reference have something to refer to when the
// attribute is missing.
const QVariant& invalidValue()
{
    static const QVariant invalid;
    return invalid;
}

// The part of `range` inside [0, textLength]; a negative length counts as
// empty, and a range wholly outside becomes empty at the nearer end. Never
// overflows, whatever the input.
TextRange clipped(TextRange range, qsizetype textLength)
{
    qsizetype location = range.location;
    qsizetype length = std::max<qsizetype>(range.length, 0);
    if (location < 0) {
        // The part before 0 is cut off: location -3 with length 5 leaves 2 characters at 0, and
        // with length 3 or less nothing.
        length = length > -location ? length + location : 0;
        location = 0;
    }
    location = std::min(location, textLength);
    // Compares with the room left rather than computing the end, which could overflow for a huge
    // length: (8, 100) in a text of 12 becomes (8, 4).
    length = std::min(length, textLength - location);
    return TextRange(location, length);
}

using Runs = std::vector<AttributedString::Run>;

// Index of the run holding `index`; runs must cover it.
size_t findRun(const Runs& runs, qsizetype index)
{
    // Finds the first run starting after `index`; the one before it holds it. With runs starting
    // at 0, 4 and 9, index 4 finds the run at 9 and answers 1. Without a run before it the answer
    // is 0, also for an empty vector, so callers check the bounds.
    const auto it = std::upper_bound(runs.begin(), runs.end(), index,
        [](qsizetype value, const AttributedString::Run& run) { return value < run.range.location; });
    return it == runs.begin() ? 0 : size_t(it - runs.begin()) - 1;
}

// Makes `position` a run boundary and answers the index of the run starting
// there (runs.size() at the end of the text).
size_t splitAt(Runs& runs, qsizetype position)
{
    if (runs.empty() || position >= runs.back().range.end()) {
        return runs.size();
    }
    const size_t index = findRun(runs, position);
    AttributedString::Run& run = runs[index];
    if (run.range.location == position) {
        return index;
    }
    // [0, 10) split at 4 becomes [0, 4) and [4, 10) with the same attributes. The run is shortened
    // before the insert, because inserting may move the vector's storage and leave `run` dangling.
    AttributedString::Run tail { TextRange(position, run.range.end() - position), run.attributes };
    run.range.length = position - run.range.location;
    runs.insert(runs.begin() + qsizetype(index) + 1, std::move(tail));
    return index + 1;
}

// Merges equal neighbours among runs[first .. last] (indices clamped) and
// drops empty runs there, in one pass.
void mergeWindow(Runs& runs, size_t first, size_t last)
{
    if (runs.empty()) {
        return;
    }
    last = std::min(last, runs.size() - 1);
    if (first > last) {
        return;
    }
    // Runs worth keeping are moved down to `write`, and what is left behind it is erased at the
    // end. Comparison starts inside the window, so a caller that wants the seam with an earlier
    // run joined has to pass that run's index as `first`.
    size_t write = first;
    for (size_t read = first; read <= last; ++read) {
        if (runs[read].range.length <= 0) {
            continue;
        }
        if (write > first && textAttributesEqual(runs[write - 1].attributes, runs[read].attributes)) {
            runs[write - 1].range.length += runs[read].range.length;
            continue;
        }
        // Skips moving a run onto itself, which could empty its attributes.
        if (write != read) {
            runs[write] = std::move(runs[read]);
        }
        ++write;
    }
    runs.erase(runs.begin() + qsizetype(write), runs.begin() + qsizetype(last) + 1);
}

} // namespace

bool textAttributesEqual(const TextAttributes& a, const TextAttributes& b)
{
    // Maps sharing their data are equal without a look at the values, which is the common case
    // after a split or a copy.
    if (a.isSharedWith(b)) {
        return true;
    }
    if (a.size() != b.size()) {
        return false;
    }
    // Both maps are sorted by key: walk them side by side.
    for (auto itA = a.cbegin(), itB = b.cbegin(); itA != a.cend(); ++itA, ++itB) {
        if (itA.key() != itB.key() || !attributeValuesEqual(itA.value(), itB.value())) {
            return false;
        }
    }
    return true;
}

// A run holds a
// handful of attributes whose keys are mostly copies of the same few names:
// comparing lengths first (then the shared characters) costs less than the
// tree's ordered comparisons of whole strings, and walks over every run of a
// long text ask this once a run.
const QVariant& textAttributeValue(const TextAttributes& attributes, const QString& name)
{
    constexpr qsizetype linearLimit = 8;
    if (attributes.size() <= linearLimit) {
        for (auto it = attributes.cbegin(); it != attributes.cend(); ++it) {
            const QString& key = it.key();
            if (key.size() == name.size() && (key.constData() == name.constData() || key == name)) {
                return it.value();
            }
        }
        return invalidValue();
    }
    const auto it = attributes.constFind(name);
    return it == attributes.cend() ? invalidValue() : it.value();
}

// MARK: - AttributedString

AttributedString::AttributedString(const QString& string, const TextAttributes& attributes)
    : m_string(string)
{
    // An empty string gets no run at all, since runs are never empty; `attributes` are dropped
    // then.
    if (!m_string.isEmpty()) {
        m_runs.push_back(Run { TextRange(0, m_string.size()), attributes });
    }
}

// Takes over text and runs but keeps this string's own choice of indexed names. The indexes are
// refilled last, because a rebuild reads the new string and runs.
AttributedString& AttributedString::operator=(const AttributedString& other)
{
    if (this != &other) {
        m_string = other.m_string;
        m_runs = other.m_runs;
        refillIndexes(other.m_indexes);
    }
    return *this;
}

// As for copying, the set of indexed names stays. The other string's indexes are not moved from,
// so their entries still describe the text that has just arrived here.
AttributedString& AttributedString::operator=(AttributedString&& other)
{
    if (this != &other) {
        m_string = std::move(other.m_string);
        m_runs = std::move(other.m_runs);
        refillIndexes(other.m_indexes);
    }
    return *this;
}

// Copies the entries where the other string indexes the same name, which avoids a walk over all
// runs, and rebuilds the index where it does not.
void AttributedString::refillIndexes(const std::vector<AttributeIndex>& others)
{
    for (AttributeIndex& index : m_indexes) {
        const auto same = std::find_if(
            others.begin(), others.end(), [&](const AttributeIndex& other) { return other.name() == index.name(); });
        if (same != others.end()) {
            index = *same;
        } else {
            index.rebuild(*this);
        }
    }
}

size_t AttributedString::runIndexAt(qsizetype index) const
{
    return findRun(m_runs, index);
}

// The pointer goes into m_indexes, so adding an index may invalidate it. Nullptr tells the caller
// to go by the runs.
const AttributeIndex* AttributedString::indexFor(const QString& name) const
{
    for (const AttributeIndex& index : m_indexes) {
        const QString& key = index.name();
        if (key.size() == name.size() && (key.constData() == name.constData() || key == name)) {
            return &index;
        }
    }
    return nullptr;
}

// Answers the one run holding `index`. As neighbours never have equal attributes, that run is also
// the longest range over which the whole set stays the same. The reference lasts until the runs
// change; outside the text it is an empty map and the range is not found.
const TextAttributes& AttributedString::attributesAt(qsizetype index, TextRange* effectiveRange) const
{
    if (index < 0 || index >= length()) {
        if (effectiveRange) {
            *effectiveRange = TextRange::notFound();
        }
        return emptyAttributes();
    }
    const Run& run = m_runs[runIndexAt(index)];
    if (effectiveRange) {
        *effectiveRange = run.range;
    }
    return run.attributes;
}

// Cuts the run to `rangeLimit`. When the limit leaves `index` out, the range is not found, yet the
// attributes at `index` are still answered.
const TextAttributes& AttributedString::attributesAt(
    qsizetype index, TextRange* longestEffectiveRange, TextRange rangeLimit) const
{
    TextRange runRange;
    const TextAttributes& attributes = attributesAt(index, &runRange);
    if (longestEffectiveRange) {
        const TextRange limit = clipped(rangeLimit, length());
        *longestEffectiveRange
            = runRange.isNotFound() || !limit.contains(index) ? TextRange::notFound() : runRange.intersection(limit);
    }
    return attributes;
}

QVariant AttributedString::attribute(const QString& name, qsizetype index, TextRange* effectiveRange) const
{
    return attribute(name, index, effectiveRange, TextRange(0, length()));
}

// Answers the value at `index` and the longest range around it, within the limit, over which this
// one attribute keeps it, even where other attributes change. A missing attribute gives an invalid
// value and the range over which it is missing.
QVariant AttributedString::attribute(
    const QString& name, qsizetype index, TextRange* longestEffectiveRange, TextRange rangeLimit) const
{
    if (index < 0 || index >= length()) {
        if (longestEffectiveRange) {
            *longestEffectiveRange = TextRange::notFound();
        }
        return {};
    }
    if (const AttributeIndex* indexed = indexFor(name)) {
        const std::vector<AttributeIndex::Entry>& entries = indexed->entries();
        // The first entry ending after `index` either holds it or lies wholly behind it. With
        // entries [3, 5) and [9, 12), index 6 finds the second, which starts later, so the
        // attribute is absent over [5, 9).
        const size_t at = indexed->firstEndingAfter(index);
        const bool inside = at < entries.size() && entries[at].range.location <= index;
        if (longestEffectiveRange) {
            const TextRange limit = clipped(rangeLimit, length());
            TextRange found;
            if (inside) {
                found = entries[at].range;
            } else {
                // The absent stretch between two entries.
                const qsizetype start = at > 0 ? entries[at - 1].range.end() : 0;
                const qsizetype end = at < entries.size() ? entries[at].range.location : length();
                found = TextRange(start, end - start);
            }
            *longestEffectiveRange = limit.contains(index) ? found.intersection(limit) : TextRange::notFound();
        }
        return inside ? entries[at].value : QVariant();
    }
    const size_t runIndex = runIndexAt(index);
    const QVariant& value = textAttributeValue(m_runs[runIndex].attributes, name);
    if (longestEffectiveRange) {
        const TextRange limit = clipped(rangeLimit, length());
        if (!limit.contains(index)) {
            *longestEffectiveRange = TextRange::notFound();
        } else {
            size_t first = runIndex;
            // Grows the range run by run in both directions, since neighbouring runs may differ
            // only in other attributes. Each walk stops once it reaches the limit, so a narrow
            // limit keeps the lookup short in a long text; the intersection cuts what sticks out.
            while (first > 0 && m_runs[first].range.location > limit.location
                && attributeValuesEqual(textAttributeValue(m_runs[first - 1].attributes, name), value)) {
                --first;
            }
            size_t last = runIndex;
            while (last + 1 < m_runs.size() && m_runs[last].range.end() < limit.end()
                && attributeValuesEqual(textAttributeValue(m_runs[last + 1].attributes, name), value)) {
                ++last;
            }
            const TextRange found(
                m_runs[first].range.location, m_runs[last].range.end() - m_runs[first].range.location);
            *longestEffectiveRange = found.intersection(limit);
        }
    }
    return value;
}

AttributedString AttributedString::attributedSubstring(TextRange range) const
{
    const TextRange clip = clipped(range, length());
    AttributedString result;
    result.m_string = m_string.mid(clip.location, clip.length);
    if (clip.isEmpty()) {
        return result;
    }
    // Cuts each run to the clip and counts its range from the clip's start: the clip [4, 10) over
    // runs [0, 6) and [6, 12) gives [0, 2) and [2, 6). Neighbours differed before the cut and
    // still do, so nothing needs merging.
    for (size_t i = runIndexAt(clip.location); i < m_runs.size() && m_runs[i].range.location < clip.end(); ++i) {
        const TextRange part = m_runs[i].range.intersection(clip);
        result.m_runs.push_back(Run { TextRange(part.location - clip.location, part.length), m_runs[i].attributes });
    }
    return result;
}

void AttributedString::enumerateAttributes(TextRange range, EnumerationOptions options,
    const std::function<void(const TextAttributes&, TextRange, bool& stop)>& block) const
{
    const TextRange clip = clipped(range, length());
    if (clip.isEmpty() || !block) {
        return;
    }
    bool stop = false;
    if (options == EnumerationOptions::Forward) {
        // Steps by run index and hands out references into the runs, so the block must leave the
        // runs alone during a forward walk.
        for (size_t i = runIndexAt(clip.location); i < m_runs.size() && m_runs[i].range.location < clip.end(); ++i) {
            block(m_runs[i].attributes, m_runs[i].range.intersection(clip), stop);
            if (stop) {
                return;
            }
        }
        return;
    }
    // Backwards by position rather than by run index, so a block may change
    // attributes at or after the range it was given (runs there may split
    // or merge) without disturbing the walk.
    qsizetype position = clip.end();
    while (position > clip.location) {
        // The length is read anew, as the block may have shortened the text; the walk ends when
        // nothing of the clip is left.
        const qsizetype index = std::min(position, length()) - 1;
        if (index < clip.location) {
            return;
        }
        const Run& run = m_runs[runIndexAt(index)];
        const qsizetype start = std::max(run.range.location, clip.location);
        const TextAttributes attributes = run.attributes; // shared copy: the block may change the run
        block(attributes, TextRange(start, index + 1 - start), stop);
        if (stop) {
            return;
        }
        position = start;
    }
}

// The ranges given to the block follow one another without a gap over the whole clip: stretches
// without the attribute are reported as well, with an invalid value. Runs that differ only in
// other attributes are joined into one call.
void AttributedString::enumerateAttribute(const QString& name, TextRange range, EnumerationOptions options,
    const std::function<void(const QVariant&, TextRange, bool& stop)>& block) const
{
    const TextRange clip = clipped(range, length());
    if (clip.isEmpty() || !block) {
        return;
    }
    if (const AttributeIndex* indexed = indexFor(name)) {
        enumerateIndexed(*indexed, clip, options, block);
        return;
    }
    bool stop = false;
    if (options == EnumerationOptions::Forward) {
        size_t i = runIndexAt(clip.location);
        while (i < m_runs.size() && m_runs[i].range.location < clip.end()) {
            const QVariant& value = textAttributeValue(m_runs[i].attributes, name);
            size_t last = i;
            while (last + 1 < m_runs.size() && m_runs[last + 1].range.location < clip.end()
                && attributeValuesEqual(textAttributeValue(m_runs[last + 1].attributes, name), value)) {
                ++last;
            }
            const TextRange group(m_runs[i].range.location, m_runs[last].range.end() - m_runs[i].range.location);
            block(value, group.intersection(clip), stop);
            if (stop) {
                return;
            }
            i = last + 1;
        }
        return;
    }
    qsizetype position = clip.end();
    while (position > clip.location) {
        const qsizetype index = std::min(position, length()) - 1;
        if (index < clip.location) {
            return;
        }
        size_t first = runIndexAt(index);
        const QVariant value = textAttributeValue(m_runs[first].attributes, name); // copy: the block may change the run
        // Looks back over runs of the same value, but no further than the clip's start, so one
        // call covers the whole stretch.
        while (first > 0 && m_runs[first].range.location > clip.location
            && attributeValuesEqual(textAttributeValue(m_runs[first - 1].attributes, name), value)) {
            --first;
        }
        const qsizetype start = std::max(m_runs[first].range.location, clip.location);
        block(value, TextRange(start, index + 1 - start), stop);
        if (stop) {
            return;
        }
        position = start;
    }
}

void AttributedString::enumerateIndexed(const AttributeIndex& index, TextRange clip, EnumerationOptions options,
    const std::function<void(const QVariant&, TextRange, bool& stop)>& block) const
{
    const std::vector<AttributeIndex::Entry>& entries = index.entries();
    bool stop = false;
    if (options == EnumerationOptions::Forward) {
        qsizetype position = clip.location;
        size_t i = index.firstEndingAfter(position);
        // Alternates between entries and the gaps around them. For the clip [2, 10) and one entry
        // [4, 6) the block gets nothing over [2, 4), the value over [4, 6) and nothing over [6,
        // 10). Touching entries leave no gap, as `position` is then already at the next one's
        // start.
        while (position < clip.end() && !stop) {
            if (i < entries.size() && entries[i].range.location <= position) {
                const TextRange part = entries[i].range.intersection(clip);
                block(entries[i].value, part, stop);
                position = part.end();
                ++i;
            } else {
                const qsizetype end = i < entries.size() ? std::min(entries[i].range.location, clip.end()) : clip.end();
                block(invalidValue(), TextRange(position, end - position), stop);
                position = end;
            }
        }
        return;
    }
    // Found again at every step: the block may change attributes at or after
    // what it was given, which rewrites the entries there.
    qsizetype position = clip.end();
    while (position > clip.location && !stop) {
        const qsizetype last = std::min(position, length()) - 1;
        if (last < clip.location) {
            return;
        }
        // For the clip [2, 10) and one entry [4, 6), the first step looks at 9, finds no entry
        // ending after it and reports the gap from 6. The next looks at 5 and reports the entry,
        // the last looks at 3 and reports the gap, cut to start at 2.
        const size_t at = index.firstEndingAfter(last);
        qsizetype start = 0;
        QVariant value;
        if (at < entries.size() && entries[at].range.location <= last) {
            start = entries[at].range.location;
            value = entries[at].value; // copy: the block may change the entry
        } else {
            start = at > 0 ? entries[at - 1].range.end() : 0;
        }
        start = std::max(start, clip.location);
        block(value, TextRange(start, last + 1 - start), stop);
        position = start;
    }
}

// Goes by the keys of the runs, also for an indexed name, and stops at the first run that has it.
// An empty range contains nothing.
bool AttributedString::containsAttribute(const QString& name, TextRange range) const
{
    const TextRange clip = clipped(range, length());
    if (clip.isEmpty()) {
        return false;
    }
    for (size_t i = runIndexAt(clip.location); i < m_runs.size() && m_runs[i].range.location < clip.end(); ++i) {
        if (m_runs[i].attributes.contains(name)) {
            return true;
        }
    }
    return false;
}

bool AttributedString::isEqualToAttributedString(const AttributedString& other) const
{
    if (m_string != other.m_string || m_runs.size() != other.m_runs.size()) {
        return false;
    }
    // Comparing run by run is enough because both sides keep their runs merged: the same
    // attributes over the same text always give the same division. Indexes play no part in
    // equality.
    for (size_t i = 0; i < m_runs.size(); ++i) {
        if (m_runs[i].range != other.m_runs[i].range
            || !textAttributesEqual(m_runs[i].attributes, other.m_runs[i].attributes)) {
            return false;
        }
    }
    return true;
}

// MARK: - MutableAttributedString

void MutableAttributedString::replaceCharacters(TextRange range, const QString& string)
{
    const TextRange clip = clipped(range, length());
    if (clip.isEmpty() && string.isEmpty()) {
        return;
    }
    // Plain text takes on the attributes of the first character it replaces. A pure insertion
    // takes those of the character before it, or at the start of the text those of the first
    // character; in an empty text it has none.
    TextAttributes attributes;
    if (!clip.isEmpty()) {
        attributes = attributesAt(clip.location);
    } else if (clip.location > 0) {
        attributes = attributesAt(clip.location - 1);
    } else if (length() > 0) {
        attributes = attributesAt(0);
    }
    std::vector<Run> runs;
    // Without new characters no run is made, so a deletion brings no empty run in.
    if (!string.isEmpty()) {
        runs.push_back(Run { TextRange(0, string.size()), std::move(attributes) });
    }
    replaceWithRuns(clip, string, std::move(runs), EditedCharacters);
}

// The inserted text brings its own runs instead of taking on those around it, so the change is
// recorded as one of characters and of attributes.
void MutableAttributedString::replaceCharacters(TextRange range, const AttributedString& text)
{
    const TextRange clip = clipped(range, length());
    if (clip.isEmpty() && text.length() == 0) {
        return;
    }
    // Copy first: `text` may be this string.
    QString characters = text.string();
    std::vector<Run> runs = text.runs();
    replaceWithRuns(clip, characters, std::move(runs), EditedCharacters | EditedAttributes);
}

// The one place where characters change. `clip` must already lie inside the text, and `newRuns`
// must cover `characters` with positions counted from 0. String, runs and indexes all agree before
// edited() is called, because that may run processEditing() at once.
void MutableAttributedString::replaceWithRuns(
    TextRange clip, const QString& characters, std::vector<Run> newRuns, unsigned actions)
{
    // The second split happens at or after the first, so `first` stays right. Deleting [2, 4) from
    // a single run [0, 6) leaves [0, 2) and [4, 6); the latter moves to [2, 4) and the merge below
    // makes one run [0, 4).
    const size_t first = splitAt(m_runs, clip.location);
    const size_t end = splitAt(m_runs, clip.end());
    m_runs.erase(m_runs.begin() + qsizetype(first), m_runs.begin() + qsizetype(end));
    const qsizetype delta = characters.size() - clip.length;
    const size_t inserted = newRuns.size();
    for (Run& run : newRuns) {
        run.range.location += clip.location;
    }
    m_runs.insert(m_runs.begin() + qsizetype(first), std::make_move_iterator(newRuns.begin()),
        std::make_move_iterator(newRuns.end()));
    if (delta != 0) {
        for (size_t i = first + inserted; i < m_runs.size(); ++i) {
            m_runs[i].range.location += delta;
        }
    }
    m_string.replace(clip.location, clip.length, characters);
    // The inserted runs are merged already; only the seams can join.
    mergeWindow(m_runs, first > 0 ? first - 1 : 0, first + inserted);
    updateIndexes(TextRange(clip.location, characters.size()), delta);
    edited(actions, TextRange(clip.location, characters.size()), delta);
}

// An index outside the text inserts at the nearer end.
void MutableAttributedString::insert(const AttributedString& text, qsizetype index)
{
    replaceCharacters(TextRange(std::clamp<qsizetype>(index, 0, length()), 0), text);
}

void MutableAttributedString::append(const AttributedString& text)
{
    replaceCharacters(TextRange(length(), 0), text);
}

// The new characters continue the attributes of the last one, while appending attributed text
// keeps its own.
void MutableAttributedString::append(const QString& text)
{
    replaceCharacters(TextRange(length(), 0), text);
}

void MutableAttributedString::deleteCharacters(TextRange range)
{
    replaceCharacters(range, QString());
}

// Replaces the whole text through the usual path, so the change is recorded and this string's
// indexes stay. Setting an empty text on an empty one records nothing.
void MutableAttributedString::setAttributedString(const AttributedString& text)
{
    replaceCharacters(TextRange(0, length()), text);
}

// Replaces the whole set of attributes over the range, where addAttributes() and removeAttribute()
// leave other names as they are.
void MutableAttributedString::setAttributes(const TextAttributes& attributes, TextRange range)
{
    const TextRange clip = clipped(range, length());
    if (clip.isEmpty()) {
        return;
    }
    const size_t first = splitAt(m_runs, clip.location);
    const size_t end = splitAt(m_runs, clip.end());
    // The clip is not empty, so the run at `first` exists; it is stretched over the clip and the
    // others there go. For [2, 8) over runs [0, 5) and [5, 10), the splits give four runs, the
    // second becomes [2, 8) and the third is erased.
    m_runs[first].range = clip;
    m_runs[first].attributes = attributes;
    m_runs.erase(m_runs.begin() + qsizetype(first) + 1, m_runs.begin() + qsizetype(end));
    mergeWindow(m_runs, first > 0 ? first - 1 : 0, first + 1);
    updateIndexes(clip, 0);
    edited(EditedAttributes, clip, 0);
}

void MutableAttributedString::addAttribute(const QString& name, const QVariant& value, TextRange range)
{
    if (!value.isValid()) {
        // An invalid value is no attribute.
        removeAttribute(name, range);
        return;
    }
    changeAttributes(range, [&](TextAttributes& attributes) { attributes.insert(name, value); });
}

// Valid values are set and invalid ones remove their name, all in one pass, so the change is
// recorded once however many attributes there are.
void MutableAttributedString::addAttributes(const TextAttributes& added, TextRange range)
{
    changeAttributes(range, [&](TextAttributes& attributes) {
        for (auto it = added.cbegin(); it != added.cend(); ++it) {
            if (it.value().isValid()) {
                attributes.insert(it.key(), it.value());
            } else {
                attributes.remove(it.key());
            }
        }
    });
}

void MutableAttributedString::removeAttribute(const QString& name, TextRange range)
{
    changeAttributes(range, [&](TextAttributes& attributes) { attributes.remove(name); });
}

// Applies `change` to each run inside the range, split off first so that nothing outside is
// touched. The merge takes in one run on either side, since those may have become equal. The edit
// is recorded even when `change` altered nothing.
void MutableAttributedString::changeAttributes(TextRange range, const std::function<void(TextAttributes&)>& change)
{
    const TextRange clip = clipped(range, length());
    if (clip.isEmpty()) {
        return;
    }
    const size_t first = splitAt(m_runs, clip.location);
    const size_t end = splitAt(m_runs, clip.end());
    for (size_t i = first; i < end; ++i) {
        change(m_runs[i].attributes);
    }
    mergeWindow(m_runs, first > 0 ? first - 1 : 0, end);
    updateIndexes(clip, 0);
    edited(EditedAttributes, clip, 0);
}

// Asking again for an indexed name does nothing. The entries are built at once, because later
// updates start from entries that match the text before the change.
void MutableAttributedString::indexAttribute(const QString& name)
{
    if (indexesAttribute(name)) {
        return;
    }
    m_indexes.emplace_back(name);
    m_indexes.back().rebuild(*this);
}

// Has to run once after each change, with string and runs already in their new state, as the
// indexes scan the new text around `newRange`.
void MutableAttributedString::updateIndexes(TextRange newRange, qsizetype changeInLength)
{
    for (AttributeIndex& index : m_indexes) {
        index.update(*this, newRange, changeInLength);
    }
}

// Calls nest. Until the outermost endEditing(), changes take effect at once on string, runs and
// indexes, but are only gathered for processEditing().
void MutableAttributedString::beginEditing()
{
    ++m_editingDepth;
}

void MutableAttributedString::endEditing()
{
    if (m_editingDepth == 0) {
        return; // unbalanced: ignored
    }
    if (--m_editingDepth == 0) {
        finishEditingIfNeeded();
    }
}

// Gathers changes into one mask, one range and one sum of lengths. The range is in the coordinates
// of the text as it is now and covers every change since the last processing, along with whatever
// lies between them.
void MutableAttributedString::edited(unsigned actions, TextRange newRange, qsizetype changeInLength)
{
    m_editedMask |= actions;
    if (m_editedRange.isNotFound()) {
        m_editedRange = newRange;
    } else {
        // Carry the recorded range over into the text after this change,
        // then cover the new range too.
        const TextRange old = m_editedRange;
        // Where the replaced stretch ended before this change. With [2, 5) recorded, deleting [0,
        // 1) gives 1 here, so the recorded end moves from 5 to 4 and the result is [0, 4).
        // Inserting 3 characters at 10 instead leaves the end at 5 and gives [2, 13).
        const qsizetype changeOldEnd = newRange.end() - changeInLength;
        qsizetype oldEnd = old.end();
        if (oldEnd >= changeOldEnd) {
            oldEnd += changeInLength;
        } else if (oldEnd > newRange.location) {
            // The recorded range ended inside the stretch just replaced, so it now reaches to the
            // end of what was written there.
            oldEnd = newRange.end();
        }
        const qsizetype start = std::min(old.location, newRange.location);
        const qsizetype stop = std::max(oldEnd, newRange.end());
        m_editedRange = TextRange(start, std::max<qsizetype>(stop - start, 0));
    }
    m_changeInLength += changeInLength;
    if (m_editingDepth == 0) {
        finishEditingIfNeeded();
    }
}

void MutableAttributedString::finishEditingIfNeeded()
{
    // Changes made from within processEditing() come back here and must not start it again; they
    // are added to the record being processed.
    if (m_processing || m_editedMask == 0) {
        return;
    }
    m_processing = true;
    processEditing();
    m_processing = false;
    // Cleared only after processEditing(), which can thus read the record; whatever it added by
    // its own changes goes as well, without a second round.
    m_editedMask = 0;
    m_editedRange = TextRange::notFound();
    m_changeInLength = 0;
}

} // namespace platform
