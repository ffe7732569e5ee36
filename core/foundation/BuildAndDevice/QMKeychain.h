#pragma once
// The system's names in the user's keychain: the access group shared by the
// application, its extensions and helpers, and the keychain errors of the core.

#include "qmcorefoundation_export.h"
#include "platform/foundation/QMError.h"
#include <QString>

// Errors of the core's keychain layer ("QMCore.QMKeychainError").
enum QMKeychainError : int;
inline const QMErrorDomainOf<QMKeychainError> QMKeychainErrorDomain = QStringLiteral("QMCore.QMKeychainError");
enum QMKeychainError : int {
    QMKeychainErrorItemNotFound = -1001, // no item, or its data is not UTF-8 text where text is needed
    QMKeychainErrorEmptyResult = -1002,
    // The keychain could not be read (locked, damaged, refused): whether the
    // item exists is unknown, so callers must not act as if it were missing.
    // The underlying error says why.
    QMKeychainErrorUnavailable = -1003,
};

class QMCOREFOUNDATION_EXPORT QMKeychain {
public:
    QMKeychain() = delete;

    // A developer team identifier followed by ".quillmark-access-group": the
    // secondary identifier when the main bundle identifier begins with
    // "com.fernwright.quillmark-ios" and does not contain "-debug", the
    // primary one otherwise. Never empty.
    static QString accessGroup();
    static QString accessGroup(const QString& mainBundleIdentifier);
};
