#pragma once
// The error value every module returns: a domain, a code, user information
// and a human-readable description. Failures cross module boundaries as
// values (QMResult), never as exceptions.

#include "platform_foundation_export.h"
#include <QString>
#include <QVariantMap>

#include <concepts>
#include <functional>
#include <memory>
#include <optional>
#include <type_traits>
#include <utility>
#include <variant>

// Standard user-information keys.
inline const QString QMLocalizedDescriptionKey = QStringLiteral("NSLocalizedDescription");
inline const QString QMUnderlyingErrorKey = QStringLiteral("NSUnderlyingError");
inline const QString QMFilePathErrorKey = QStringLiteral("NSFilePath");

// Whether the enum `Code` holds codes of the domain whose own code enum is
// `Domain`: an enum holds its own domain's codes; an enum that adds codes to
// another domain (a lower layer's, or one whose codes are another domain's
// numbers, such as HTTP statuses) says so by a specialisation beside it.
template <typename Code, typename Domain> inline constexpr bool QMErrorCodeBelongsTo = std::is_same_v<Code, Domain>;
template <typename Code, typename Domain>
concept QMErrorCodeOf = std::is_enum_v<Code> && QMErrorCodeBelongsTo<Code, Domain>;

// An error domain whose codes are the enum `Code` (and the enums that add
// to it): QMError and is() take a code only with its own domain, so a code
// of another domain, or a bare number, does not compile. It is the domain's
// text too (a QString), so comparing, hashing and printing it stay as they
// were.
template <typename Code> class QMErrorDomainOf : public QString {
    static_assert(std::is_enum_v<Code>, "an error domain's codes are an enum");

public:
    QMErrorDomainOf(const QString& text)
        : QString(text)
    {
    }
};

// The general error domain of the platform layer (file and coding failures);
// its codes follow the classic Cocoa numbering so callers can test them.
enum QMCocoaErrorCode : int;
inline const QMErrorDomainOf<QMCocoaErrorCode> QMCocoaErrorDomain = QStringLiteral("NSCocoaErrorDomain");
// Its codes are errno values, hence no names of its own.
enum QMPOSIXErrorCode : int {};
inline const QMErrorDomainOf<QMPOSIXErrorCode> QMPOSIXErrorDomain = QStringLiteral("NSPOSIXErrorDomain");

enum QMCocoaErrorCode : int {
    QMFileNoSuchFileError = 4,
    QMFileReadUnknownError = 256,
    QMFileReadCorruptFileError = 259,
    QMFileReadNoSuchFileError = 260,
    QMFileWriteUnknownError = 512,
    // The user cancelled the action (closed a sheet, stopped a progress).
    QMUserCancelledError = 3072,
    QMPropertyListReadCorruptError = 3840,
    QMPropertyListWriteInvalidError = 3851,
    QMCoderReadCorruptError = 4864,
    QMCoderValueNotFoundError = 4865,
    // A managed object was to be saved that belongs to no context.
    QMObjectWithoutContextError = 134060,
};

class PLATFORM_FOUNDATION_EXPORT QMError {
public:
    QMError() = default;
    template <typename Domain, QMErrorCodeOf<Domain> Code>
    QMError(const QMErrorDomainOf<Domain>& domain, Code code, QVariantMap userInfo = {})
        : QMError(QString(domain), static_cast<int>(code), std::move(userInfo))
    {
    }
    // A code of another domain, or a number, with a typed domain.
    template <typename Domain, typename Other>
    QMError(const QMErrorDomainOf<Domain>& domain, Other code, QVariantMap userInfo = {}) = delete;

    // An error whose domain is known only at run time: read from a stored
    // record or a peer's reply, or a foreign library's. A domain of this
    // system takes its typed constructor instead.
    static QMError fromRecord(QString domain, int code, QVariantMap userInfo = {})
    {
        return QMError(std::move(domain), code, std::move(userInfo));
    }
    template <typename Code>
    static QMError fromRecord(const QMErrorDomainOf<Code>& domain, int code, QVariantMap userInfo = {}) = delete;

    // Shorthand for the common case of a domain, a code and a message.
    template <typename Domain, QMErrorCodeOf<Domain> Code>
    static QMError withDescription(const QMErrorDomainOf<Domain>& domain, Code code, const QString& description)
    {
        return QMError(domain, code, { { QMLocalizedDescriptionKey, description } });
    }
    template <typename Domain, typename Other>
    static QMError withDescription(const QMErrorDomainOf<Domain>& domain, Other code, const QString& description)
        = delete;
    // An error of QMPOSIXErrorDomain from errno, with the path it concerned.
    static QMError fromErrno(int errnoValue, const QString& path = {});

    const QString& domain() const { return m_domain; }
    int code() const { return m_code; }
    const QVariantMap& userInfo() const { return m_userInfo; }
    QVariantMap& userInfo() { return m_userInfo; }

    // The description under QMLocalizedDescriptionKey, else what the
    // domain's value provider answers for that key, else a generic text
    // naming the domain and code.
    QString localizedDescription() const;

    // Answers user-information values an error of its domain does not carry
    // (such as the description of an error built from domain and code
    // alone); nothing for keys it does not know.
    using UserInfoValueProvider = std::function<std::optional<QVariant>(const QMError& error, const QString& key)>;
    // One provider per domain; a later one replaces the earlier. Any thread.
    static void setUserInfoValueProvider(const QString& domain, UserInfoValueProvider provider);
    // The value under `key`: the stored one, else the domain provider's.
    std::optional<QVariant> userInfoValue(const QString& key) const;
    // "Error Domain=<domain> Code=<code> \"<description>\"" for logs, followed
    // by " UserInfo={NSUnderlyingError=<its description>}" when it wraps one.
    QString description() const;

