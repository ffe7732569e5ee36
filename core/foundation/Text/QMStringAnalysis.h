#pragma once
// Measuring and reading text: language, words, characters, initials.
// Positions count UTF-16 code units; "characters" are user-perceived
// characters (extended grapheme clusters).

#include "qmcorefoundation_export.h"
#include <QString>

#include <optional>

// The short language code ("en", "de") detected for the sentence around the
// first non-blank character; nothing for blank text or when no language can
// be told.
QMCOREFOUNDATION_EXPORT std::optional<QString> qm_language(const QString& text);

// Words by Unicode word segmentation (punctuation and spaces are not words).
QMCOREFOUNDATION_EXPORT quint64 qm_wordCount(const QString& text);
// User-perceived characters: a flag emoji or a letter with a combining
// accent counts 1.
QMCOREFOUNDATION_EXPORT quint64 qm_characterCount(const QString& text);

// Initials of a person name ("Ada Lovelace" → "AL"): the first letters of the
// given and the family name, upper-cased for the user's locale. Text that
// does not read as a name (a word not starting with a letter) gives its
// first character; empty text gives empty text.
QMCOREFOUNDATION_EXPORT QString abbreviatedPersonNameInitials(const QString& text);

// The usual reading of a text as a Boolean: after leading white space, one
// optional sign and any zeros, true for Y, T (either case) or a digit 1 to 9.
QMCOREFOUNDATION_EXPORT bool qm_boolValue(const QString& text);

// The first user-perceived character of `text`; empty for empty text.
QMCOREFOUNDATION_EXPORT QString firstCharacter(const QString& text);
