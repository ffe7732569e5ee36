#pragma once
// The words of a search string made only of plain words, each perhaps a
// prefix ("walk t*"), as the index's full-text lookup reads them: the same
// tokenizer over the same bytes, each word a term every match must hold.
// It tells whether a text holds them all without asking the index, so the
// newest rows can be matched one by one before the term lists of a short
// prefix (nearly every word of a language under "t*") are merged.

#include "qmcoreservices_export.h"

#include <QByteArray>
#include <QList>
#include <QString>

#include <optional>

// Prefixes of at most this many characters stand before the term lists of
// a great many words (a page of matches is found faster among the rows).
inline constexpr int QMSearchShortPrefixLetters = 2;

class QMCORESERVICES_TESTING_EXPORT QMSearchTermMatcher {
public:
    // None when the string holds anything but plain words and prefix stars
    // (quotes, brackets, a column's name, AND / OR / NOT / NEAR, "^") or no
    // word at all: the index alone reads those.
    static std::optional<QMSearchTermMatcher> forSearchString(const QString& searchString);

    // Whether a term is a prefix of at most `letters` characters.
    bool hasPrefixOfAtMost(int letters) const;
    // Whether the words of `utf8`, tokenized as the index tokenizes a
    // column, hold every term (a prefix term: a word beginning with it).
    bool matchesEveryTerm(const QByteArray& utf8) const;

private:
    struct Term {
        QByteArray token;
        bool prefix = false;
    };
    QList<Term> m_terms;
};