    // The error this one wraps, if any (stored under QMUnderlyingErrorKey).
    std::optional<QMError> underlyingError() const;
    QMError& setUnderlyingError(const QMError& underlying);

    template <typename Domain, QMErrorCodeOf<Domain> Code>
    bool is(const QMErrorDomainOf<Domain>& domain, Code code) const
    {
        return m_domain == domain && m_code == static_cast<int>(code);
    }
    template <typename Domain, typename Other>
    bool is(const QMErrorDomainOf<Domain>& domain, Other code) const = delete;
    bool operator==(const QMError& other) const = default;

private:
    QMError(QString domain, int code, QVariantMap userInfo)
        : m_domain(std::move(domain))
        , m_code(code)
        , m_userInfo(std::move(userInfo))
    {
    }

    QString m_domain;
    int m_code = 0;
    QVariantMap m_userInfo;
};

Q_DECLARE_METATYPE(QMError)

// What reading the side a result does not hold does: it names the error
// (or the value's absence) and stops the program, like any broken invariant.
[[noreturn]] PLATFORM_FOUNDATION_EXPORT void QMResultHasNoValue(const QMError& error);
[[noreturn]] PLATFORM_FOUNDATION_EXPORT void QMResultHasNoError();

// Either a value or the error that prevented it. A tagged union rather than
// std::variant: the result is in nearly every signature, and the variant's
// machinery, instantiated for each value type in each compiler run, was a
// notable part of the build.
template <typename T> class [[nodiscard]] QMResult {
public:
    QMResult(const T& value)
        : m_hasValue(true)
    {
        std::construct_at(&m_value, value);
    }
    QMResult(T&& value)
        : m_hasValue(true)
    {
        std::construct_at(&m_value, std::move(value));
    }
    QMResult(const QMError& error)
        : m_hasValue(false)
    {
        std::construct_at(&m_error, error);
    }
    QMResult(QMError&& error)
        : m_hasValue(false)
    {
        std::construct_at(&m_error, std::move(error));
    }

    QMResult(const QMResult& other) requires std::is_copy_constructible_v<T> : m_hasValue(other.m_hasValue)
    {
        if (m_hasValue)
            std::construct_at(&m_value, other.m_value);
        else
            std::construct_at(&m_error, other.m_error);
    }
    QMResult(QMResult&& other) noexcept(std::is_nothrow_move_constructible_v<T>)
        : m_hasValue(other.m_hasValue)
    {
        if (m_hasValue)
            std::construct_at(&m_value, std::move(other.m_value));
        else
            std::construct_at(&m_error, std::move(other.m_error));
    }
    // Through a copy first, so a throwing copy leaves this result as it was.
    QMResult& operator=(const QMResult& other) requires std::is_copy_constructible_v<T>
    {
        if (this != &other)
            *this = QMResult(other);
        return *this;
    }
    QMResult& operator=(QMResult&& other) noexcept(std::is_nothrow_move_constructible_v<T>)
    {
        if (this == &other)
            return *this;
        if (m_hasValue && other.m_hasValue) {
            m_value = std::move(other.m_value);
        } else if (!m_hasValue && !other.m_hasValue) {
            m_error = std::move(other.m_error);
        } else {
            destroy();
            m_hasValue = other.m_hasValue;
            if (m_hasValue)
                std::construct_at(&m_value, std::move(other.m_value));
            else
                std::construct_at(&m_error, std::move(other.m_error));
        }
        return *this;
    }
    ~QMResult() { destroy(); }

    bool ok() const { return m_hasValue; }
    explicit operator bool() const { return ok(); }

    const T& value() const&
    {
        if (!m_hasValue)
            QMResultHasNoValue(m_error);
        return m_value;
    }
    T& value() &
    {
        if (!m_hasValue)
            QMResultHasNoValue(m_error);
        return m_value;
    }
    // A temporary result gives its value away instead of a reference into
    // itself: `for (x : *fetch())` then iterates a value that lives as long
    // as the loop, not one destroyed before the loop's first pass.
    T value() && { return std::move(value()); }
    const T& operator*() const& { return value(); }
    T& operator*() & { return value(); }
    T operator*() && { return std::move(*this).value(); }
    const T* operator->() const { return &value(); }
    T* operator->() { return &value(); }

    T valueOr(T fallback) const { return ok() ? value() : std::move(fallback); }
    const QMError& error() const
    {
        if (m_hasValue)
            QMResultHasNoError();
        return m_error;
    }

private:
    void destroy()
    {
        if (m_hasValue)
            std::destroy_at(&m_value);
        else
            std::destroy_at(&m_error);
    }

    union {
        T m_value;
        QMError m_error;
    };
    bool m_hasValue;
};

// Success without a value, or an error.
template <> class [[nodiscard]] QMResult<void> {
public:
    QMResult() = default;
    QMResult(const QMError& error)
        : m_error(error)
    {
    }
    QMResult(QMError&& error)
        : m_error(std::move(error))
    {
    }

    bool ok() const { return !m_error.has_value(); }
    explicit operator bool() const { return ok(); }
    const QMError& error() const { return *m_error; }

private:
    std::optional<QMError> m_error;
};

using QMStatus = QMResult<void>;
