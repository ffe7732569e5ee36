// A print order's shipping and contact lines as form fields, read into and out of an order.
#include "Quillmark/PrintOrders/QMXPrintOrderShippingFields.h"

#include "core/services/Books/QMBookOrder.h"
#include "core/foundation/Localization/QMLocalizedString.h"

#include <QFormLayout>
#include <QLineEdit>
#include <QWidget>

namespace QMXPrintOrderShippingFields {

namespace {

// Drives the address form from one table of fields, whose names tie everything together. A name is
// the object name of a line edit, the key lineEdit searches by and the key value and setValue
// compare with an order's attributes. addLineEdits must run before the other helpers can find
// their edits under the same owner. Filling and storing then walk the table and pass text between
// the edits and the order.
QString fieldText(const char* key)
{
    return QMMainLocalizedString(QString::fromUtf8(key), QStringLiteral("New print order dialog"));
}

} // namespace

// Built once; the list order is the order of the form's rows. A new field also needs a branch in
// both value and setValue, or it shows up empty and its text is not stored. Labels stay
// untranslated here and must end in a colon, because callers cut off the last character.
const QList<Field>& fields()
{
    static const QList<Field> list {
        { "shippingName", "Name:", true },
        { "shippingAddr1", "Address:", true },
        { "shippingAddr2", "Address line 2:", false },
        { "shippingCity", "City:", true },
        { "shippingState", "State or region:", false },
        { "shippingPostalCode", "Postal code:", true },
        { "shippingCountryCode", "Country code:", true },
        { "email", "E-mail:", false },
        { "phone", "Phone:", false },
    };
    return list;
}

QString label(const Field& field)
{
    return fieldText(field.label);
}

void addLineEdits(QFormLayout& form, QWidget& owner)
{
    for (const Field& each : fields()) {
        auto* edit = new QLineEdit(&owner);
        edit->setObjectName(QString::fromLatin1(each.name));
        const QString text = label(each);
        // Cuts the colon, so "City:" is announced as "City".
        edit->setAccessibleName(text.chopped(1));
        form.addRow(text, edit);
    }
    // The length limit is set after the loop, as it applies to this one field.
    if (QLineEdit* country = lineEdit(owner, "shippingCountryCode"))
        country->setMaxLength(2);
}

// Searches nested children as well and returns null when there is no such edit. Object names must
// be unique under the owner, since the first match is used.
QLineEdit* lineEdit(const QWidget& owner, const char* name)
{
    return owner.findChild<QLineEdit*>(QString::fromLatin1(name));
}

QStringList missingRequired(const QWidget& owner)
{
    QStringList missing;
    for (const Field& each : fields()) {
        const QLineEdit* edit = lineEdit(owner, each.name);
        // Spaces alone count as empty, and a required field whose edit is absent is reported as
        // missing too.
        if (each.required && (!edit || edit->text().trimmed().isEmpty()))
            missing.append(label(each).chopped(1));
    }
    return missing;
}

QString value(QMBookOrder& order, const QString& name)
{
    if (name == u"shippingName")
        return order.shippingName();
    if (name == u"shippingAddr1")
        return order.shippingAddr1();
    if (name == u"shippingAddr2")
        return order.shippingAddr2();
    if (name == u"shippingCity")
        return order.shippingCity();
    if (name == u"shippingState")
        return order.shippingState();
    if (name == u"shippingPostalCode")
        return order.shippingPostalCode();
    if (name == u"shippingCountryCode")
        return order.shippingCountryCode();
    if (name == u"email")
        return order.email();
    if (name == u"phone")
        return order.phone();
    // A name outside the table gives an empty string.
    return QString();
}

// An unknown name changes nothing.
void setValue(QMBookOrder& order, const QString& name, const QString& text)
{
    // Blank input becomes a null string rather than an empty one. For example, "  de " is trimmed
    // to "de" and, as a country code, stored as "DE".
    const QString stored = text.trimmed().isEmpty() ? QString() : text.trimmed();
    if (name == u"shippingName")
        order.setShippingName(stored);
    else if (name == u"shippingAddr1")
        order.setShippingAddr1(stored);
    else if (name == u"shippingAddr2")
        order.setShippingAddr2(stored);
    else if (name == u"shippingCity")
        order.setShippingCity(stored);
    else if (name == u"shippingState")
        order.setShippingState(stored);
    else if (name == u"shippingPostalCode")
        order.setShippingPostalCode(stored);
    else if (name == u"shippingCountryCode")
        order.setShippingCountryCode(stored.toUpper());
    else if (name == u"email")
        order.setEmail(stored);
    else if (name == u"phone")
        order.setPhone(stored);
}

void fillLineEdits(const QWidget& owner, QMBookOrder& order)
{
    for (const Field& each : fields()) {
        if (QLineEdit* edit = lineEdit(owner, each.name))
            edit->setText(value(order, QString::fromLatin1(each.name)));
    }
}

// A field without an edit is skipped, so the order keeps the value it had.
void storeLineEdits(const QWidget& owner, QMBookOrder& order)
{
    for (const Field& each : fields()) {
        if (const QLineEdit* edit = lineEdit(owner, each.name))
            setValue(order, QString::fromLatin1(each.name), edit->text());
    }
}

} // namespace QMXPrintOrderShippingFields
