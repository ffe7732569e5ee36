// Entry formatting commands and their stable string forms ("header-3", "list-2", "bold"), and which
// are block styles.
#include "core/entities/Editor/Editing/QMEntryTextFormattingType.h"

#include <QStringList>

#include <array>
#include <utility>

namespace {

using FormattingKind = QMEntryTextFormattingType::Kind;

// The words of the plain cases; header and list are spelled with a number.
constexpr std::array<std::pair<FormattingKind, const char*>, 13> kFormattingTypePlainWords { {
    { FormattingKind::none, "none" },
    { FormattingKind::italic, "italic" },
    { FormattingKind::bold, "bold" },
    { FormattingKind::highlighted, "highlighted" },
    { FormattingKind::quote, "quote" },
    { FormattingKind::insertTab, "insertTab" },
    { FormattingKind::removeTab, "removeTab" },
    { FormattingKind::codeBlock, "codeBlock" },
    { FormattingKind::inlineCode, "inlineCode" },
    { FormattingKind::link, "link" },
    { FormattingKind::horizontalRule, "horizontalRule" },
    { FormattingKind::undo, "undo" },
    { FormattingKind::strikethrough, "strikethrough" },
} };

// A decimal integer with an optional sign and nothing else; 0 for anything
// that is not one (empty, letters, out of range).
qint64 formattingTypeNumber(const QString& piece)
{
    qsizetype index = 0;
    // The sign is skipped only for the digit check below; the whole piece, sign included, goes to
    // the conversion.
    if (!piece.isEmpty() && (piece.front() == u'+' || piece.front() == u'-'))
        index = 1;
    // Stops an empty piece or a lone sign, which the digit loop would let through without looking
    // at a character.
    if (index >= piece.size())
        return 0;
    // Checked by hand because toLongLong ignores surrounding whitespace, so " 3" would otherwise
    // read as 3 instead of 0.
    for (qsizetype i = index; i < piece.size(); ++i) {
        if (piece.at(i) < u'0' || piece.at(i) > u'9')
            return 0;
    }
    bool ok = false;
    // Digits alone can still overflow 64 bits; ok is then false and the result is 0.
    const qint64 value = piece.toLongLong(&ok, 10);
    return ok ? value : 0;
}

} // namespace

QMEntryTextFormattingType::QMEntryTextFormattingType(const QString& string, qint64, QMTextLineListStyle)
{
    // "header-3" splits into "header" and "3". An empty string still gives one empty piece, so
    // front() is valid. Pieces after the second are ignored, and a missing number counts as 0.
    const QStringList pieces = string.split(u'-');
    const QString& word = pieces.front();
    const qint64 number = pieces.size() > 1 ? formattingTypeNumber(pieces.at(1)) : 0;
    if (word == QLatin1String("header")) {
        *this = header(number);
        return;
    }
    if (word == QLatin1String("list")) {
        m_kind = Kind::list;
        m_number = number;
        return;
    }
    // A number after a plain word is dropped, so "bold-5" equals plain bold. With no match the
    // member defaults stay, which is `none` with number 0.
    for (const auto& [kind, text] : kFormattingTypePlainWords) {
        if (word == QLatin1String(text)) {
            m_kind = kind;
            return;
        }
    }
}

QString QMEntryTextFormattingType::stringValue() const
{
    switch (m_kind) {
    case Kind::header:
        return QStringLiteral("header-") + QString::number(m_number);
    case Kind::list:
        return QStringLiteral("list-") + QString::number(m_number);
    default:
        break;
    }
    for (const auto& [kind, text] : kFormattingTypePlainWords) {
        if (kind == m_kind)
            return QLatin1String(text);
    }
    // Reached only by a kind that has no row in the word table; a kind added to the enum needs one
    // to survive the round trip.
    return QStringLiteral("none");
}

bool QMEntryTextFormattingType::isBlockStyle() const
{
    return m_kind == Kind::header || m_kind == Kind::list || m_kind == Kind::quote || m_kind == Kind::codeBlock;
}
