// The small text rules of the shared-journal model, null versus empty strings.
#include "core/entities/Sharing/SharingText.h"

// Compares and trims text while keeping absent and empty apart: a null and an empty text differ
// here.
bool sameOptionalText(const QString& a, const QString& b)
{
    return a.isNull() == b.isNull() && a == b;
}

QString trimmedBlanks(const QString& text)
{
    if (text.isNull())
        return text;
    const auto blank = [](QChar c) { return c == QLatin1Char('\t') || c.category() == QChar::Separator_Space; };
    qsizetype begin = 0;
    qsizetype end = text.size();
    while (begin < end && blank(text.at(begin)))
        ++begin;
    while (end > begin && blank(text.at(end - 1)))
        --end;
    // For all-blank text both ends meet; zero length from a non-null pointer yields empty, not
    // null.
    return QString(text.constData() + begin, end - begin);
}
