// Hunspell spelling: dictionary search paths, picking a language's dictionary, misspelled words in
// a text, and guesses.
#include "platform/textview/SpellChecker.h"

#include "platform/foundation/Process/Container.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QLocale>
#include <QSaveFile>
#include <QTextBoundaryFinder>
#include <QTextStream>

#include <hunspell.hxx>
#include <unicode/ucnv.h>

#include <algorithm>
#include <map>
#include <mutex>

namespace platform {

namespace {

// Finds a Hunspell dictionary for a language and uses it to check words, offer guesses and mark
// misspelled ranges. forLanguage() resolves the language to a file through the search paths, then
// hands out the live checker for that file or builds one, whose constructor loads the learned
// words. Words pass to the engine through encode() and come back through decode(), because a
// dictionary may use an 8-bit encoding. The mutex here guards the configured paths and the map of
// shared checkers; later calls such as spelling and guessing run outside it.
std::mutex& spellCheckerLock()
{
    static std::mutex lock;
    return lock;
}

// Hands out a reference to shared state, so the caller must hold spellCheckerLock() while using
// it.
QStringList& spellCheckerConfiguredPaths()
{
    static QStringList paths;
    return paths;
}

// Shared checkers by dictionary file.
std::map<QString, std::weak_ptr<SpellChecker>>& spellCheckerShared()
{
    // Weak pointers let a checker die with its last user. The expired entry stays in the map until
    // the same dictionary is asked for again.
    static std::map<QString, std::weak_ptr<SpellChecker>> checkers;
    return checkers;
}

// The system locale is filled in before the other steps, so a system running in the "C" locale
// ends up as "en_US" too.
QString spellCheckerNormalizedLanguage(QString language)
{
    if (language.isEmpty())
        language = QLocale::system().name();
    language.replace(u'-', u'_');
    if (language == QLatin1String("C") || language == QLatin1String("POSIX"))
        language = QStringLiteral("en_US");
    return language;
}

// Converts with ICU between UTF-16 and a dictionary's 8-bit encoding.
std::string spellCheckerFromUtf16(const QString& text, const QString& encoding)
{
    UErrorCode status = U_ZERO_ERROR;
    UConverter* converter = ucnv_open(encoding.toLatin1().constData(), &status);
    // Without a converter for this encoding, the text goes through as Latin-1.
    if (U_FAILURE(status))
        return text.toLatin1().toStdString();
    // Room for four bytes per UTF-16 unit plus four spare: a five-letter word gets 24 bytes. If
    // that were too small, ICU would report a failure and the result would be empty.
    std::string out(size_t(text.size()) * 4 + 4, '\0');
    const int32_t length = ucnv_fromUChars(converter, out.data(), int32_t(out.size()),
        reinterpret_cast<const UChar*>(text.utf16()), int32_t(text.size()), &status);
    ucnv_close(converter);
    // Cuts the buffer to the bytes written; a failed conversion gives an empty string.
    out.resize(U_SUCCESS(status) ? size_t(length) : 0);
    return out;
}

QString spellCheckerToUtf16(const std::string& bytes, const QString& encoding)
{
    UErrorCode status = U_ZERO_ERROR;
    UConverter* converter = ucnv_open(encoding.toLatin1().constData(), &status);
    if (U_FAILURE(status))
        return QString::fromLatin1(bytes.data(), qsizetype(bytes.size()));
    // Two UTF-16 units per byte plus two spare; as in the other direction, a failure yields an
    // empty string.
    std::u16string out(bytes.size() * 2 + 2, u'\0');
    const int32_t length = ucnv_toUChars(converter, reinterpret_cast<UChar*>(out.data()), int32_t(out.size()),
        bytes.data(), int32_t(bytes.size()), &status);
    ucnv_close(converter);
    return U_SUCCESS(status) ? QString::fromUtf16(out.data(), length) : QString();
}

bool spellCheckerHasDigit(QStringView word)
{
    return std::any_of(word.begin(), word.end(), [](QChar c) { return c.isDigit(); });
}

} // namespace

SpellChecker::SpellChecker(QString language, std::unique_ptr<Hunspell> engine, QString encoding)
    : m_language(std::move(language))
    , m_engine(std::move(engine))
    , m_encoding(std::move(encoding))
{
    // Must be set before the learned words are read, because encode() picks its path by this flag.
    m_utf8 = m_encoding.compare(QLatin1String("UTF-8"), Qt::CaseInsensitive) == 0;
    // Without a container root the path is empty, open() fails, and the checker starts with the
    // dictionary's words alone.
    QFile learned(learnedWordsPath());
    if (learned.open(QIODevice::ReadOnly | QIODevice::Text)) {
        QTextStream in(&learned);
        while (!in.atEnd()) {
            const QString word = in.readLine().trimmed();
            if (!word.isEmpty())
                m_engine->add(encode(word));
        }
    }
}

// Defined here, where Hunspell is a complete type; the header only declares it, and the unique_ptr
// needs the full type to delete it.
SpellChecker::~SpellChecker() = default;

QStringList SpellChecker::dictionarySearchPaths()
{
    std::lock_guard guard(spellCheckerLock());
    // Configured paths replace the whole default list, including the folders from DICPATH.
    if (!spellCheckerConfiguredPaths().isEmpty())
        return spellCheckerConfiguredPaths();
    QStringList paths;
    const QString fromEnvironment = qEnvironmentVariable("DICPATH");
    // Empty parts are dropped, so "/a::/b" gives two folders.
    if (!fromEnvironment.isEmpty())
        paths += fromEnvironment.split(u':', Qt::SkipEmptyParts);
    paths << QStringLiteral("/usr/share/hunspell") << QStringLiteral("/usr/share/myspell")
          << QStringLiteral("/usr/share/myspell/dicts");
    return paths;
}

void SpellChecker::setDictionarySearchPaths(const QStringList& paths)
{
    std::lock_guard guard(spellCheckerLock());
    spellCheckerConfiguredPaths() = paths;
}

QStringList SpellChecker::availableLanguages()
{
    QStringList languages;
    for (const QString& folder : dictionarySearchPaths()) {
        const QDir dir(folder);
        for (const QFileInfo& info : dir.entryInfoList({ QStringLiteral("*.dic") }, QDir::Files)) {
            // A ".dic" file counts only with its ".aff" beside it, and a language found in several
            // folders is listed once.
            if (QFileInfo::exists(dir.filePath(info.completeBaseName() + QStringLiteral(".aff")))
                && !languages.contains(info.completeBaseName()))
                languages << info.completeBaseName();
        }
    }
    languages.sort();
    return languages;
}

QString SpellChecker::dictionaryPathForLanguage(const QString& requested)
{
    const QString language = spellCheckerNormalizedLanguage(requested);
    // The part before the first underscore: "en" for "en_US", and the whole name when there is
    // none.
    const QString base = language.section(u'_', 0, 0);
    const QStringList folders = dictionarySearchPaths();
    const auto usable = [](const QDir& dir, const QString& name) {
        return QFileInfo::exists(dir.filePath(name + QStringLiteral(".dic")))
            && QFileInfo::exists(dir.filePath(name + QStringLiteral(".aff")));
    };
    // Exact match first in every folder, then the same language elsewhere.
    for (const QString& folder : folders) {
        const QDir dir(folder);
        if (usable(dir, language))
            return dir.filePath(language + QStringLiteral(".dic"));
    }
    // Folder order outranks name order here. For "en_AU", an "en_GB" in the first folder wins over
    // a plain "en" in the second; within one folder the regional files come before the plain one.
    for (const QString& folder : folders) {
        const QDir dir(folder);
        QStringList candidates = dir.entryList({ base + QStringLiteral("_*.dic") }, QDir::Files, QDir::Name);
        for (const QString& candidate : candidates) {
            // Drops the four characters of ".dic" so that usable() can test for both files.
            const QString name = candidate.chopped(4);
            if (usable(dir, name))
                return dir.filePath(candidate);
        }
        if (usable(dir, base))
            return dir.filePath(base + QStringLiteral(".dic"));
    }
    return {};
}

std::shared_ptr<SpellChecker> SpellChecker::forLanguage(const QString& language)
{
    // Resolved before the lock is taken: dictionarySearchPaths() locks the same mutex, which is
    // not recursive, so calling it under the guard would deadlock.
    const QString dicPath = dictionaryPathForLanguage(language);
    if (dicPath.isEmpty())
        return nullptr;
    std::lock_guard guard(spellCheckerLock());
    auto& shared = spellCheckerShared();
    // operator[] adds an empty entry for a new path; lock() gives null for that and for an expired
    // checker, and both cases go on to build one.
    if (auto existing = shared[dicPath].lock())
        return existing;
    const QString affPath = dicPath.chopped(4) + QStringLiteral(".aff");
    auto engine
        = std::make_unique<Hunspell>(QFile::encodeName(affPath).constData(), QFile::encodeName(dicPath).constData());
    // Read before the engine is moved into the checker, since the pointer is null afterwards.
    const QString encoding = QString::fromStdString(engine->get_dict_encoding());
    // Uses new because the constructor is private and make_shared could not reach it.
    std::shared_ptr<SpellChecker> checker(new SpellChecker(QFileInfo(dicPath).completeBaseName(), std::move(engine),
        encoding.isEmpty() ? QStringLiteral("ISO8859-1") : encoding));
    shared[dicPath] = checker;
    return checker;
}

std::string SpellChecker::encode(const QString& word) const
{
    return m_utf8 ? word.toStdString() : spellCheckerFromUtf16(word, m_encoding);
}

QString SpellChecker::decode(const std::string& bytes) const
{
    return m_utf8 ? QString::fromStdString(bytes) : spellCheckerToUtf16(bytes, m_encoding);
}

// An empty result means there is nowhere to keep learned words; learnWord() then teaches the
// engine only.
QString SpellChecker::learnedWordsPath() const
{
    const auto root = Container::root(false);
    if (!root)
        return {};
    return QDir(root.value()).filePath(QStringLiteral("Spelling/") + m_language + QStringLiteral(".words"));
}

bool SpellChecker::isCorrect(const QString& word) const
{
    // Ignored words match exactly, including case, and an empty word counts as correct.
    if (word.isEmpty() || m_ignored.contains(word))
        return true;
    return m_engine->spell(encode(word));
}

QStringList SpellChecker::suggestions(const QString& word) const
{
    QStringList result;
    if (word.isEmpty())
        return result;
    for (const std::string& guess : m_engine->suggest(encode(word)))
        result << decode(guess);
    return result;
}

// Filters the engine's guesses rather than scanning the dictionary. If the guesses for "hel" were
// "heel", "Help" and "hell", "Help" and "hell" would stay, in that order; a guess no longer than
// the prefix is dropped.
QStringList SpellChecker::completions(const QString& prefix) const
{
    QStringList result;
    for (const QString& guess : suggestions(prefix)) {
        if (guess.size() > prefix.size() && guess.startsWith(prefix, Qt::CaseInsensitive))
            result << guess;
    }
    return result;
}

void SpellChecker::learnWord(const QString& word)
{
    // The file holds one word a line, so a line break inside a word would be read back as two
    // words.
    if (word.isEmpty() || word.contains(u'\n'))
        return;
    // The engine learns the word first, so it is accepted by this checker even when the file
    // cannot be written.
    m_engine->add(encode(word));
    const QString path = learnedWordsPath();
    if (path.isEmpty() || !QDir().mkpath(QFileInfo(path).absolutePath()))
        return;
    QFile file(path);
    if (file.open(QIODevice::Append | QIODevice::Text))
        file.write((word + u'\n').toUtf8());
}

void SpellChecker::ignoreWord(const QString& word)
{
    if (!word.isEmpty() && !m_ignored.contains(word))
        m_ignored << word;
}

std::vector<TextRange> SpellChecker::misspelledRanges(const QString& text, TextRange range) const
{
    std::vector<TextRange> result;
    const qsizetype start = std::clamp<qsizetype>(range.location, 0, text.size());
    // Using start as the lower bound keeps stop from falling before it. With 10 characters of
    // text, a range from 8 to 15 becomes 8 to 10.
    const qsizetype stop = std::clamp<qsizetype>(range.end(), start, text.size());
    if (stop <= start)
        return result;
    // Word boundaries are found in this slice alone, so a range that begins inside a word has the
    // rest of that word checked as a word of its own.
    const QString part = text.mid(start, stop - start);
    QTextBoundaryFinder finder(QTextBoundaryFinder::Word, part);
    qsizetype wordStart = -1;
    // Starts at 0 without moving the finder, since a word may begin right there; toNextBoundary()
    // answers -1 after the last boundary, which ends the loop.
    for (qsizetype p = 0; p >= 0; p = finder.toNextBoundary()) {
        const auto reasons = finder.boundaryReasons();
        // The end is handled before the start because one boundary can close a word and open the
        // next; the other order would overwrite wordStart too early. With start 10 and part "teh
        // cat", the boundary at 3 closes "teh", reported as location 10, length 3 if misspelled.
        if (wordStart >= 0 && (reasons & QTextBoundaryFinder::EndOfItem)) {
            const QStringView word = QStringView(part).mid(wordStart, p - wordStart);
            if (!spellCheckerHasDigit(word) && !isCorrect(word.toString()))
                result.push_back(TextRange(start + wordStart, p - wordStart));
            wordStart = -1;
        }
        if (reasons & QTextBoundaryFinder::StartOfItem)
            wordStart = p;
    }
    return result;
}

} // namespace platform
