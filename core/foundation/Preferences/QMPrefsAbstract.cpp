// The base of every preferences object: its suite, namespace and bundle, registered defaults, and
// typed properties.
#include "core/foundation/Preferences/QMPrefsAbstract.h"

#include "core/foundation/Logging/QMLog.h"
#include "core/foundation/Preferences/QMDictionaryDescription.h"
#include "platform/dispatch/OperationQueue.h"
#include "platform/foundation/Process/Bundle.h"
#include "platform/foundation/Notifications/NotificationCenter.h"
#include "platform/foundation/Archives/PropertyList.h"

#include <QFileInfo>
#include <QtGlobal>

namespace {

// Programming errors end the process, as an assertion of the platform would.
[[noreturn]] void prefsAssertionFailure(const QString& reason)
{
    // The reason is passed as an argument, not as the format, so percent signs in it are printed
    // as they are.
    qFatal("*** Assertion failure in QMPrefs: %s", qPrintable(reason));
}

// Guards the name below, which is shared by the whole process and may be set on one thread while
// another creates preferences.
std::mutex g_defaultSuiteNameMutex;
std::optional<QString> g_defaultSuiteName;

QString lastPathComponent(const QString& path)
{
    // Shortens paths for log messages: "/opt/app/Core.bundle" gives "Core.bundle".
    return QFileInfo(path).fileName();
}

QMError internalInconsistency(const QString& reason)
{
    return QMError::withDescription(QMPrefsErrorDomain, QMPrefsInternalInconsistencyError, reason);
}

} // namespace

QMPrefsAbstract::QMPrefsAbstract(CreationKey) { }

QMPrefsAbstract::~QMPrefsAbstract()
{
    // Drops the registration before the other members go. The callback holds only a weak pointer,
    // which has already expired by now, so it cannot reach a half-destroyed object.
    m_prefChangedObserver.reset();
}

void QMPrefsAbstract::setDefaultSuiteName(const QString& suiteName)
{
    std::lock_guard lock(g_defaultSuiteNameMutex);
    g_defaultSuiteName = suiteName;
}

std::optional<QString> QMPrefsAbstract::defaultSuiteName() const
{
    // The name is copied while the lock is held, so the caller's value is unaffected by a later
    // setDefaultSuiteName().
    std::lock_guard lock(g_defaultSuiteNameMutex);
    return g_defaultSuiteName;
}

QString QMPrefsAbstract::defaultNamespace() const
{
    return QStringLiteral("QM");
}

platform::Bundle* QMPrefsAbstract::defaultBundle() const
{
    // No bundle means initWithSuiteName() loads no resource by itself. A subclass either overrides
    // this or, as QMPrefs does, registers its defaults after the base has been initialised.
    return nullptr;
}

// Here a missing suite name is an error, whereas initWithSuiteName() accepts nullopt and takes it
// as the standard domain. Callers who want the standard domain must therefore call that method
// directly.
QMStatus QMPrefsAbstract::init()
{
    const std::optional<QString> suite = defaultSuiteName();
    if (!suite) {
        const QString reason = QStringLiteral(
            "Either +setDefaultSuiteName: needs to be called with a non-nil default or subclass +defaultSuiteName "
            "needs to be overriden to provide non-nil default or subclass needs to override the init method in "
            "order to use it (default suiteName).");
        QMLogError("%@", reason);
        return internalInconsistency(reason);
    }
    return initWithSuiteName(suite, defaultNamespace());
}

QMStatus QMPrefsAbstract::initWithSuiteName(
    const std::optional<QString>& suiteName, const std::optional<QString>& aNamespace)
{
    m_suiteName = suiteName;
    m_namespace = aNamespace;
    m_defaults = QMNamespacedUserDefaults::create(suiteName, aNamespace);
    // Initialising again starts with no observers; those added before are forgotten even if their
    // owners still hold them.
    m_propertyToBlockObservers.clear();
    // On failure m_defaults stays null. Reads then give empty values, and the typed setters return
    // without writing or notifying.
    if (!m_defaults) {
        const QString reason
            = QStringLiteral("Could not allocate QMNamespacedUserDefaults with suiteName(%1), namespace(%2).")
                  .arg(suiteName.value_or(QStringLiteral("(null)")), aNamespace.value_or(QStringLiteral("(null)")));
        QMLogError("%@", reason);
        return internalInconsistency(reason);
    }

    platform::Bundle* bundle = defaultBundle();
    // The namespace picks the resource name: "QM" gives "QMPrefs-Defaults". Without a namespace of
    // its own the object uses the default one, for this lookup only; m_namespace stays unset.
    const QString resourceNamespace = m_namespace ? *m_namespace : defaultNamespace();
    if (bundle && !resourceNamespace.isNull()) {
        loadDefaultsWithBundle(*bundle, QStringLiteral("%1Prefs-Defaults").arg(resourceNamespace));
    } else {
        QMLogVerbose("Did not automatically load default prefs for (%@) because ether default bundle (%@) or "
                     "namespace/defaultNamespace (%@) not provided, the subclass could be loading it's own defaults "
                     "so this is probably fine.",
            description(), bundle ? lastPathComponent(bundle->path()) : QString(), resourceNamespace);
    }
    // Last, so that a failed initialisation never subscribes and no change is delivered before the
    // store and its defaults are in place.
    setupKVOForPrefProperties();
    return {};
}

