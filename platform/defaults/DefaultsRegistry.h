#pragma once
// Process-wide state of the defaults: the registration domain, and one
// DomainFile per file of the preferences directory, all watched by the change
// thread. Created on first use, never destroyed.

#include "platform/defaults/DomainFile.h"

#include <QHash>
#include <QString>
#include <QVariant>
#include <QVariantMap>

#include <memory>
#include <mutex>
#include <optional>

namespace platform::detail {

class DefaultsRegistry {
public:
    static DefaultsRegistry& shared();

    // The directory of every defaults file (the container's preferences
    // directory), created on first use.
    const QString& preferencesDirectory() const { return m_directory; }

    // The one DomainFile of "<directory>/<baseName>.plist" in this process.
    // `baseName` must already be validated by the caller.
    std::shared_ptr<DomainFile> domainFile(const QString& baseName);

    // The registration domain: in memory, per process, shared by every
    // defaults object.
    void registerDefaults(const QVariantMap& normalizedValues);
    QVariantMap registrationDomain() const;
    std::optional<QVariant> registeredValue(const QString& key) const;

private:
    DefaultsRegistry();
    void fileChanged(const QString& fileName);

    QString m_directory;
    mutable std::mutex m_mutex;
    QHash<QString, std::shared_ptr<DomainFile>> m_files; // by file name
    QVariantMap m_registration;
};

} // namespace platform::detail
