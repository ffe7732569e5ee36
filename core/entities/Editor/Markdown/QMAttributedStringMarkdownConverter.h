#pragma once
// Writes the editor's attributed text as markdown, run by run: each run of
// identical attributes is escaped, wrapped in its inline marks and prefixed
// with its block marks. Also owns the markdown escape vocabulary.
//
// A converter converts one text at a time and may be reused; it keeps the
// text only while convertAttributedStringToMarkdown() runs.
//
// Thread: any, one converter per thread.

#include "qmcoreentities_export.h"
#include "platform/text/AttributedString.h"

#include <QString>
#include <QStringList>

#include <functional>
#include <memory>

class QMEditorContentAnalyzer;

class QMCOREENTITIES_EXPORT QMAttributedStringMarkdownConverter {
public:
    QMAttributedStringMarkdownConverter();
    ~QMAttributedStringMarkdownConverter();
    QMAttributedStringMarkdownConverter(const QMAttributedStringMarkdownConverter&) = delete;
    QMAttributedStringMarkdownConverter& operator=(const QMAttributedStringMarkdownConverter&) = delete;

    // The fifteen syntax strings, in escaping order: backslash, backtick,
    // "*", "_", "{", "}", "[", "]", "(", ")", "# ", "+", "-", ".", "!".
    static const QStringList& syntaxChars();
    // A copy in which every backslash followed by one of ".", "!", "(", ")",
    // "[", "]", "-" is replaced by that character alone.
    static QString unescapeCommonSyntaxChars(const QString& string);
    // Takes back the escapes of escapedMarkdownSyntaxFromString(): every
    // backslash followed by one of the syntax strings is replaced by that
    // string alone (backslash, "# " becomes "# "; a backslash before "#" without a
    // space stays). The exact inverse of the escaping for any text it
    // produced. The replacement table is built once per process.
    static QString removeEscapes(const QString& string);

    // Code (inline code and code-block lines) is written as it stands,
    // never escaped; consecutive code-block lines share one fence.
    QString convertAttributedStringToMarkdown(const platform::AttributedString& attributedString);
    // The markdown of one run: `string` is the run's text at `range` of the
    // text being converted (outside a conversion, of an empty text). A run
    // of a code-block line is fenced on its own.
    QString convertString(const QString& string, platform::TextRange range, const platform::TextAttributes& attributes);
    // `code` between an opening fence line and a closing one; line breaks
    // at its end follow the closing fence. The fence is three backticks, or
    // one more than the longest backtick run of the code.
    static QString fencedCodeBlock(const QString& code);
    // Every syntax string replaced by a backslash followed by it, in
    // syntaxChars() order (backslash first, so added backslashes are not
    // doubled). `range` must cover the whole string; any other range is a
    // programming error and gives the string unescaped.
    static QString escapedMarkdownSyntaxFromString(const QString& string, platform::TextRange range);
    // `syntax` directly before and after the trimmed part of `string`
    // (leading and trailing white space stays outside), with a zero-width
    // space outside each mark when `useZWSpace`. An all-white-space string
    // is returned unchanged.
    static QString stringByWrapping(const QString& string, const QString& syntax, bool useZWSpace);
    // True when the text being converted has a value for `key` at `index`
    // and the longest run of that value begins exactly there.
    bool position(qsizetype index, const QString& isStartOfAttribute) const;

private:
    // The indent that puts the code block at `block` under the list item
    // it belongs to; empty when it stands on its own.
    QString codeBlockItemIndent(platform::TextRange block) const;

    struct Conversion;
    // Null outside a conversion.
    std::unique_ptr<Conversion> m_conversion;
};

// The trimmed part of `string` (first to last character that is not white
// space or a line break; the empty range at the end when there is none)
// replaced by `block`'s result for it.
QMCOREENTITIES_EXPORT void replaceTrimmedStringWithResultOfBlock(
    QString& string, const std::function<QString(const QString&)>& block);