// MARK: Defaults

void QMPrefsAbstract::loadDefaultsWithBundle(const platform::Bundle& bundle, const QString& plistName)
{
    const QUrl url = bundle.urlForResource(plistName, QStringLiteral("plist"));
    // A bundle without the resource is not an error: a warning is logged and the defaults
    // registered so far stay as they are.
    if (url.isEmpty()) {
        QMLogWarn(
            "Could not load defaults with bundle (%@) and plistName (%@)", lastPathComponent(bundle.path()), plistName);
        return;
    }
    registerDefaultsWithPlistURL(url);
}

void QMPrefsAbstract::registerDefaultsWithPlistURL(const QUrl& url)
{
    // An empty URL is a mistake in the calling code and ends the process, while an unreadable file
    // below is only logged. loadDefaultsWithBundle() filters out the empty case before calling.
    if (url.isEmpty())
        prefsAssertionFailure(QStringLiteral("registerDefaultsWithPlistURL: was provided with a nil object."));
    // For a URL that is not a local file, only its path part is used and the scheme is dropped.
    const QString path = url.isLocalFile() ? url.toLocalFile() : url.path();
    auto dictionary = platform::PropertyList::readDictionaryFile(path);
    if (!dictionary.ok()) {
        QMLogError("Defaults plist at path (%@) does not exist or is not a plist.", path);
        return;
    }
    registerDefaultsWithDictionary(dictionary.value());
}

void QMPrefsAbstract::registerDefaultsWithDictionary(const std::optional<QVariantMap>& dictionary)
{
    // Both a missing dictionary and a missing store are ignored silently, so subclasses may
    // register without checking first.
    if (!dictionary || !m_defaults)
        return;
    m_defaults->registerDefaults(*dictionary);
}

// MARK: Access by selector

QString QMPrefsAbstract::propertyNameFromSelector(const QString& selector, const char* prettyMethod) const
{
    // An empty name ends the process, but an unknown one is only logged and then returned
    // unchanged. The selector methods therefore still work on keys that no property table
    // declares.
    if (selector.isEmpty())
        prefsAssertionFailure(QStringLiteral("Property selector was nil while calling (%1) (%2).")
                                  .arg(description(), QString::fromUtf8(prettyMethod)));
    if (!respondsToProperty(selector))
        QMLogWarn("Property (%@) does not exist on (%@) while calling (%s).", selector, description(), prettyMethod);
    return selector;
}

QString QMPrefsAbstract::rawDefaultsKeyForKey(const QString& propertyName) const
{
    if (m_defaults)
        return m_defaults->namespacedKeyName(propertyName);
    // Without a store the key is built by hand: namespace "QM" and "serverURLString" give
    // "QMServerURLString". Only the first letter changes case, and with no namespace the result is
    // "ServerURLString".
    return m_namespace.value_or(QString()) + propertyName.left(1).toUpper() + propertyName.mid(1);
}

void QMPrefsAbstract::setObjectForPropertySelector(const QVariant& value, const QString& selector)
{
    // The name is checked before the store, so a wrong selector is reported even on an object that
    // has no store.
    const QString name = propertyNameFromSelector(selector, "-[QMPrefsAbstract setObject:forPropertySelector:]");
    if (m_defaults)
        m_defaults->setObjectForKey(value, name);
}

QVariant QMPrefsAbstract::objectForPropertySelector(const QString& selector) const
{
    const QString name = propertyNameFromSelector(selector, "-[QMPrefsAbstract objectForPropertySelector:]");
    return m_defaults ? m_defaults->objectForKey(name) : QVariant();
}

