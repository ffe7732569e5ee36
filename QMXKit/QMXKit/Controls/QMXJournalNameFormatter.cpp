#include "QMXKit/Controls/QMXJournalNameFormatter.h"

#include "QMCore/Journals/QMJournal.h"

QMXJournalTextValidator::QMXJournalTextValidator(Rule rule, QObject* parent) : QValidator(parent), m_rule(rule) { }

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
    if (input.size() == 1 && input.at(0).isHighSurrogate() && m_previous.size() > 1)
        input = m_previous.left(2);
    position = 0;
    m_previous = input;
    return input.isEmpty() ? Intermediate : Acceptable;
}

QMXJournalNameFormatter::QMXJournalNameFormatter(QObject* parent)
    : QMXJournalTextValidator(&QMJournal::validateJournalName, parent)
{
}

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
