// The journal name and description validators and formatters, keeping typed and pasted text within
// the journal's limits.
#include "QMXKit/Controls/QMXJournalNameFormatter.h"

#include "core/entities/Journals/QMJournal.h"

#include <QLineEdit>
#include <QPlainTextEdit>
#include <QSignalBlocker>
#include <QTextCursor>

#include <memory>

QMXJournalTextValidator::QMXJournalTextValidator(Rule rule, QObject* parent)
    : QValidator(parent)
    , m_rule(rule)
{
}

// Has three outcomes: a text that passes is taken and remembered, a non-empty one that fails is
// refused, and a refused empty one is replaced through `input`. m_previous is mutable because
// QValidator makes this method const.
QValidator::State QMXJournalTextValidator::validate(QString& input, int& position) const
{
    if (m_rule(input)) {
        m_previous = input;
        return Acceptable;
    }
    if (!input.isEmpty())
        return Invalid;
    // Only the name rule refuses an empty text: its first character stays.
    input = m_previous.left(1);
    // A character outside the basic plane, such as an emoji, takes two UTF-16 units. left(1) would
    // keep half of it, so both units are kept.
    if (input.size() == 1 && input.at(0).isHighSurrogate() && m_previous.size() > 1)
        input = m_previous.left(2);
    position = 0;
    m_previous = input;
    // Without a previous text there is nothing to put back, so the field may stay empty as an
    // unfinished input.
    return input.isEmpty() ? Intermediate : Acceptable;
}

void QMXJournalTextValidator::attachTo(QLineEdit* field)
{
    field->setValidator(this);
    // Seeded before the first edit, so that emptying the field at once still finds a text to fall
    // back on. textChanged, unlike textEdited, also reports text set by the program.
    setPreviousText(field->text());
    connect(field, &QLineEdit::textChanged, this, [this](const QString& text) { setPreviousText(text); });
}

void QMXJournalTextValidator::attachTo(QPlainTextEdit* field)
{
    struct Kept {
        QString text;
        int cursor = 0;
    };
    // The last accepted text and its cursor, shared by the two handlers below and freed once both
    // connections are gone.
    auto kept = std::make_shared<Kept>(Kept { field->toPlainText(), field->textCursor().position() });
    const Rule rule = m_rule;
    // During an edit the cursor also moves, but by then the text differs from the kept one. The
    // test keeps that new position from replacing the one to return to.
    connect(field, &QPlainTextEdit::cursorPositionChanged, this, [field, kept] {
        if (field->toPlainText() == kept->text)
            kept->cursor = field->textCursor().position();
    });
    connect(field, &QPlainTextEdit::textChanged, this, [field, kept, rule] {
        const QString text = field->toPlainText();
        // Text arriving without focus is taken even if it breaks the rule, and it becomes the text
        // that a later refused edit returns to.
        if (rule(text) || !field->hasFocus()) {
            kept->text = text;
            kept->cursor = field->textCursor().position();
            return;
        }
        // setPlainText() would otherwise emit textChanged and enter this handler again. It also
        // resets the cursor, hence the restoring afterwards, clamped to the text's length.
        const QSignalBlocker blocker(field);
        field->setPlainText(kept->text);
        QTextCursor cursor = field->textCursor();
        cursor.setPosition(qMin<int>(kept->cursor, kept->text.size()));
        field->setTextCursor(cursor);
    });
}

QMXJournalNameFormatter::QMXJournalNameFormatter(QObject* parent)
    : QMXJournalTextValidator(&QMJournal::validateJournalName, parent)
{
}

// Tests the stored type, not convertibility: a number gives the default name, not its digits,
// while an empty string is returned as it is.
QString QMXJournalNameFormatter::stringForObjectValue(const QVariant& value)
{
    return value.typeId() == QMetaType::QString ? value.toString() : QMJournal::defaultJournalName();
}

QMXJournalDescriptionFormatter::QMXJournalDescriptionFormatter(QObject* parent)
    : QMXJournalTextValidator(&QMJournal::validateJournalDescription, parent)
{
}

QString QMXJournalDescriptionFormatter::stringForObjectValue(const QVariant& value)
{
    return value.typeId() == QMetaType::QString ? value.toString() : QString();
}
