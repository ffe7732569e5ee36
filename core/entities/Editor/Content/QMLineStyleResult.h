#pragma once
// The answers of the per-line rules that the rich content mutator's line
// passes run: LineStyleResult for a read-only walk, MutateLineStyleResult
// for a walk that rewrites line styles. Both cross message-style callers as
// plain integers; fromRaw() turns such an integer back into a case and
// gives nothing for a value outside the enumeration. The mutator also
// offers both under its own name (QMEditorRichContentMutator::LineStyleResult).

#include <QtGlobal>

#include <optional>

enum class LineStyleResult : qint64 {
    proceed = 0, // go on with the next line
    stop = 1, // end the walk after this line
};

enum class MutateLineStyleResult : qint64 {
    unchanged = 0, // nothing written; the stored style is the next line's previous
    changed = 1, // the rule's copy is written back and is the next line's previous
    removeLineStyle = 2, // the line loses its style; the next line sees none as previous
    stop = 3, // the walk ends; nothing is written for this line
};

inline std::optional<LineStyleResult> lineStyleResultFromRaw(qint64 raw)
{
    if (raw < 0 || raw > 1)
        return std::nullopt;
    return static_cast<LineStyleResult>(raw);
}

inline std::optional<MutateLineStyleResult> mutateLineStyleResultFromRaw(qint64 raw)
{
    if (raw < 0 || raw > 3)
        return std::nullopt;
    return static_cast<MutateLineStyleResult>(raw);
}

// The raw value, for hashing and for message-style callers.
inline qint64 rawValue(LineStyleResult result)
{
    return static_cast<qint64>(result);
}
inline qint64 rawValue(MutateLineStyleResult result)
{
    return static_cast<qint64>(result);
}
