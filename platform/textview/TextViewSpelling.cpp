// TextView: spelling underlines and guesses (hunspell through
// SpellChecker); the grammar and correction switches are only kept.

#include "platform/textview/TextView.h"

#include "platform/text/TextStorage.h"
#include "platform/textview/SpellChecker.h"
#include "platform/textview/TextBoundaries.h"

#include <algorithm>

namespace platform {

namespace {

// Paragraph texts remembered with their misspelled words.
constexpr size_t textViewSpellingCacheLimit = 4096;

} // namespace

void TextView::setContinuousSpellCheckingEnabled(bool enabled)
{
    m_continuousSpellChecking = enabled;
    viewport()->update();
}

void TextView::setGrammarCheckingEnabled(bool enabled)
{
    m_grammarChecking = enabled;
}

void TextView::setAutomaticSpellingCorrectionEnabled(bool enabled)
{
    m_automaticSpellingCorrection = enabled;
}

void TextView::setSpellCheckingLanguage(const QString& language)
{
    m_spellCheckingLanguage = language;
    m_spellCheckerResolved = false;
    m_spellChecker.reset();
    m_spellingCache.clear();
    viewport()->update();
}

std::shared_ptr<SpellChecker> TextView::spellChecker()
{
    if (!m_spellCheckerResolved) {
        m_spellCheckerResolved = true;
        m_spellChecker = SpellChecker::forLanguage(m_spellCheckingLanguage);
        m_spellingCache.clear();
    }
    return m_spellChecker;
}

std::vector<TextRange> TextView::misspelledRangesInParagraph(TextRange paragraph)
{
    const auto checker = spellChecker();
    const TextStorage* storage = textStorage();
    std::vector<TextRange> result;
    if (!checker || !storage)
        return result;
    const QString& text = storage->string();
    const qsizetype contentEnd = textboundaries::paragraphContentEnd(text, paragraph);
    const QString content = text.mid(paragraph.location, contentEnd - paragraph.location);
    auto cached = m_spellingCache.find(content);
    if (cached == m_spellingCache.end()) {
        if (m_spellingCache.size() >= textViewSpellingCacheLimit)
            m_spellingCache.clear();
        cached
            = m_spellingCache.emplace(content, checker->misspelledRanges(content, TextRange(0, content.size()))).first;
    }
    for (const TextRange& word : cached->second)
        result.push_back(TextRange(paragraph.location + word.location, word.length));
    return result;
}

std::vector<TextRange> TextView::misspelledRanges(TextRange range)
{
    std::vector<TextRange> result;
    const TextStorage* storage = textStorage();
    // A text nobody can type in is read, not proofread: no marks.
    if (!m_continuousSpellChecking || !m_editable || !storage || !spellChecker())
        return result;
    const QString& text = storage->string();
    const qsizetype stop = std::min(range.end(), text.size());
    const TextRange selection = selectedRange();
    qsizetype at = std::clamp<qsizetype>(range.location, 0, text.size());
    while (at < stop || (at == stop && range.isEmpty() && at < text.size())) {
        const TextRange paragraph = textboundaries::paragraphRange(text, at);
        for (const TextRange& word : misspelledRangesInParagraph(paragraph)) {
            if (!word.intersects(range) && !(range.isEmpty() && word.contains(range.location)))
                continue;
            // The word being typed is not marked until the caret leaves it.
            if (selection.isEmpty() && word.end() == selection.location && isCoalescingUndo())
                continue;
            if (hasMarkedText() && word.intersects(m_markedRange))
                continue;
            if (storage->containsAttribute(AttributeName::link, word)
                || QStringView(text).mid(word.location, word.length).contains(AttachmentCharacter))
                continue;
            result.push_back(word);
        }
        if (paragraph.end() <= at)
            break;
        at = paragraph.end();
        if (range.isEmpty())
            break;
    }
    return result;
}

TextRange TextView::misspelledWordAt(qsizetype index)
{
    const TextStorage* storage = textStorage();
    if (!storage)
        return TextRange::notFound();
    for (const TextRange& word : misspelledRanges(TextRange(index, 0))) {
        if (word.contains(index) || word.end() == index)
            return word;
    }
    return TextRange::notFound();
}

QStringList TextView::guessesForWordRange(TextRange range)
{
    const auto checker = spellChecker();
    const TextStorage* storage = textStorage();
    if (!checker || !storage || range.isEmpty())
        return {};
    return checker->suggestions(storage->string().mid(range.location, range.length));
}

void TextView::replaceWordWithGuess(TextRange range, const QString& guess)
{
    const TextStorage* storage = textStorage();
    if (!storage || range.isEmpty() || range.end() > storage->length())
        return;
    replaceRangeWithUndo(
        range, AttributedString(guess, storage->attributesAt(range.location)), QStringLiteral("Spelling Change"));
}

} // namespace platform
