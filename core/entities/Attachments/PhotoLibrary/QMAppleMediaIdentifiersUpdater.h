#pragma once
// Keeps the two photo-library identifiers of attachments in step: fills the
// cloud identifier of attachments that know only their local one (so other
// devices find the asset) and the local identifier of attachments that know
// only their cloud one (so this device finds it). When the store turns out
// to run on another device than last time, every local identifier (and
// failure date) is forgotten first; the device is remembered in the store's
// metadata under "knownDeviceIdentifier". An attachment whose mapping
// failed is left alone for 24 hours.
//
// Every store access runs inside the context's performAndWait; the calls
// block until done and may be made from any thread but the context's.

#include "qmcoreentities_export.h"
#include "core/entities/Attachments/PhotoLibrary/QMPhotoLibraryAccess.h"

#include "platform/objectstore/context/ManagedObjectContext.h"

#include <QDateTime>
#include <QStringList>

#include <functional>
#include <memory>
#include <optional>

inline const QString QMKnownDeviceIdentifierMetadataKey = QStringLiteral("knownDeviceIdentifier");

// The device that last used the store, in the metadata of the first store of
// the context's coordinator. Run inside the context's performAndWait.
class QMCOREENTITIES_TESTING_EXPORT LastKnownDeviceIdentifier {
public:
    enum class Error { missingStore };

    explicit LastKnownDeviceIdentifier(platform::ManagedObjectContext& context)
        : m_context(context)
    {
    }
    // None without a coordinator, store or string value.
    std::optional<QString> lastKnownIdentifier() const;
    QMStatus save(const QString& identifier);

private:
    platform::ManagedObjectContext& m_context;
};

class QMCOREENTITIES_TESTING_EXPORT QMAppleMediaIdentifiersUpdater {
public:
    using Clock = std::function<QDateTime()>;

    // The current device identifier and the shared photo library.
    explicit QMAppleMediaIdentifiersUpdater(platform::ManagedObjectContext& context);
    QMAppleMediaIdentifiersUpdater(platform::ManagedObjectContext& context, QString currentDeviceIdentifier,
        std::shared_ptr<const PhotoLibraryAccessChecker> accessChecker,
        std::shared_ptr<const PhotoLibraryIdentifierProvider> identifierProvider, Clock now = {});

    // Restricted to the attachments with these identifiers when the list is
    // given and not empty.
    void fixAppleMediaIdentifiers(const std::optional<QStringList>& identifiers);
    void fixAllAppleMediaIdentifiers() { fixAppleMediaIdentifiers(std::nullopt); }

    // The description of an attachment in log lines: journal/entry/attachment.
    static QString attachmentDescription(class QMAttachment& attachment);

private:
    void resetLocalIdentifiersIfDeviceChanged();
    QMStatus clearLocalIdentifiers();
    void saveCurrentDeviceIdentifier();
    void updateIdentifiers(const std::optional<QStringList>& identifiers);

    platform::ManagedObjectContext& m_context;
    QString m_currentDeviceIdentifier;
    std::shared_ptr<const PhotoLibraryAccessChecker> m_accessChecker;
    std::shared_ptr<const PhotoLibraryIdentifierProvider> m_identifierProvider;
    Clock m_now;
};
