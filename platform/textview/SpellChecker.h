#pragma once
// Spelling with hunspell: one dictionary (a ".aff" and ".dic" pair) chosen
// for a language, the words it does not know in a text, and its guesses
// for a word. Grammar checking and automatic correction have no engine
// here; text views only keep their switches.
//
// Dictionaries are looked for in the search paths: $DICPATH (colon-
// separated, hunspell's own variable), then /usr/share/hunspell and
// /usr/share/myspell. A language "en_US" (or "en-US") takes "en_US.dic",
// else the first "en_*.dic" in name order, else "en.dic"; the C locale
// counts as "en_US". Without a matching dictionary there is no checker
// (forLanguage answers null) and nothing is ever marked.
//
// Words the user learns are added to the dictionary and kept, one a line,
// in "Spelling/<language>.words" below the container root; ignored words
// last as long as the checker.
//
// Thread: one thread at a time (hunspell is not thread-safe); text views
// use it on the main thread.

#include "platform_textview_export.h"
#include "platform/text/TextRange.h"

#include <QString>
#include <QStringList>

#include <memory>
#include <vector>

class Hunspell;

namespace platform {

class PLATFORM_TEXTVIEW_TESTING_EXPORT SpellChecker {
public:
    ~SpellChecker();
    SpellChecker(const SpellChecker&) = delete;
    SpellChecker& operator=(const SpellChecker&) = delete;

    // The checker for `language` (empty: the system locale's); shared by
    // every caller asking for the same dictionary; null when none is found.
    static std::shared_ptr<SpellChecker> forLanguage(const QString& language);
    // The dictionaries' folders, in the order they are searched.
    static QStringList dictionarySearchPaths();
    // Replaces the search paths (empty: the defaults again); checkers made
    // before keep their dictionary.
    static void setDictionarySearchPaths(const QStringList& paths);
    // The languages with a dictionary in the search paths, sorted.
    static QStringList availableLanguages();
    // The dictionary file forLanguage() would open; empty when none.
    static QString dictionaryPathForLanguage(const QString& language);

    // The dictionary's language ("en_US": its file name).
    QString language() const { return m_language; }

    bool isCorrect(const QString& word) const;
    // The dictionary's guesses, best first.
    QStringList suggestions(const QString& word) const;
    // Words starting with `prefix` among the guesses for it (for completion).
    QStringList completions(const QString& prefix) const;
    void learnWord(const QString& word);
    void ignoreWord(const QString& word);

    // The misspelled words in `range` of `text`, in order. Words holding a
    // digit are not checked.
    std::vector<TextRange> misspelledRanges(const QString& text, TextRange range) const;

private:
    SpellChecker(QString language, std::unique_ptr<Hunspell> engine, QString encoding);
    std::string encode(const QString& word) const;
    QString decode(const std::string& bytes) const;
    QString learnedWordsPath() const;

    QString m_language;
    std::unique_ptr<Hunspell> m_engine;
    QString m_encoding;
    bool m_utf8 = true;
    QStringList m_ignored;
};

} // namespace platform
