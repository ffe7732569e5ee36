#pragma once
// The one comparison of texts whose runs of decimal digits count by their
// value: version numbers ("10.10" after "10.9", "14" before "14.0") and
// names in lists ("tag2" before "tag10"). Digits are those of any script,
// each worth its digit value, and leading zeros carry no value; everything
// else compares by UTF-16 code unit. A text that is a prefix of the other
// orders first.

#include <QString>

namespace qm_numeric_compare_detail {

inline qsizetype digitRunEnd(const QString& text, qsizetype start)
{
    qsizetype end = start;
    while (end < text.size() && text.at(end).isDigit())
        ++end;
    return end;
}

// The first digit of the run [start, end) that is not a leading zero; the
// last digit when all are zeros, so "000" still has a digit to compare.
inline qsizetype significantStart(const QString& text, qsizetype start, qsizetype end)
{
    while (start + 1 < end && text.at(start).digitValue() == 0)
        ++start;
    return start;
}

inline int sign(int value)
{
    return (value > 0) - (value < 0);
}

} // namespace qm_numeric_compare_detail

// -1, 0 or 1 as `a` orders before, with or after `b`.
inline int QMCompareNumericStrings(const QString& a, const QString& b)
{
    using namespace qm_numeric_compare_detail;
    qsizetype i = 0;
    qsizetype j = 0;
    while (i < a.size() && j < b.size()) {
        if (a.at(i).isDigit() && b.at(j).isDigit()) {
            const qsizetype endA = digitRunEnd(a, i);
            const qsizetype endB = digitRunEnd(b, j);
            const qsizetype startA = significantStart(a, i, endA);
            const qsizetype startB = significantStart(b, j, endB);
            // Without leading zeros, the longer run is the larger number;
            // runs of one length compare digit by digit.
            const qsizetype lengthA = endA - startA;
            const qsizetype lengthB = endB - startB;
            if (lengthA != lengthB)
                return lengthA < lengthB ? -1 : 1;
            for (qsizetype k = 0; k < lengthA; ++k) {
                const int order = sign(a.at(startA + k).digitValue() - b.at(startB + k).digitValue());
                if (order != 0)
                    return order;
            }
            i = endA;
            j = endB;
            continue;
        }
        if (a.at(i) != b.at(j))
            return a.at(i) < b.at(j) ? -1 : 1;
        ++i;
        ++j;
    }
    if (i < a.size())
        return 1;
    return j < b.size() ? -1 : 0;
}
