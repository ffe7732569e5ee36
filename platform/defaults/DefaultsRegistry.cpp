// The process-wide defaults state: the registration domain and one watched DomainFile per
// preferences file.
#include "platform/defaults/DefaultsRegistry.h"

#include "platform/defaults/DefaultsChangeThread.h"
#include "platform/foundation/Process/Container.h"
#include "platform/foundation/Notifications/NotificationCenter.h"

#include <QDir>

#include <vector>

namespace platform::detail {

// Hands out one DomainFile per preferences file and routes the change thread's file events to it.
// Creation picks the directory first and starts the watch last, so events find the directory name
// already set. One mutex guards both the file table and the registered defaults, and it is
// released before a file is reloaded. Files stay in the table for the life of the process, so each
// user of a name shares the same cached values and unwritten changes.
DefaultsRegistry& DefaultsRegistry::shared()
{
    static DefaultsRegistry* instance = new DefaultsRegistry;
    return *instance;
}

DefaultsRegistry::DefaultsRegistry()
{
    // The change thread posts into the notification centre until it is stopped
    // at exit; creating the centre first makes it outlive that thread.
    (void)NotificationCenter::defaultCenter();

    auto directory = Container::preferencesDirectory(true);
    if (directory.ok()) {
        m_directory = directory.value();
    } else {
        m_directory = Container::preferencesDirectory(false).valueOr(QDir::tempPath());
        qWarning("defaults: no preferences directory (%s); values are kept in memory only",
            qPrintable(directory.error().description()));
    }
    DefaultsChangeThread::shared().watchDirectory(
        m_directory, [this](const QString& fileName) { fileChanged(fileName); });
}

std::shared_ptr<DomainFile> DefaultsRegistry::domainFile(const QString& baseName)
{
    const QString fileName = baseName + QStringLiteral(".plist");
    std::lock_guard lock(m_mutex);
    // Looked up and filled under one lock, so two threads asking for the same new name get the
    // same object. A base name "app" gives the key "app.plist", the form in which inotify reports
    // it.
    auto& slot = m_files[fileName];
    if (!slot)
        slot = std::make_shared<DomainFile>(QDir(m_directory).filePath(fileName));
    return slot;
}

void DefaultsRegistry::fileChanged(const QString& fileName)
{
    std::vector<std::shared_ptr<DomainFile>> affected;
    {
        std::lock_guard lock(m_mutex);
        // An empty name stands for lost events, so every open file is checked. A name not in the
        // table is ignored, which also covers other files in the same directory.
        if (fileName.isEmpty()) {
            for (const auto& file : std::as_const(m_files))
                affected.push_back(file);
        } else if (auto it = m_files.constFind(fileName); it != m_files.cend()) {
            affected.push_back(it.value());
        }
    }
    // Reloading reads from disk and takes the file's own mutex. Doing it on copied pointers keeps
    // lookups of other domains from waiting.
    for (const auto& file : affected)
        file->reload();
}

void DefaultsRegistry::registerDefaults(const QVariantMap& normalizedValues)
{
    std::lock_guard lock(m_mutex);
    // Merges key by key: a later registration replaces the same key and leaves the others.
    // Registering {a: 1, b: 2} and then {b: 3} gives {a: 1, b: 3}.
    for (auto it = normalizedValues.cbegin(); it != normalizedValues.cend(); ++it)
        m_registration.insert(it.key(), it.value());
}

QVariantMap DefaultsRegistry::registrationDomain() const
{
    std::lock_guard lock(m_mutex);
    return m_registration;
}

std::optional<QVariant> DefaultsRegistry::registeredValue(const QString& key) const
{
    std::lock_guard lock(m_mutex);
    auto it = m_registration.constFind(key);
    if (it == m_registration.cend())
        return std::nullopt;
    return it.value();
}

} // namespace platform::detail
