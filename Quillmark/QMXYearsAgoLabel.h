#pragma once
// The years-ago label of sections of entry cards ("This Year", "Three Years
// Ago", "One Year From Now"): the count spelled out in the application's
// first preferred language and capitalised.

#include <QLocale>
#include <QString>

class QMXYearsAgoLabel {
public:
    // The label for entries `yearsAgo` years before the current year
    // (negative: later years). `year` is not used. Empty when the count
    // cannot be spelled out.
    static QString yearsAgoLabel(int yearsAgo, int year);
    // The same, spelled out in `locale`.
    static QString yearsAgoLabel(int yearsAgo, const QLocale& locale);
    // The count as words, capitalised ("Twenty-One"); empty on failure.
    static QString spelledOutCapitalized(int count, const QLocale& locale);
};
