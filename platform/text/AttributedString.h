#pragma once
// Attributed text: a QString with runs of named attributes over UTF-16
// ranges. Runs cover the whole text without gaps; adjacent runs with equal
// attributes (value equality, see TextAttributeObject.h) are merged, so a
// run's range is the longest range with those attributes.
//
// Lookups never copy attributes: they hand out references into the string,
// valid until it is next changed. The string is implicitly shared only
// through explicit copies (copy construction copies runs; attribute maps are
// QVariantMap and share their data).
//
// Indices and ranges from callers are never trusted: a range reaching
// outside the text is clipped to it (a negative length counts as empty), an
// index outside the text reads as "no attributes" with a not-found range,
// and changes to an empty clipped range do nothing. Lookups take O(log runs);
// changes O(runs) at worst.

#include "platform_text_export.h"
#include "platform/text/AttributeIndex.h"
#include "platform/text/TextAttributeObject.h"
#include "platform/text/TextRange.h"

#include <QString>
#include <QVariant>
#include <QVariantMap>

#include <functional>
#include <vector>

namespace platform {

using TextAttributes = QVariantMap;

// Value equality of two attribute maps (same keys, attributeValuesEqual values).
PLATFORM_TEXT_EXPORT bool textAttributesEqual(const TextAttributes& a, const TextAttributes& b);
// The value of `name` in `attributes` (invalid when absent), without a copy.
PLATFORM_TEXT_EXPORT const QVariant& textAttributeValue(const TextAttributes& attributes, const QString& name);

enum class EnumerationOptions {
    Forward,
    Reverse,
};

class PLATFORM_TEXT_EXPORT AttributedString {
public:
    struct Run {
        TextRange range;
        TextAttributes attributes;
    };

    AttributedString() = default;
    explicit AttributedString(const QString& string, const TextAttributes& attributes = {});
    virtual ~AttributedString() = default;
    // A copy indexes what the original indexes; an assignment keeps the
    // indexes of the string assigned to (see MutableAttributedString::
    // indexAttribute()) and fills them from the new text.
    AttributedString(const AttributedString&) = default;
    AttributedString& operator=(const AttributedString& other);
    AttributedString(AttributedString&&) noexcept = default;
    AttributedString& operator=(AttributedString&& other);

    const QString& string() const { return m_string; }
    qsizetype length() const { return m_string.size(); }

    // The attributes at `index` (0 <= index < length()); `effectiveRange`,
    // when given, receives the range of the run holding it. An index outside
    // the text gives the empty map and a not-found range.
    const TextAttributes& attributesAt(qsizetype index, TextRange* effectiveRange = nullptr) const;
    // As above, with the effective range clipped to `rangeLimit`.
    const TextAttributes& attributesAt(qsizetype index, TextRange* longestEffectiveRange, TextRange rangeLimit) const;

    // The value of `name` at `index` (invalid when absent or outside the
    // text). `effectiveRange` receives the longest range around `index`
    // (within `rangeLimit` when given) over which the value is the same,
    // absence included.
    QVariant attribute(const QString& name, qsizetype index, TextRange* effectiveRange = nullptr) const;
    QVariant attribute(
        const QString& name, qsizetype index, TextRange* longestEffectiveRange, TextRange rangeLimit) const;

    // The characters and attributes of `range` (clipped to the text).
    AttributedString attributedSubstring(TextRange range) const;

    // Calls `block` for each run intersecting `range`, clipped to it, in
    // text order or reverse; the block sets `stop` to end the walk. The
    // string must not be changed from inside the block, except by a
    // Reverse walk changing attributes at or after the current range.
    void enumerateAttributes(TextRange range, EnumerationOptions options,
        const std::function<void(const TextAttributes&, TextRange, bool& stop)>& block) const;
    // Calls `block` for each longest range within `range` over which the
    // value of `name` is the same (an invalid QVariant where absent).
    void enumerateAttribute(const QString& name, TextRange range, EnumerationOptions options,
        const std::function<void(const QVariant&, TextRange, bool& stop)>& block) const;

    // True when some run intersecting `range` carries `name`.
    bool containsAttribute(const QString& name, TextRange range) const;
    bool containsAttribute(const QString& name) const { return containsAttribute(name, TextRange(0, length())); }

    // The runs in text order (merged; each with a non-empty range).
    const std::vector<Run>& runs() const { return m_runs; }

