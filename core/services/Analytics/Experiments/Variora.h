#pragma once
// The experiment client: which variation of each registered experiment this
// user has, cached in the process's own user defaults under
// "ab-testing-assignments", "ab-testing-ttl-date" and
// "ab-testing-enrolled-experiments" until the reply's time to live ends.
// The most recently created client is `shared()`; it inherits the
// registered experiments of the one it replaces. No failure reaches the
// caller: a failed fetch leaves the cache as it was.

#include "qmcoreservices_export.h"
#include "core/services/Analytics/Experiments/VarioraService.h"

#include "platform/foundation/Notifications/ObserverToken.h"

#include <QDateTime>

#include <functional>
#include <memory>
#include <optional>

namespace platform {
class UserDefaults;
}

class QMCORESERVICES_EXPORT ABTesting {
public:
    virtual ~ABTesting() = default;
    virtual void refresh(std::function<void()> completion) = 0;
    virtual std::optional<Variation> experiment(const QString& name) const = 0;
};

class QMCORESERVICES_EXPORT Variora : public ABTesting, public std::enable_shared_from_this<Variora> {
public:
    struct Dependencies {
        // Null: the process's standard user defaults.
        std::shared_ptr<platform::UserDefaults> defaults;
        // Null: the system clock.
        std::function<QDateTime()> now;
        // For the service made from the configuration.
        VarioraService::Dependencies service;
    };

    inline static const QString assignmentsKey = QStringLiteral("ab-testing-assignments");
    inline static const QString ttlDateKey = QStringLiteral("ab-testing-ttl-date");
    inline static const QString enrolledKey = QStringLiteral("ab-testing-enrolled-experiments");

    static std::shared_ptr<Variora> shared();
    // A client without a service of its own; it becomes shared().
    static void configure(const QString& platform, const std::optional<QString>& oAuthToken,
        const std::optional<QString>& userAgent, const std::optional<QString>& anonId);
    // The only way to make a client; it becomes shared().
    static std::shared_ptr<Variora> create(const VarioraConfiguration& configuration,
        std::shared_ptr<VarioraService> service = nullptr, Dependencies dependencies = {});

    void registerExperiments(const QStringList& experiments);
    const QStringList& experimentNames() const { return m_experimentNames; }
    VarioraService& service() { return *m_service; }

    void refreshIfNeeded(std::function<void()> completion = {});
    void refresh(std::function<void()> completion) override;
    std::optional<Variation> experiment(const QString& name) const override;
    bool isEnrolled(const QString& name) const;
    bool enrolledArrayExists() const;
    // Seconds until the cache expires; 0 without a stored date.
    double remainingLifetime() const;
    void applicationWillEnterForeground();

private:
    Variora(std::shared_ptr<VarioraService> service, Dependencies dependencies);
    platform::UserDefaults& defaults() const;
    QDateTime now() const;
    void store(const Assignments& assignments);

    std::shared_ptr<VarioraService> m_service;
    Dependencies m_dependencies;
    QStringList m_experimentNames;
    std::optional<platform::ObserverToken> m_foregroundObservation;
};
