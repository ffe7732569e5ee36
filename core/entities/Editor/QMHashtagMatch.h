#pragma once
// Hashtags in text: a hash sign (#, U+FE5F or U+FF03) not after a hashtag
// character, "&" or "/", not followed by U+FE0F, then hashtag characters
// holding at least one that is not a decimal digit.

#include "qmcoreentities_export.h"
#include <QList>
#include <QSet>
#include <QString>

struct QMHashtagMatch {
    qsizetype fullMatchLocation = 0; // the sign and the hashtag, UTF-16
    qsizetype fullMatchLength = 0;
    qsizetype textLocation = 0; // the hashtag without its sign
    qsizetype textLength = 0;
};

// Every match in text order.
QMCOREENTITIES_EXPORT QList<QMHashtagMatch> hashtagMatches(const QString& text);
// The hashtag texts without the sign.
QMCOREENTITIES_EXPORT QSet<QString> hashtags(const QString& text);
