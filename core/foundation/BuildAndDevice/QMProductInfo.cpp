// Product facts: name, version and build number set at start-up or read from the main bundle, and
// the core's build number.
#include "core/foundation/BuildAndDevice/QMProductInfo.h"

#include "core/foundation/Support/QMCoreBundle.h"

#include "platform/foundation/Process/ProcessInfo.h"

#include <mutex>

namespace {

// Holds the process-wide product facts behind one mutex. An empty optional means the fact was
// neither set nor read yet: a setter fills it through store(), while a getter goes through kept(),
// which fills it from the main bundle if needed. Whichever comes first, a later setter still
// replaces the value. The additional info has no bundle source and stays absent until it is set.
struct ProductState {
    std::mutex mutex;
    std::optional<QString> name;
    std::optional<QString> version;
    std::optional<QString> buildNumber;
    std::optional<QString> bundleIdentifier;
    std::optional<QVariantMap> additionalInfo;
};

ProductState& state()
{
    // The state is deliberately not destroyed, so code that runs during static destruction can
    // still ask for a fact.
    static ProductState* const instance = new ProductState;
    return *instance;
}

QString infoString(const platform::Bundle& bundle, const char* key)
{
    const QVariant value = bundle.objectForInfoDictionaryKey(QString::fromLatin1(key));
    // A value of another type counts as absent: a CFBundleVersion stored as the number 42 gives an
    // empty string, and the caller's fallback applies.
    return value.metaType().id() == QMetaType::QString ? value.toString() : QString();
}

QString orFallback(const QString& value, const QString& fallback)
{
    return value.isEmpty() ? fallback : value;
}

// The kept value, filled from the main bundle on first use.
QString kept(std::optional<QString> ProductState::*member, QString QMProductFacts::*fact)
{
    // The lock is held while the bundle is read, so QMProductFactsOfBundle must not call back into
    // these getters: the mutex is not recursive. All four facts are computed, but only the
    // requested one is stored, leaving the others open.
    ProductState& s = state();
    std::lock_guard lock(s.mutex);
    if (!(s.*member))
        s.*member = QMProductFactsOfBundle(platform::Bundle::main()).*fact;
    return *(s.*member);
}

void store(std::optional<QString> ProductState::*member, const QString& value)
{
    ProductState& s = state();
    std::lock_guard lock(s.mutex);
    // An empty string counts as set too, so a getter then returns it without consulting the bundle
    // or a fallback.
    s.*member = value;
}

} // namespace

QMProductFacts QMProductFactsOfBundle(const platform::Bundle& bundle)
{
    QMProductFacts facts;
    facts.name = orFallback(infoString(bundle, "CFBundleName"), platform::ProcessInfo::processInfo().processName());
    facts.version = orFallback(infoString(bundle, "CFBundleShortVersionString"), QStringLiteral("0"));
    facts.buildNumber = orFallback(infoString(bundle, "CFBundleVersion"), QStringLiteral("0"));
    facts.bundleIdentifier = orFallback(infoString(bundle, "CFBundleIdentifier"), QStringLiteral("?"));
    return facts;
}

void QMSetProductName(const QString& name)
{
    store(&ProductState::name, name);
}

void QMSetProductVersion(const QString& version)
{
    store(&ProductState::version, version);
}

void QMSetProductBuildNumber(const QString& buildNumber)
{
    store(&ProductState::buildNumber, buildNumber);
}

void QMSetProductAdditonalInfo(const QVariantMap& info)
{
    ProductState& s = state();
    std::lock_guard lock(s.mutex);
    s.additionalInfo = info;
}

QString QMProductName()
{
    // Both member pointers must name the same fact; since the fields share one type, the compiler
    // would accept a mixed pair.
    return kept(&ProductState::name, &QMProductFacts::name);
}

QString QMProductVersion()
{
    return kept(&ProductState::version, &QMProductFacts::version);
}

QString QMProductBuildNumber()
{
    return kept(&ProductState::buildNumber, &QMProductFacts::buildNumber);
}

qint64 QMProductBuildNumberAsInteger()
{
    // The leading integer, as a number-scanning integerValue reads it.
    const QString text = QMProductBuildNumber().trimmed();
    // Scans an optional sign and then digits: "-12b3" stops at the "b" and gives -12, and "1.5"
    // gives 1.
    qsizetype end = 0;
    if (end < text.size() && (text[end] == QLatin1Char('-') || text[end] == QLatin1Char('+')))
        ++end;
    // isDigit() also accepts digits of other scripts; the bound keeps the scan to ASCII.
    while (end < text.size() && text[end].isDigit() && text[end].unicode() < 128)
        ++end;
    bool ok = false;
    const qint64 value = text.left(end).toLongLong(&ok);
    // Conversion fails for an empty text, a lone sign or a number beyond 64 bits, and each gives
    // 0.
    return ok ? value : 0;
}

std::optional<QVariantMap> QMProductAdditionalInfo()
{
    ProductState& s = state();
    std::lock_guard lock(s.mutex);
    return s.additionalInfo;
}

QString QMProductBundleIdentifier()
{
    return kept(&ProductState::bundleIdentifier, &QMProductFacts::bundleIdentifier);
}

QString QMCoreBuildNumber()
{
    // Read from the core's bundle on each call; no setter affects it.
    return orFallback(infoString(QMCoreBundle::bundle(), "CFBundleVersion"), QStringLiteral("0"));
}
