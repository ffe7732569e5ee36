// The error value: its description, errno and underlying errors, user information, and localized
// text.
#include "platform/foundation/QMError.h"

#include <QHash>

#include <cstring>
#include <mutex>

namespace {

// The lock guards the table, which any thread may read or change.
struct UserInfoValueProviders {
    std::mutex lock;
    QHash<QString, QMError::UserInfoValueProvider> byDomain;
};

UserInfoValueProviders& userInfoValueProviders()
{
    // Built on first use, so a provider can be registered from another file's static initialiser
    // whatever order those run in.
    static UserInfoValueProviders providers;
    return providers;
}

} // namespace

void QMError::setUserInfoValueProvider(const QString& domain, UserInfoValueProvider provider)
{
    UserInfoValueProviders& providers = userInfoValueProviders();
    std::lock_guard lock(providers.lock);
    providers.byDomain.insert(domain, std::move(provider));
}

std::optional<QVariant> QMError::userInfoValue(const QString& key) const
{
    // Tests for the key, not for a usable value: a stored null or empty value still wins over the
    // domain's provider.
    if (m_userInfo.contains(key))
        return m_userInfo.value(key);
    // Copied out under the lock, so the call below stays valid even if another thread replaces the
    // provider meanwhile.
    UserInfoValueProvider provider;
    {
        UserInfoValueProviders& providers = userInfoValueProviders();
        std::lock_guard lock(providers.lock);
        provider = providers.byDomain.value(m_domain);
    }
    // Called outside the lock: a provider may build errors of its own.
    if (!provider)
        return std::nullopt;
    return provider(*this, key);
}

QMError QMError::fromErrno(int errnoValue, const QString& path)
{
    QVariantMap info { { QMLocalizedDescriptionKey, QString::fromLocal8Bit(std::strerror(errnoValue)) } };
    if (!path.isEmpty())
        info.insert(QMFilePathErrorKey, path);
    return QMError(QMPOSIXErrorDomain, QMPOSIXErrorCode(errnoValue), info);
}

QString QMError::localizedDescription() const
{
    // A missing, empty or non-text description all become an empty string here and lead to the
    // generic text. A provider must not ask the same error for its localizedDescription() while
    // answering this key, since that would call the provider again without end.
    const QString text = userInfoValue(QMLocalizedDescriptionKey).value_or(QVariant()).toString();
    if (!text.isEmpty())
        return text;
    return QStringLiteral("The operation couldn't be completed. (%1 error %2.)").arg(m_domain).arg(m_code);
}

// Calls itself for the wrapped error, so a chain of causes is printed in full, each nested in the
// UserInfo of the one around it.
QString QMError::description() const
{
    QString text
        = QStringLiteral("Error Domain=%1 Code=%2 \"%3\"").arg(m_domain).arg(m_code).arg(localizedDescription());
    // The cause travels with the error into logs: a wrapped failure is
    // otherwise undiagnosable from the outer message alone.
    if (const std::optional<QMError> underlying = underlyingError())
        text += QStringLiteral(" UserInfo={%1=%2}").arg(QMUnderlyingErrorKey, underlying->description());
    return text;
}

std::optional<QMError> QMError::underlyingError() const
{
    // Reads the stored information directly, so a domain's provider is not asked for an underlying
    // error. An absent key gives an invalid QVariant, which does not convert.
    const QVariant v = m_userInfo.value(QMUnderlyingErrorKey);
    if (!v.canConvert<QMError>())
        return std::nullopt;
    return v.value<QMError>();
}

QMError& QMError::setUnderlyingError(const QMError& underlying)
{
    // Stores a copy and replaces any earlier cause; later changes to the argument do not reach
    // this error.
    m_userInfo.insert(QMUnderlyingErrorKey, QVariant::fromValue(underlying));
    return *this;
}

void QMResultHasNoValue(const QMError& error)
{
    // qFatal() logs the message and ends the program, which is what lets value() go on without a
    // return path for this case.
    qFatal("A result's value was read, but it holds an error: %s", qUtf8Printable(error.description()));
}

void QMResultHasNoError()
{
    qFatal("A result's error was read, but it holds a value");
}
