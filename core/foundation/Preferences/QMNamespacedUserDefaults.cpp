// The namespaced defaults store: the prefixed key names and the reads, writes and registered
// defaults under them.
#include "core/foundation/Preferences/QMNamespacedUserDefaults.h"

std::shared_ptr<QMNamespacedUserDefaults> QMNamespacedUserDefaults::create(
    const std::optional<QString>& suiteName, const std::optional<QString>& aNamespace)
{
    auto domain = resolveDomain(suiteName);
    if (!domain)
        return nullptr;
    // The constructor is private, so std::make_shared could not call it.
    return std::shared_ptr<QMNamespacedUserDefaults>(
        new QMNamespacedUserDefaults(std::move(*domain), aNamespace.value_or(QString())));
}

QMNamespacedUserDefaults::QMNamespacedUserDefaults(Domain domain, QString aNamespace)
    : UserDefaults(std::move(domain))
    , m_namespace(aNamespace.isNull() ? QStringLiteral("") : std::move(aNamespace))
{
}

QString QMNamespacedUserDefaults::namespacedKeyName(const QString& key) const
{
    // Keys that differ only in the case of their first letter share one stored name. An empty key
    // gives the namespace alone.
    return m_namespace + key.left(1).toUpper() + key.mid(1);
}

QVariant QMNamespacedUserDefaults::objectForKey(const QString& key) const
{
    // The call names the base class explicitly; an unqualified one would come back to this
    // override and recurse, adding the namespace each time.
    return UserDefaults::objectForKey(namespacedKeyName(key));
}

void QMNamespacedUserDefaults::setObjectForKey(const QVariant& value, const QString& key)
{
    UserDefaults::setObjectForKey(value, namespacedKeyName(key));
}

void QMNamespacedUserDefaults::registerDefaults(const QVariantMap& registrationDictionary)
{
    // If two keys differ only in the case of the first letter, the later insert wins. The map runs
    // in ascending order, so "foo" replaces "Foo".
    QVariantMap namespaced;
    for (auto it = registrationDictionary.cbegin(); it != registrationDictionary.cend(); ++it)
        namespaced.insert(namespacedKeyName(it.key()), it.value());
    UserDefaults::registerDefaults(namespaced);
}
