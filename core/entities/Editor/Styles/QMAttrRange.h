#pragma once
// A run of one attribute over a piece of text (AttrRange), and the run list
// behind the rich editor's inline toggles (bold, italic, inline code,
// highlight): attributeRangesIn() walks the runs of one key over a range and
// merges them so that white space never splits a run and neighbouring runs
// with equal values become one. A toggle then switches the attribute off
// when exactly one run results and it is on, and on otherwise.
//
// Value types: bool for the flags (any number counts, by its truth value),
// QColor for the highlight, or any other type a QVariant can hold exactly.
//
// Thread: whichever owns the text.

#include "platform/text/AttributedString.h"

#include <QColor>
#include <QVariant>

#include <optional>
#include <vector>

template <typename T> struct AttrRange {
    platform::TextRange range;
    // Absent where the attribute is missing or holds another type.
    std::optional<T> value;

    bool operator==(const AttrRange& other) const { return range == other.range && value == other.value; }
};

// The run value of `variant` as T, or nothing.
template <typename T> std::optional<T> attrRangeValue(const QVariant& variant)
{
    if (!variant.isValid() || variant.metaType() != QMetaType::fromType<T>())
        return std::nullopt;
    return variant.value<T>();
}

template <> inline std::optional<bool> attrRangeValue<bool>(const QVariant& variant)
{
    // Flags are stored as bool; a number written by older code reads by
    // its truth value.
    switch (variant.metaType().id()) {
    case QMetaType::Bool:
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Double:
        return variant.toBool();
    default:
        return std::nullopt;
    }
}

// Whether a run value counts as on: a flag by its truth value, any other
// type by its presence (a highlight of any colour is on).
template <typename T> bool attrRangeValueIsOn(const std::optional<T>& value)
{
    if constexpr (std::is_same_v<T, bool>)
        return value.value_or(false);
    else
        return value.has_value();
}

// The merged runs of `key` over `range` (clipped to the text) in text order.
template <typename T>
std::vector<AttrRange<T>> attributeRangesIn(
    const platform::AttributedString& text, const QString& key, platform::TextRange range)
{
    std::vector<AttrRange<T>> runs;
    text.enumerateAttribute(key, range, platform::EnumerationOptions::Forward,
        [&](const QVariant& variant, platform::TextRange run, bool&) {
            const std::optional<T> value = attrRangeValue<T>(variant);
            const bool blank = text.string().mid(run.location, run.length).trimmed().isEmpty();
            if (runs.empty()) {
                // Leading white space does not count, whatever it carries.
                if (!blank)
                    runs.push_back({ run, value });
                return;
            }
            AttrRange<T>& last = runs.back();
            if (blank || last.value == value)
                last.range.length += run.length;
            else
                runs.push_back({ run, value });
        });
    return runs;
}

// True when a toggle over these runs switches the attribute off.
template <typename T> bool attrRangesTurnOff(const std::vector<AttrRange<T>>& runs)
{
    return runs.size() == 1 && attrRangeValueIsOn(runs.front().value);
}
