#pragma once
// A generic multi-line description of an object: its declared properties
// and their values. C++ has no run-time property list, so a class lists its
// own properties by overriding qm_declaredProperties().

#include "qmcorefoundation_export.h"
#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QVariant>

class QMPropertyDescribing;
Q_DECLARE_METATYPE(const QMPropertyDescribing*)

struct QMDescribedProperty {
    QString name;
    // Scalars, strings, byte buffers, lists and maps, or a
    // `const QMPropertyDescribing*`; an invalid QVariant is an absent value.
    QVariant value;
};

// The properties every object has and descriptions leave out.
class QMCOREFOUNDATION_EXPORT QMNSObjectForPropertyIgnoreList {
public:
    // Computed once per process.
    static const QSet<QString>& propertyNames();
};

class QMCOREFOUNDATION_EXPORT QMPropertyDescribing {
public:
    virtual ~QMPropertyDescribing() = default;

    // The class name shown for references to the object.
    virtual QString qm_className() const = 0;
    // The properties this class declares itself (not inherited ones), in
    // declaration order.
    virtual QList<QMDescribedProperty> qm_declaredProperties() const = 0;

    static const QSet<QString>& qm_nsObjectPropertyNames();
    // The declared property names less qm_nsObjectPropertyNames().
    QStringList qm_propertyNames() const;

    QString qm_propertyDescription() const { return qm_propertyDescriptionWithIndent(0); }
    // "{\n", one line "<indent>\t<name padded> : <value>\n" per property, "}";
    // every line starts with four spaces per indent level.
    QString qm_propertyDescriptionWithIndent(unsigned indent) const;

    // "<ClassName: 0x…>".
    QString qm_referenceDescription() const;
};

// "N bytes", or binary units with one decimal ("1.5 KB", "3 MB").
QMCOREFOUNDATION_EXPORT QString QMByteCountDescription(qint64 byteCount);
