// The seven reactions by raw text, with display names, display order and most-used summaries.
#include "core/entities/Sharing/UserReactionType.h"

#include "core/foundation/Localization/QMLocalizedString.h"

#include <QHash>

#include <algorithm>

namespace {

// Answers questions about a reaction by indexing one constant table with the enum value, so enum
// order and row order have to agree. Reading goes the other way: a text is compared with two older
// names and then with the raw text of each row. The summaries share one ranking, which counts a
// list by type, sorts the distinct types and hands back the first or the second.
struct ReactionTypeRow {
    const char* raw;
    const char* displayKey;
    int viewPriority;
    const char* translatorComment;
};

// Indexed by UserReactionType.
const ReactionTypeRow kRows[] = {
    { "angry", "Angry", 6,
        "Display name for Angry user reaction type for shared journals. The icon is an angry face." },
    { "care", "Care", 2,
        "Display name for Care user reaction type for shared journals. The icon is a face with hearts." },
    { "haha", "Haha", 3,
        "Display name for Haha user reaction type for shared journals. If there's no suitable translation for "
        "'haha', then we can use a translation for 'laugh' instead. The icon is a laughing face." },
    { "like", "Like", 0, "Display name for Like user reaction type for shared journals. The icon is a thumbs-up." },
    { "love", "Love", 1, "Display name for Love user reaction type for shared journals. The icon is a heart." },
    { "sad", "Sad", 5,
        "Display name for Sad user reaction type for shared journals. The icon is a sad face with a tear face." },
    { "wow", "Wow", 4, "Display name for Wow user reaction type for shared journals. The icon is a surprised face." },
};
// Stops the build when a row is missing or extra. It compares counts only, so two swapped rows
// would still compile and give both types each other's texts.
static_assert(std::size(kRows) == UserReactionTypeAllCases.size());

const ReactionTypeRow& row(UserReactionType type)
{
    // The index is not checked, so the type must be a declared case: angry reads row 0 and wow row
    // 6.
    return kRows[static_cast<size_t>(type)];
}

// Groups by type, most occurrences first, ties by viewPriority.
QList<UserReactionType> rankedByUse(const QList<UserReactionType>& types)
{
    QHash<UserReactionType, int> counts;
    for (UserReactionType type : types)
        ++counts[type];
    QList<UserReactionType> ranked = counts.keys();
    // The keys of a hash come in no fixed order, so the comparison must settle every pair. It
    // does, because no two rows share a viewPriority. For example love, like, sad, sad ranks as
    // sad (2 uses), like (priority 0), love (priority 1).
    std::sort(ranked.begin(), ranked.end(), [&counts](UserReactionType a, UserReactionType b) {
        if (counts.value(a) != counts.value(b))
            return counts.value(a) > counts.value(b);
        return viewPriority(a) < viewPriority(b);
    });
    return ranked;
}

} // namespace

QString rawValue(UserReactionType type)
{
    return QString::fromLatin1(row(type).raw);
}

std::optional<UserReactionType> UserReactionTypeFromRawValue(const QString& text)
{
    // The older names work one way only: "laugh" reads as haha, which rawValue writes back as
    // "haha".
    if (text == QLatin1String("laugh"))
        return UserReactionType::haha;
    if (text == QLatin1String("surprised"))
        return UserReactionType::wow;
    for (UserReactionType type : UserReactionTypeAllCases) {
        if (text == QLatin1String(row(type).raw))
            return type;
    }
    return std::nullopt;
}

QString displayName(UserReactionType type)
{
    return QMCoreLocalizedString(
        QString::fromLatin1(row(type).displayKey), QString::fromLatin1(row(type).translatorComment));
}

int viewPriority(UserReactionType type)
{
    return row(type).viewPriority;
}

size_t qHash(UserReactionType type, size_t seed)
{
    return qHash(rawValue(type), seed);
}

std::optional<UserReactionType> mostUsed(const QList<UserReactionType>& types)
{
    const QList<UserReactionType> ranked = rankedByUse(types);
    if (ranked.isEmpty())
        return std::nullopt;
    return ranked.at(0);
}

std::optional<UserReactionType> secondMostUsed(const QList<UserReactionType>& types)
{
    const QList<UserReactionType> ranked = rankedByUse(types);
    // The size counts distinct types, so like, like has a most used type but no second one.
    if (ranked.size() < 2)
        return std::nullopt;
    return ranked.at(1);
}