    // Same characters and equal attributes over the same ranges.
    bool isEqualToAttributedString(const AttributedString& other) const;
    bool operator==(const AttributedString& other) const { return isEqualToAttributedString(other); }

protected:
    QString m_string;
    std::vector<Run> m_runs;
    // Usually none; a text storage indexes its sparse attributes.
    std::vector<AttributeIndex> m_indexes;

    // Index in m_runs of the run containing `index` (0 <= index < length()).
    size_t runIndexAt(qsizetype index) const;
    const AttributeIndex* indexFor(const QString& name) const;

private:
    friend class AttributeIndex;
    // After m_string and m_runs were replaced by another string's.
    void refillIndexes(const std::vector<AttributeIndex>& others);
    void enumerateIndexed(const AttributeIndex& index, TextRange clip, EnumerationOptions options,
        const std::function<void(const QVariant&, TextRange, bool& stop)>& block) const;
};

// What a change touched, reported to MutableAttributedString::edited().
enum EditActions : unsigned {
    EditedAttributes = 1,
    EditedCharacters = 2,
};

class PLATFORM_TEXT_EXPORT MutableAttributedString : public AttributedString {
public:
    using AttributedString::AttributedString;
    MutableAttributedString() = default;
    explicit MutableAttributedString(const AttributedString& other)
        : AttributedString(other)
    {
    }

    // Replaces the characters of `range` with `string`. The new characters
    // take the attributes of the first replaced character, or, when the
    // range is empty, of the character before it (of the first character
    // when inserting at 0); none in an empty text.
    void replaceCharacters(TextRange range, const QString& string);
    // Replaces the characters of `range` with `text` and its attributes.
    void replaceCharacters(TextRange range, const AttributedString& text);
    void insert(const AttributedString& text, qsizetype index);
    void append(const AttributedString& text);
    // Appends plain text taking the attributes of the last character.
    void append(const QString& text);
    void deleteCharacters(TextRange range);
    void setAttributedString(const AttributedString& text);

    // Keeps an index of where `name` is present, updated by every change;
    // walks and lookups of `name` then cost what the attribute's own runs
    // cost, not what the text's do. For attributes on few, long runs.
    void indexAttribute(const QString& name);
    bool indexesAttribute(const QString& name) const { return indexFor(name) != nullptr; }

    // Replaces every attribute over `range`.
    void setAttributes(const TextAttributes& attributes, TextRange range);
    void addAttribute(const QString& name, const QVariant& value, TextRange range);
    void addAttributes(const TextAttributes& attributes, TextRange range);
    void removeAttribute(const QString& name, TextRange range);

    // Groups changes; calls nest. processEditing() runs once when the
    // outermost endEditing() is reached (or after each change when no
    // editing is open), and only when something changed. Virtual: a
    // storage that runs work once an edit is processed must see the groups
    // its views open.
    virtual void beginEditing();
    virtual void endEditing();
    bool isEditing() const { return m_editingDepth > 0; }

    // The union of the ranges changed since the last processEditing(), in
    // the current text, the net change in length, and the actions.
    TextRange editedRange() const { return m_editedRange; }
    qsizetype changeInLength() const { return m_changeInLength; }
    unsigned editedMask() const { return m_editedMask; }

protected:
    // Records a change (the range is in the text after the change) and,
    // outside an editing group, processes it at once. Subclasses that
    // change the text directly call it too.
    virtual void edited(unsigned actions, TextRange newRange, qsizetype changeInLength);
    // Hook for text storages (styling, delegates); the default does nothing.
    // Runs with the edit state still set; it is cleared afterwards. Changes
    // made from inside it join that state and do not call it again.
    virtual void processEditing() { }

private:
    int m_editingDepth = 0;
    unsigned m_editedMask = 0;
    TextRange m_editedRange = TextRange::notFound();
    qsizetype m_changeInLength = 0;
    bool m_processing = false;

    void finishEditingIfNeeded();
    void updateIndexes(TextRange newRange, qsizetype changeInLength);
    // Replaces the clipped range `clip` with `characters` carrying `newRuns`
    // (merged, relative to the new characters) and reports the change.
    void replaceWithRuns(TextRange clip, const QString& characters, std::vector<Run> newRuns, unsigned actions);
    // Applies `change` to the attributes of every run over `range`.
    void changeAttributes(TextRange range, const std::function<void(TextAttributes&)>& change);
};

} // namespace platform
