#pragma once
// Reading hexadecimal text one character at a time (colours, flag masks,
// byte strings in QMDataDigests.h).

#include <QChar>

// 0-15 for an ASCII hexadecimal digit of either case, -1 for anything else.
inline int qm_hexDigitValue(QChar character)
{
    const char16_t c = character.unicode();
    if (c >= u'0' && c <= u'9')
        return c - u'0';
    if (c >= u'a' && c <= u'f')
        return c - u'a' + 10;
    if (c >= u'A' && c <= u'F')
        return c - u'A' + 10;
    return -1;
}
