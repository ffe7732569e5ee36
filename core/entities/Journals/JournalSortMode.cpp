// A journal's entry order as its "sortMode" text, and the image its list cell shows.
#include "core/entities/Journals/JournalSortMode.h"

namespace {

const QString kEntryDateText = QStringLiteral("entryDate");
const QString kEditDateText = QStringLiteral("editDate");

} // namespace

QString JournalSortModeStoredText(JournalSortMode mode)
{
    return mode == JournalSortMode::editDate ? kEditDateText : kEntryDateText;
}

JournalSortMode JournalSortModeFromStoredText(const QString& text)
{
    return text == kEditDateText ? JournalSortMode::editDate : JournalSortMode::entryDate;
}

std::optional<JournalSortMode> JournalSortModeFromRawValue(int rawValue)
{
    switch (rawValue) {
    case 0:
        return JournalSortMode::entryDate;
    case 1:
        return JournalSortMode::editDate;
    default:
        return std::nullopt;
    }
}