bool QMPrefsAbstract::isNonDefaultValueSetForPropertySelector(const QString& selector) const
{
    const QString name
        = propertyNameFromSelector(selector, "-[QMPrefsAbstract isNonDefaultValueSetForPropertySelector:]");
    // Looks only at the persistent domain, so a registered default does not count. A stored value
    // counts even when it equals the default: with reportUsageMetrics registered as false, storing
    // false still makes this true.
    return storedValues().contains(rawDefaultsKeyForKey(name));
}

bool QMPrefsAbstract::isAnyValueSetForPropertySelector(const QString& selector) const
{
    const QString name = propertyNameFromSelector(selector, "-[QMPrefsAbstract isAnyValueSetForPropertySelector:]");
    // Uses the same lookup as objectForPropertySelector(), so it is true exactly when that method
    // would return a valid value.
    return m_defaults && m_defaults->objectForKey(name).isValid();
}

QVariant QMPrefsAbstract::defaultValueForPropertySelector(const QString& selector) const
{
    const QString name = propertyNameFromSelector(selector, "-[QMPrefsAbstract defaultValueForPropertySelector:]");
    // Taken once per process, by whichever object asks first.
    static std::once_flag once;
    // Shared by all preferences objects, which is why it is looked up by raw key, namespace
    // included. Defaults registered after the first call are not in it, so registration has to be
    // finished before anyone asks.
    static QVariantMap* snapshot = nullptr;
    std::call_once(once, [this] {
        snapshot
            = new QVariantMap(m_defaults ? m_defaults->volatileDomainForName(QMRegistrationDomain) : QVariantMap());
    });
    return snapshot->value(rawDefaultsKeyForKey(name));
}

// MARK: Observation

std::shared_ptr<QM_PFBlockObserver> QMPrefsAbstract::addObserverForProperty(
    const QString& selector, platform::OperationQueue* queue, QM_PFBlockObserver::Block block)
{
    if (!block)
        prefsAssertionFailure(QStringLiteral("Passed in block was nil for observer."));
    // Checked here as well as in propertyNameFromSelector(), so that the failure message speaks of
    // the observer.
    if (selector.isEmpty())
        prefsAssertionFailure(QStringLiteral("Passed in selector was nil for observer."));
    const QString name
        = propertyNameFromSelector(selector, "-[QMPrefsAbstract addObserverForProperty:queue:changeBlock:]");
    auto observer = std::make_shared<QM_PFBlockObserver>(std::move(block), queue, name);
    std::lock_guard lock(m_observersMonitor);
    // The map holds weak references only. The caller owns the returned observer, and letting go of
    // it ends the observation.
    auto& observers = m_propertyToBlockObservers[name];
    // Expired entries are cleared when the next observer for the same property is added;
    // notifyOfPropertyChange() merely skips them.
    std::erase_if(observers, [](const std::weak_ptr<QM_PFBlockObserver>& o) { return o.expired(); });
    observers.push_back(observer);
    return observer;
}

std::shared_ptr<QM_PFBlockObserver> QMPrefsAbstract::addObserverForProperty(
    const QString& selector, QM_PFBlockObserver::Block block)
{
    // Without an explicit queue, blocks run on the main queue. To be called directly during the
    // notification, pass a null queue to the other overload.
    return addObserverForProperty(selector, &platform::OperationQueue::main(), std::move(block));
}

void QMPrefsAbstract::notifyOfPropertyChange(const QString& propertyName)
{
    {
        // Held throughout the loop, so blocks without a queue run inside it. They should be short
        // and must not wait for a thread that needs this monitor.
        std::lock_guard lock(m_observersMonitor);
        auto it = m_propertyToBlockObservers.find(propertyName);
        if (it != m_propertyToBlockObservers.end()) {
            // Copied: a block run inside the monitor may add observers.
            const std::vector<std::weak_ptr<QM_PFBlockObserver>> observers = it.value();
            for (const auto& weakObserver : observers) {
                // The strong reference keeps the observer alive while its queue and block are
                // used, even if its owner releases it meanwhile.
                const std::shared_ptr<QM_PFBlockObserver> observer = weakObserver.lock();
                if (!observer)
                    continue;
                // The block is copied into the operation, but the observer is not kept. A call
                // already queued therefore still runs after its observer has been released, and it
                // reads whatever value is stored by then.
                if (platform::OperationQueue* queue = observer->queue()) {
                    // The queued call keeps this object alive until it runs.
                    queue->addOperation([self = shared_from_this(), block = observer->block(), propertyName] {
                        block(self.get(), propertyName);
                    });
                } else {
                    // With no queue the block runs at once on the current thread, before the
                    // setter that caused the change returns.
                    observer->block()(this, propertyName);
                }
            }
        }
    }
    // Sent outside the monitor and for every change, whether or not the property has observers.
    publishObjectWillChange();
}

