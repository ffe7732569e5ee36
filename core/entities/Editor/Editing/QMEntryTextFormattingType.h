#pragma once
// One formatting command of the entry editors: a header of some level, a
// list of some style, or one of the plain commands. Every value has a
// stable string form ("header-3", "list-2", "bold"...), so a command can be
// stored, logged or handed across a boundary as text and read back.
//
// A plain value type; any thread.

#include "qmcoreentities_export.h"
#include "core/entities/Editor/Styles/QMTextLineStyle.h"

#include <QString>

class QMCOREENTITIES_EXPORT QMEntryTextFormattingType {
public:
    // The cases in their declared order; header and list carry a number.
    enum class Kind {
        header,
        list,
        none,
        italic,
        bold,
        highlighted,
        quote,
        insertTab,
        removeTab,
        codeBlock,
        inlineCode,
        link,
        horizontalRule,
        undo,
        strikethrough,
    };

    // `none`.
    QMEntryTextFormattingType() = default;
    // init(string:headerLevel:listStyle:): the value of a string form. Only
    // the string decides; the level and list style arguments are accepted
    // for callers that have them at hand and change nothing. Unknown words
    // give `none`.
    explicit QMEntryTextFormattingType(
        const QString& string, qint64 headerLevel = 0, QMTextLineListStyle listStyle = QMTextLineListStyleNone);

    static QMEntryTextFormattingType header(qint64 level) { return QMEntryTextFormattingType(Kind::header, level); }
    // Any raw value is kept as it is (list-7 reads back as list-7).
    static QMEntryTextFormattingType list(QMTextLineListStyle style)
    {
        return QMEntryTextFormattingType(Kind::list, static_cast<qint64>(style));
    }
    // A plain case; header and list take their number from the factories.
    static QMEntryTextFormattingType plain(Kind kind) { return QMEntryTextFormattingType(kind, 0); }

    Kind kind() const { return m_kind; }
    // The header level of `header`, 0 for any other case.
    qint64 headerLevel() const { return m_kind == Kind::header ? m_number : 0; }
    // The list style of `list`, none for any other case.
    QMTextLineListStyle listStyle() const
    {
        return m_kind == Kind::list ? static_cast<QMTextLineListStyle>(m_number) : QMTextLineListStyleNone;
    }

    QString stringValue() const;
    // Header, list, quote and code block style whole lines.
    bool isBlockStyle() const;

    bool operator==(const QMEntryTextFormattingType& other) const
    {
        return m_kind == other.m_kind && m_number == other.m_number;
    }
    bool operator!=(const QMEntryTextFormattingType& other) const { return !(*this == other); }

private:
    QMEntryTextFormattingType(Kind kind, qint64 number)
        : m_kind(kind)
        , m_number(number)
    {
    }

    Kind m_kind = Kind::none;
    qint64 m_number = 0;
};
