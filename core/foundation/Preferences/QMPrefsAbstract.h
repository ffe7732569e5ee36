#pragma once
// The base of every preferences object of the system.
//
// A preferences object owns a QMNamespacedUserDefaults on its suite, registers
// the defaults of its properties from a property-list resource, lets callers
// watch single properties with blocks, and tells the user interface through a
// process-wide will-change publisher whenever a property changes. Properties
// are declared on subclasses with the binding helper (QMPrefProperty.h).
//
// Creation is two-phase so that the overridable class hooks (defaultSuiteName,
// defaultNamespace, defaultBundle, initWithSuiteName) of the subclass apply:
// create<T>() / createWithSuiteName<T>() construct T and run its initialiser.
// A refused suite or a missing default suite name is returned as an error of
// QMPrefsErrorDomain (code QMPrefsInternalInconsistencyError) carrying the
// reason text, and is logged. Programming errors (a missing URL, selector or
// block) end the process with a fatal message naming QMPrefs.
//
// Selectors are property names (the getter's name).
//
// Thread safety: properties may be read and written from any thread. The
// observer table is guarded by a recursive mutex, held while observers
// without a queue run, so such an observer may add observers. The
// will-change event is always sent on the main thread.

#include "qmcorefoundation_export.h"
#include "core/foundation/Preferences/QMNamespacedUserDefaults.h"
#include "core/foundation/Preferences/QMPrefProperty.h"
#include "core/foundation/Preferences/QM_PFBlockObserver.h"
#include "platform/defaults/ChangePublisher.h"
#include "platform/foundation/Notifications/ObserverToken.h"
#include "platform/foundation/QMError.h"

#include <QByteArray>
#include <QDateTime>
#include <QHash>
#include <QString>
#include <QUrl>
#include <QVariant>
#include <QVariantList>
#include <QVariantMap>

#include <memory>
#include <mutex>
#include <optional>
#include <vector>

namespace platform {
class Bundle;
class OperationQueue;
} // namespace platform

enum QMPrefsErrorCode : int;
inline const QMErrorDomainOf<QMPrefsErrorCode> QMPrefsErrorDomain = QStringLiteral("QMPrefsErrorDomain");
enum QMPrefsErrorCode : int {
    QMPrefsInternalInconsistencyError = 1,
};

class QMCOREFOUNDATION_EXPORT QMPrefsAbstract : public std::enable_shared_from_this<QMPrefsAbstract> {
protected:
    // Only the creation functions can make one, so that no object escapes
    // without its initialiser having run.
    struct CreationKey {
        explicit CreationKey() = default;
    };

public:
    explicit QMPrefsAbstract(CreationKey);
    virtual ~QMPrefsAbstract();
    QMPrefsAbstract(const QMPrefsAbstract&) = delete;
    QMPrefsAbstract& operator=(const QMPrefsAbstract&) = delete;

    // `init`: the suite from T's defaultSuiteName() and the namespace from
    // its defaultNamespace(); an error when there is no default suite name.
    template <class T> static QMResult<std::shared_ptr<T>> create();
    // The designated initialiser: suite nullopt = the process's standard
    // domain; namespace nullopt = no namespace in the store (the defaults
    // resource then uses defaultNamespace()).
    template <class T>
    static QMResult<std::shared_ptr<T>> createWithSuiteName(
        const std::optional<QString>& suiteName, const std::optional<QString>& aNamespace);

    // Class-level: the process-wide default suite name used by create<T>().
    static void setDefaultSuiteName(const QString& suiteName);

    // Class hooks a subclass may override.
    virtual std::optional<QString> defaultSuiteName() const;
    virtual QString defaultNamespace() const; // "QM"
    virtual platform::Bundle* defaultBundle() const; // none

    const std::optional<QString>& namespaceName() const { return m_namespace; }
    const std::optional<QString>& suiteName() const { return m_suiteName; }
    // The namespaced store; nullptr only on an object that was never
    // initialised (see QMPrefs::shared()).
    QMNamespacedUserDefaults* defaults() const { return m_defaults.get(); }
    // The hook through which the binding helper reaches the store.
    platform::UserDefaults* userDefaults() const { return m_defaults.get(); }

    // Defaults.
    void loadDefaultsWithBundle(const platform::Bundle& bundle, const QString& plistName);
    void registerDefaultsWithPlistURL(const QUrl& url);
    void registerDefaultsWithDictionary(const std::optional<QVariantMap>& dictionary);