platform::ChangePublisher& QMPrefsAbstract::objectWillChange()
{
    // One publisher serves all preferences objects, so a subscriber learns that something changed
    // but not in which object. It is never freed and stays usable while the process exits.
    static platform::ChangePublisher* publisher = new platform::ChangePublisher;
    return *publisher;
}

void QMPrefsAbstract::publishObjectWillChange()
{
    objectWillChange().send();
}

void QMPrefsAbstract::setupKVOForPrefProperties()
{
    // The old registration goes first, so that initialising twice does not deliver each change
    // twice.
    m_prefChangedObserver.reset();
    // Needs an object already owned by a shared_ptr. In a constructor this pointer would be empty
    // and no change would ever arrive, hence the separate initialisation step. Being weak, it also
    // lets the object be destroyed while subscribed.
    std::weak_ptr<QMPrefsAbstract> weakSelf = weak_from_this();
    // No sender is given, so a write through one preferences object also reaches the observers of
    // the others. The message carries the plain property name, without namespace or suite.
    m_prefChangedObserver = platform::NotificationCenter::defaultCenter().addObserver(
        QMPrefsPropertyDidChangeNotification, nullptr, {}, [weakSelf](const platform::Notification& notification) {
            // A notification without the key gives an empty name. It matches no observer, since an
            // empty selector cannot be registered, but objectWillChange() is still sent.
            if (auto self = weakSelf.lock())
                self->notifyOfPropertyChange(notification.userInfo.value(QMPrefsChangedPropertyKey).toString());
        });
}

// MARK: Maintenance

QString QMPrefsAbstract::persistentDomainName() const
{
    // Must name the domain that the store was opened on, since deleting and listing stored values
    // both go through it.
    return m_suiteName ? *m_suiteName : platform::UserDefaults::standardDomainName();
}

void QMPrefsAbstract::deleteStoredValues()
{
    // Removes the domain as a whole, including keys of other namespaces in the same suite. No
    // property change is posted from here, so observers are not told by this method.
    if (m_defaults)
        m_defaults->removePersistentDomainForName(persistentDomainName());
}

QVariantMap QMPrefsAbstract::storedValues() const
{
    // Keys are raw, such as "QMFontSize", so look them up through rawDefaultsKeyForKey().
    // Registered defaults are not part of the persistent domain.
    return m_defaults ? m_defaults->persistentDomainForName(persistentDomainName()) : QVariantMap();
}

void QMPrefsAbstract::printStoredValues() const
{
    QMLogInfo("%@", QMInterpolationText(storedValues()));
}

std::optional<QMPrefPropertyType> QMPrefsAbstract::declaredPropertyType(const QString&) const
{
    // The base declares no properties, so every name is unknown until a subclass supplies its own
    // table.
    return std::nullopt;
}

QString QMPrefsAbstract::description() const
{
    // The address is written in base 16, for example "<QMPrefs: 0x5f10>", which tells apart two
    // objects of the same class in the logs.
    return QStringLiteral("<%1: 0x%2>")
        .arg(QString::fromLatin1(className()))
        .arg(reinterpret_cast<quintptr>(this), 0, 16);
}

// MARK: Binding helper

bool QMPrefsAbstract::prefBool(const QString& property) const
{
    // Scalar getters leave conversion to the store. The object getters further down check the
    // stored type themselves and convert nothing.
    return m_defaults && m_defaults->boolForKey(property);
}

qint64 QMPrefsAbstract::prefInteger(const QString& property) const
{
    return m_defaults ? m_defaults->integerForKey(property) : 0;
}

float QMPrefsAbstract::prefFloat(const QString& property) const
{
    return m_defaults ? m_defaults->floatForKey(property) : 0.0f;
}

double QMPrefsAbstract::prefDouble(const QString& property) const
{
    return m_defaults ? m_defaults->doubleForKey(property) : 0.0;
}

QVariant QMPrefsAbstract::prefObject(const QString& property) const
{
    return m_defaults ? m_defaults->objectForKey(property) : QVariant();
}

