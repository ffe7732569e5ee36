#pragma once
// The types of a JSON descriptor table: JSON key -> descriptor, where a
// descriptor is given either as an instance or as a descriptor class that
// stands for its propWithKeyPath(<the JSON key>).

#include <QMap>
#include <QMetaType>
#include <QString>

#include <functional>
#include <memory>

namespace platform {
class ManagedObject;
}

class QMJSONProp;

// A detached object (one of no context) with shared ownership.
using QMDetachedObject = std::shared_ptr<platform::ManagedObject>;
Q_DECLARE_METATYPE(QMDetachedObject)

// A descriptor instance, or a descriptor class given by its factory.
class QMJSONPropRef {
public:
    using Factory = std::function<std::shared_ptr<const QMJSONProp>(const QString& keyPath)>;

    QMJSONPropRef() = default;
    template <class P>
    QMJSONPropRef(std::shared_ptr<P> prop)
        : m_prop(std::move(prop))
    {
    }
    static QMJSONPropRef ofClass(Factory factory)
    {
        QMJSONPropRef ref;
        ref.m_factory = std::move(factory);
        return ref;
    }

    const std::shared_ptr<const QMJSONProp>& prop() const { return m_prop; }
    const Factory& factory() const { return m_factory; }
    bool isClass() const { return bool(m_factory); }

private:
    std::shared_ptr<const QMJSONProp> m_prop;
    Factory m_factory;
};

// The descriptor class P in a table.
template <class P> QMJSONPropRef QMJSONPropClass()
{
    return QMJSONPropRef::ofClass(
        [](const QString& keyPath) -> std::shared_ptr<const QMJSONProp> { return P::propWithKeyPath(keyPath); });
}

using QMJSONProps = QMap<QString, QMJSONPropRef>;
