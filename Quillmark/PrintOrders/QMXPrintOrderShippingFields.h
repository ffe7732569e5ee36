#pragma once
// The shipping and contact lines of a print order as form fields: one line
// edit per order attribute (named after it), read into and out of an order.
// The new-order form and the change form share them, so both ask for the
// same lines and store them alike.
//
// Main thread.

#include <QList>
#include <QString>
#include <QStringList>

class QFormLayout;
class QLineEdit;
class QMBookOrder;
class QWidget;

namespace QMXPrintOrderShippingFields {

struct Field {
    const char* name; // the order's attribute, and the line edit's object name
    const char* label;
    bool required;
};

// The fields in form order.
const QList<Field>& fields();
// A field's label, translated, with its colon.
QString label(const Field& field);

// One line edit per field added to `form`, each a child of `owner`.
void addLineEdits(QFormLayout& form, QWidget& owner);
QLineEdit* lineEdit(const QWidget& owner, const char* name);
// The labels (without colon) of the required lines left empty.
QStringList missingRequired(const QWidget& owner);

// The order's value of a field; setting trims it, stores an empty line as
// none and the country code in capitals.
QString value(QMBookOrder& order, const QString& name);
void setValue(QMBookOrder& order, const QString& name, const QString& text);

// Every line edit of `owner` filled from the order, or the order's fields
// from them.
void fillLineEdits(const QWidget& owner, QMBookOrder& order);
void storeLineEdits(const QWidget& owner, QMBookOrder& order);

} // namespace QMXPrintOrderShippingFields
