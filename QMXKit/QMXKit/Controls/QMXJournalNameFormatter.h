#pragma once
// Validators of the journal settings' name and description fields: they
// keep the text within the journal's limits while the user types. A too
// long edit (typed or pasted) is refused, so the field keeps what it had;
// emptying the name field leaves the first character of the previous name,
// with the cursor at the start.
//
// Main thread only.

#include "qmxkit_export.h"
#include <QValidator>

class QLineEdit;
class QPlainTextEdit;

class QMXKIT_EXPORT QMXJournalTextValidator : public QValidator {
    Q_OBJECT
public:
    using Rule = bool (*)(const QString& text);
    QMXJournalTextValidator(Rule rule, QObject* parent);

    State validate(QString& input, int& position) const override;
    // The field's text before the user's edit; validate() keeps it current.
    void setPreviousText(const QString& text) { m_previous = text; }

    // Guards `field` (the validator becomes its own, and text set by the
    // program counts as the text before the next edit).
    void attachTo(QLineEdit* field);
    // The same for a multi-line field, which takes no validator: an edit of
    // the user that breaks the rule is undone, the cursor put back where it
    // was. Text set by the program while the field has no focus is kept as
    // it is, so a stored value is never cut.
    void attachTo(QPlainTextEdit* field);

private:
    Rule m_rule;
    mutable QString m_previous;
};

class QMXKIT_EXPORT QMXJournalNameFormatter : public QMXJournalTextValidator {
    Q_OBJECT
public:
    explicit QMXJournalNameFormatter(QObject* parent = nullptr);
    // A value that is no text shows as the default journal name.
    static QString stringForObjectValue(const QVariant& value);
};

class QMXKIT_EXPORT QMXJournalDescriptionFormatter : public QMXJournalTextValidator {
    Q_OBJECT
public:
    explicit QMXJournalDescriptionFormatter(QObject* parent = nullptr);
    // A value that is no text shows as nothing.
    static QString stringForObjectValue(const QVariant& value);
};