    // Access by selector (no did-change notification, no observers).
    void setObjectForPropertySelector(const QVariant& value, const QString& selector);
    QVariant objectForPropertySelector(const QString& selector) const;
    // True when the suite's persistent domain stores the property; a
    // registered default does not count.
    bool isNonDefaultValueSetForPropertySelector(const QString& selector) const;
    // True when a read gives a value, stored or registered.
    bool isAnyValueSetForPropertySelector(const QString& selector) const;
    // The registered default from the process-wide snapshot taken at the first
    // call of this function in the process; later registrations are not in it.
    QVariant defaultValueForPropertySelector(const QString& selector) const;
    QString propertyNameFromSelector(const QString& selector, const char* prettyMethod) const;
    QString rawDefaultsKeyForKey(const QString& propertyName) const;

    // Observation. The caller keeps the handle; the observation ends with it.
    // queue nullptr: the block runs at once on the writing thread.
    std::shared_ptr<QM_PFBlockObserver> addObserverForProperty(
        const QString& selector, platform::OperationQueue* queue, QM_PFBlockObserver::Block block);
    // The same on the main operation queue.
    std::shared_ptr<QM_PFBlockObserver> addObserverForProperty(
        const QString& selector, QM_PFBlockObserver::Block block);
    // Runs the observers of the property, then publishes the will-change event.
    void notifyOfPropertyChange(const QString& propertyName);
    // One publisher for every preferences object of the process.
    static platform::ChangePublisher& objectWillChange();
    void publishObjectWillChange();

    // Maintenance and inspection.
    // Removes the whole persistent domain of the suite (every namespace), or
    // of the standard domain when there is no suite.
    void deleteStoredValues();
    // The suite's persistent domain (or the standard domain's): stored,
    // namespaced keys of every namespace with their values.
    QVariantMap storedValues() const;
    void printStoredValues() const;
    // (Re)registers for the binding helper's did-change notification.
    void setupKVOForPrefProperties();

    // The declared preference properties of the object's class.
    virtual std::optional<QMPrefPropertyType> declaredPropertyType(const QString& name) const;
    bool respondsToProperty(const QString& name) const { return declaredPropertyType(name).has_value(); }

    virtual const char* className() const { return "QMPrefsAbstract"; }
    // "<ClassName: 0x...>"
    QString description() const;

protected:
    // `init`.
    QMStatus init();
    // `initWithSuiteName:namespace:`; subclasses extend it and call the base
    // first.
    virtual QMStatus initWithSuiteName(
        const std::optional<QString>& suiteName, const std::optional<QString>& aNamespace);

    // Accessors of the binding helper (QM_PREF_PROPERTY). On an object
    // without a store, reads give empty values and writes are dropped.
    bool prefBool(const QString& property) const;
    qint64 prefInteger(const QString& property) const;
    float prefFloat(const QString& property) const;
    double prefDouble(const QString& property) const;
    QVariant prefObject(const QString& property) const;
    QString prefString(const QString& property) const;
    QDateTime prefDate(const QString& property) const;
    QByteArray prefData(const QString& property) const;
    QVariantList prefArray(const QString& property) const;
    QVariantMap prefDictionary(const QString& property) const;
    void setPrefBool(bool value, const QString& property);
    void setPrefInteger(qint64 value, const QString& property);
    void setPrefFloat(float value, const QString& property);
    void setPrefDouble(double value, const QString& property);
    // An invalid QVariant removes the stored value.
    void setPrefObject(const QVariant& value, const QString& property);
    void setPrefString(const QString& value, const QString& property);
    void setPrefDate(const QDateTime& value, const QString& property);
    void setPrefData(const QByteArray& value, const QString& property);
    void setPrefArray(const std::optional<QVariantList>& value, const QString& property);
    void setPrefDictionary(const std::optional<QVariantMap>& value, const QString& property);

private:
    void postPropertyDidChange(const QString& property);
    QString persistentDomainName() const;

    std::optional<QString> m_namespace;
    std::optional<QString> m_suiteName;
    std::shared_ptr<QMNamespacedUserDefaults> m_defaults;
    platform::ObserverToken m_prefChangedObserver;
    std::recursive_mutex m_observersMonitor; // the monitor of the table below
    QHash<QString, std::vector<std::weak_ptr<QM_PFBlockObserver>>> m_propertyToBlockObservers;
};

template <class T> QMResult<std::shared_ptr<T>> QMPrefsAbstract::create()
{
    std::shared_ptr<T> object(new T(CreationKey {}));
    QMStatus status = static_cast<QMPrefsAbstract*>(object.get())->init();
    if (!status.ok())
        return status.error();
    return object;
}

template <class T>
QMResult<std::shared_ptr<T>> QMPrefsAbstract::createWithSuiteName(
    const std::optional<QString>& suiteName, const std::optional<QString>& aNamespace)
{
    std::shared_ptr<T> object(new T(CreationKey {}));
    QMStatus status = static_cast<QMPrefsAbstract*>(object.get())->initWithSuiteName(suiteName, aNamespace);
    if (!status.ok())
        return status.error();
    return object;
}
