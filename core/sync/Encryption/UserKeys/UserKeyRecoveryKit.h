#pragma once
// The recovery kit: a printable HTML page holding the user's master key as
// text and as a QR code, with the logo, everything embedded in the page (no
// outside files). Filled from the core resources
// "UserKeyRecoveryKitTemplate.txt" and "UserKeyRecoveryKitLogo.svg". The
// page holds the key in the clear: nothing here logs it or writes it
// anywhere; saving or printing is the caller's.

#include "qmcoresync_export.h"
#include <QByteArray>
#include <QString>

#include <optional>

class UserMasterKey;
namespace platform {
class Bundle;
}

class QMCORESYNC_EXPORT UserKeyRecoveryKit {
public:
    UserKeyRecoveryKit() = delete;

    // The filled page from the core bundle; none when the template is
    // missing or unreadable, or the QR code cannot be made.
    static std::optional<QString> recoveryKitHTML(const UserMasterKey& key);
    // The same from another bundle's resources.
    static std::optional<QString> recoveryKitHTML(const UserMasterKey& key, const platform::Bundle& bundle);
    // Replaces every "{{$quillmark-logo-svg}}" (by the logo's data URL, or the
    // empty text without logo), then every "{{$key}}" (the key's user
    // string), then every "{{$qr-data}}" (the PNG data URL of its QR code).
    static std::optional<QString> fill(
        const QString& pageTemplate, const std::optional<QByteArray>& logoSVG, const UserMasterKey& key);
};