QString QMPrefsAbstract::prefString(const QString& property) const
{
    const QVariant value = prefObject(property);
    // Only a real string is accepted. A number 5 stored under the key reads as a null string, not
    // as "5", although QVariant could convert it.
    return value.typeId() == QMetaType::QString ? value.toString() : QString();
}

QDateTime QMPrefsAbstract::prefDate(const QString& property) const
{
    const QVariant value = prefObject(property);
    // Text that looks like a date is not parsed; it gives an invalid QDateTime, the same answer as
    // for a missing value.
    return value.typeId() == QMetaType::QDateTime ? value.toDateTime() : QDateTime();
}

QByteArray QMPrefsAbstract::prefData(const QString& property) const
{
    const QVariant value = prefObject(property);
    // Without the type check QVariant would turn a stored string into bytes, and callers would try
    // to decode text as data.
    return value.typeId() == QMetaType::QByteArray ? value.toByteArray() : QByteArray();
}

QVariantList QMPrefsAbstract::prefArray(const QString& property) const
{
    const QVariant value = prefObject(property);
    // The type must match exactly: a variant holding a QStringList has another type id and reads
    // as an empty list.
    return value.typeId() == QMetaType::QVariantList ? value.toList() : QVariantList();
}

QVariantMap QMPrefsAbstract::prefDictionary(const QString& property) const
{
    const QVariant value = prefObject(property);
    // An empty map can mean a missing value, a value of another type or a stored empty map;
    // callers cannot tell these apart here.
    return value.typeId() == QMetaType::QVariantMap ? value.toMap() : QVariantMap();
}

void QMPrefsAbstract::postPropertyDidChange(const QString& property)
{
    // Call this after the write, because observers without a queue read the property straight
    // away. It compares nothing, so writing the same value again notifies again.
    platform::NotificationCenter::defaultCenter().post(
        QMPrefsPropertyDidChangeNotification, this, { { QMPrefsChangedPropertyKey, property } });
}

void QMPrefsAbstract::setPrefBool(bool value, const QString& property)
{
    // Nothing was written, so nothing is announced. The other typed setters follow the same order:
    // check the store, write, then post.
    if (!m_defaults)
        return;
    m_defaults->setBool(value, property);
    postPropertyDidChange(property);
}

void QMPrefsAbstract::setPrefInteger(qint64 value, const QString& property)
{
    if (!m_defaults)
        return;
    m_defaults->setInteger(value, property);
    postPropertyDidChange(property);
}

void QMPrefsAbstract::setPrefFloat(float value, const QString& property)
{
    if (!m_defaults)
        return;
    m_defaults->setFloat(value, property);
    postPropertyDidChange(property);
}

void QMPrefsAbstract::setPrefDouble(double value, const QString& property)
{
    if (!m_defaults)
        return;
    m_defaults->setDouble(value, property);
    postPropertyDidChange(property);
}

void QMPrefsAbstract::setPrefObject(const QVariant& value, const QString& property)
{
    if (!m_defaults)
        return;
    // An invalid variant stands for "no value"; the setters below use it to clear a property.
    m_defaults->setObjectForKey(value, property);
    postPropertyDidChange(property);
}

void QMPrefsAbstract::setPrefString(const QString& value, const QString& property)
{
    // Null and empty differ: QString() clears the property, while an empty but non-null string is
    // stored and hides a registered default.
    setPrefObject(value.isNull() ? QVariant() : QVariant(value), property);
}

void QMPrefsAbstract::setPrefDate(const QDateTime& value, const QString& property)
{
    // QDateTime has no separate null argument here, so any invalid date clears the property.
    setPrefObject(value.isValid() ? QVariant(value) : QVariant(), property);
}

void QMPrefsAbstract::setPrefData(const QByteArray& value, const QString& property)
{
    // As with strings, a null array clears the property and an empty non-null one is stored.
    setPrefObject(value.isNull() ? QVariant() : QVariant(value), property);
}

void QMPrefsAbstract::setPrefArray(const std::optional<QVariantList>& value, const QString& property)
{
    // The optional separates clearing from emptiness: nullopt clears the property, while an empty
    // list is stored as a value. prefArray() gives an empty list for both unless a default is
    // registered.
    setPrefObject(value ? QVariant(*value) : QVariant(), property);
}

void QMPrefsAbstract::setPrefDictionary(const std::optional<QVariantMap>& value, const QString& property)
{
    // Same rule as for arrays: pass nullopt to return to the registered default, and an empty map
    // to override it with nothing.
    setPrefObject(value ? QVariant(*value) : QVariant(), property);
}
