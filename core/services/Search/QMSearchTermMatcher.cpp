// Plain-word search strings read into terms by the index's tokenizer, and texts matched against them.
#include "core/services/Search/QMSearchTermMatcher.h"

#include "core/services/Search/QMSearchTokenizer.h"

#include <sqlite3.h>

#include <functional>

namespace {

// White space as the full-text query parser skips it.
bool isQuerySpace(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f';
}

// The parser reads these as operators wherever a term could start, even
// without white space after them; such strings are left to the index.
bool startsWithOperatorWord(const char* input, qsizetype length)
{
    for (const char* word : { "AND", "OR", "NOT", "NEAR" }) {
        const qsizetype size = qsizetype(qstrlen(word));
        if (length >= size && qstrncmp(input, word, size) == 0)
            return true;
    }
    return false;
}

// Calls `each` with every token of `utf8` and the byte where it ends, until
// it returns false.
void forEachToken(const char* utf8, int length, const std::function<bool(const char*, int, int)>& each)
{
    sqlite3_tokenizer* tokenizer = nullptr;
    if (QMSQLiteTokenizerModule.xCreate(0, nullptr, &tokenizer) != SQLITE_OK)
        return;
    tokenizer->pModule = &QMSQLiteTokenizerModule;
    sqlite3_tokenizer_cursor* cursor = nullptr;
    if (QMSQLiteTokenizerModule.xOpen(tokenizer, utf8, length, &cursor) == SQLITE_OK) {
        cursor->pTokenizer = tokenizer;
        const char* token = nullptr;
        int size = 0;
        int start = 0;
        int end = 0;
        int position = 0;
        while (QMSQLiteTokenizerModule.xNext(cursor, &token, &size, &start, &end, &position) == SQLITE_OK) {
            if (!each(token, size, end))
                break;
        }
        QMSQLiteTokenizerModule.xClose(cursor);
    }
    QMSQLiteTokenizerModule.xDestroy(tokenizer);
}

} // namespace

std::optional<QMSearchTermMatcher> QMSearchTermMatcher::forSearchString(const QString& searchString)
{
    const QByteArray query = searchString.toUtf8();
    for (const char c : { '"', '(', ')', ':', '^' }) {
        if (query.contains(c))
            return std::nullopt;
    }
    QMSearchTermMatcher matcher;
    qsizetype at = 0;
    const qsizetype length = query.size();
    // As the parser goes: past white space, then the first token of what is
    // left, a prefix when a star follows it at once; on from its end.
    while (at < length) {
        while (at < length && isQuerySpace(query.at(at)))
            ++at;
        if (at == length)
            break;
        const char* rest = query.constData() + at;
        if (startsWithOperatorWord(rest, length - at))
            return std::nullopt;
        bool found = false;
        int consumed = int(length - at);
        forEachToken(rest, int(length - at), [&](const char* token, int size, int end) {
            Term term { QByteArray(token, size), end < length - at && rest[end] == '*' };
            consumed = end + (term.prefix ? 1 : 0);
            matcher.m_terms.append(std::move(term));
            found = true;
            return false;
        });
        if (!found)
            break;
        at += std::max(consumed, 1);
    }
    if (matcher.m_terms.isEmpty())
        return std::nullopt;
    return matcher;
}

bool QMSearchTermMatcher::hasPrefixOfAtMost(int letters) const
{
    for (const Term& term : m_terms) {
        if (term.prefix && QString::fromUtf8(term.token).toUcs4().size() <= letters)
            return true;
    }
    return false;
}

bool QMSearchTermMatcher::matchesEveryTerm(const QByteArray& utf8) const
{
    QList<bool> held(m_terms.size(), false);
    qsizetype left = m_terms.size();
    forEachToken(utf8.constData(), int(utf8.size()), [&](const char* token, int size, int) {
        const QByteArrayView word(token, size);
        for (qsizetype i = 0; i < m_terms.size(); ++i) {
            const Term& term = m_terms.at(i);
            if (held.at(i))
                continue;
            if (term.prefix ? word.startsWith(term.token) : word == term.token) {
                held[i] = true;
                --left;
            }
        }
        return left > 0;
    });
    return left == 0;
}
