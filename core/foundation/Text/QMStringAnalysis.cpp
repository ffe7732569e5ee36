// Measuring and reading text: its language, words, perceived characters and initials.
#include "core/foundation/Text/QMStringAnalysis.h"
#include "core/foundation/Text/QMICUString.h"

#include <QLocale>
#include <QRegularExpression>
#include <QStringList>

#include <cld2/public/compact_lang_det.h>
#include <unicode/brkiter.h>
#include <unicode/locid.h>
#include <unicode/unistr.h>

#include <memory>

namespace {

// Analyses text with ICU break iterators for sentences, words and characters, CLD2 for the
// language, and Qt for letter tests and case. The iterators come from this one helper, which
// returns null on failure, and each caller then falls back in its own way. An iterator keeps a
// reference to the ICU string it is given, so callers hold that string in a local declared before
// the iterator. ICU boundaries index the QString directly, because both count UTF-16 units.
std::unique_ptr<icu::BreakIterator> makeIterator(
    icu::BreakIterator* (*create)(const icu::Locale&, UErrorCode&), const icu::UnicodeString& text)
{
    UErrorCode status = U_ZERO_ERROR;
    std::unique_ptr<icu::BreakIterator> iterator(create(icu::Locale::getDefault(), status));
    if (U_FAILURE(status) || !iterator)
        return nullptr;
    iterator->setText(text);
    return iterator;
}

} // namespace

std::optional<QString> qm_language(const QString& text)
{
    qsizetype first = 0;
    while (first < text.size() && text.at(first).isSpace())
        ++first;
    if (first == text.size())
        return std::nullopt;

    const icu::UnicodeString unicode = toICU(text);
    QString sentence = text;
    if (auto iterator = makeIterator(&icu::BreakIterator::createSentenceInstance, unicode)) {
        // The boundary after the first non-blank character and the one before that boundary
        // enclose its sentence. For "Hi. Bye." the end is 4 and the start 0, so "Hi. " is
        // examined. If either is missing, the whole text is used.
        const int32_t end = iterator->following(int32_t(first));
        const int32_t start = iterator->preceding(end);
        if (start != icu::BreakIterator::DONE && end != icu::BreakIterator::DONE && end > start)
            sentence = text.mid(start, end - start);
    }
    const QByteArray utf8 = sentence.toUtf8();
    bool reliable = false;
    // The true argument says the bytes are plain text, so CLD2 does not treat angle brackets as
    // HTML tags.
    const CLD2::Language language = CLD2::DetectLanguage(utf8.constData(), int(utf8.size()), true, &reliable);
    if (language == CLD2::UNKNOWN_LANGUAGE)
        return std::nullopt;
    return QString::fromLatin1(CLD2::LanguageCode(language));
}

quint64 qm_wordCount(const QString& text)
{
    const icu::UnicodeString unicode = toICU(text);
    auto iterator = makeIterator(&icu::BreakIterator::createWordInstance, unicode);
    if (!iterator)
        return 0;
    quint64 count = 0;
    iterator->first();
    while (iterator->next() != icu::BreakIterator::DONE) {
        // Runs of spaces and punctuation are segments too and carry the status UBRK_WORD_NONE. "a,
        // b" has four segments, of which two count.
        if (iterator->getRuleStatus() != UBRK_WORD_NONE)
            ++count;
    }
    return count;
}

quint64 qm_characterCount(const QString& text)
{
    const icu::UnicodeString unicode = toICU(text);
    auto iterator = makeIterator(&icu::BreakIterator::createCharacterInstance, unicode);
    // Without an iterator the count falls back to UTF-16 units, which is higher for surrogate
    // pairs and combining marks.
    if (!iterator)
        return quint64(text.size());
    quint64 count = 0;
    iterator->first();
    while (iterator->next() != icu::BreakIterator::DONE)
        ++count;
    return count;
}

QString firstCharacter(const QString& text)
{
    if (text.isEmpty())
        return {};
    const icu::UnicodeString unicode = toICU(text);
    auto iterator = makeIterator(&icu::BreakIterator::createCharacterInstance, unicode);
    if (!iterator)
        return text.left(1);
    iterator->first();
    // The first boundary after the start ends the first cluster: for "e" followed by a combining
    // accent it is 2, so both units are returned.
    const int32_t end = iterator->next();
    return text.left(end == icu::BreakIterator::DONE ? text.size() : end);
}

// Uses only the first and last words, so "Ada King Lovelace" gives "AL" and a single word gives
// one initial. All words must start with a letter: "Ada 2 Lovelace" fails at "2" and gives "A"
// through the fallback.
QString abbreviatedPersonNameInitials(const QString& text)
{
    static const QRegularExpression blanks(QStringLiteral("\\s+"));
    const QStringList words = text.split(blanks, Qt::SkipEmptyParts);
    bool readsAsName = !words.isEmpty();
    for (const QString& word : words) {
        // A letter outside the basic plane takes two units, and half a surrogate pair would not
        // test as a letter.
        const char32_t first = word.at(0).isHighSurrogate() && word.size() > 1
            ? QChar::surrogateToUcs4(word.at(0), word.at(1))
            : char32_t(word.at(0).unicode());
        if (!QChar::isLetter(first)) {
            readsAsName = false;
            break;
        }
    }
    if (!readsAsName)
        return firstCharacter(text);

    QString initials = firstCharacter(words.first());
    if (words.size() > 1)
        initials += firstCharacter(words.last());
    return QLocale::system().toUpper(initials);
}

// Decides on the one character left after the skipping steps. "-007" passes the sign and two zeros
// and is true at 7; "000" runs out of text and is false; "0x1" stops at x and is false.
bool qm_boolValue(const QString& text)
{
    qsizetype i = 0;
    while (i < text.size() && text.at(i).isSpace())
        ++i;
    if (i < text.size() && (text.at(i) == u'+' || text.at(i) == u'-'))
        ++i;
    while (i < text.size() && text.at(i) == u'0')
        ++i;
    if (i >= text.size())
        return false;
    const QChar c = text.at(i);
    return c == u'Y' || c == u'y' || c == u'T' || c == u't' || (c >= u'1' && c <= u'9');
}
