#pragma once
// A defaults store that puts a namespace in front of every key it reads,
// writes or registers, so that several preferences objects share one suite
// without their keys colliding: with the namespace "QM", the key
// `reportUsageMetrics` is stored as "QMReportUsageMetrics".
//
// Only objectForKey, setObjectForKey and registerDefaults add the namespace;
// every typed read and write of the base goes through the first two, so it
// is namespaced too. Removal by key and the domain operations
// (persistentDomainForName, removePersistentDomainForName,
// volatileDomainForName) work on raw keys and whole domains.

#include "qmcorefoundation_export.h"
#include "platform/defaults/UserDefaults.h"

#include <QString>

#include <memory>
#include <optional>

class QMCOREFOUNDATION_EXPORT QMNamespacedUserDefaults : public platform::UserDefaults {
public:
    // `suiteName` nullopt: the process's standard domain. `aNamespace`
    // nullopt: the empty namespace. nullptr when the suite name is refused.
    static std::shared_ptr<QMNamespacedUserDefaults> create(
        const std::optional<QString>& suiteName, const std::optional<QString>& aNamespace);

    const QString& keyNamespace() const { return m_namespace; }

    // The namespace, then the key's first character in upper case, then the
    // rest of the key unchanged.
    QString namespacedKeyName(const QString& key) const;

    QVariant objectForKey(const QString& key) const override;
    void setObjectForKey(const QVariant& value, const QString& key) override;
    void registerDefaults(const QVariantMap& registrationDictionary) override;

private:
    QMNamespacedUserDefaults(Domain domain, QString aNamespace);

    const QString m_namespace;
};
