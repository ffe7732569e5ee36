#pragma once
// The units of work an entry's metadata fetcher puts on its queue: capture
// of the present place (with its weather), reverse geocoding of a chosen
// place, weather, time zone, the user-activity placeholder, and the
// callback operation that runs a caller's completion once the work it
// waits for is done.
//
// Each fetch operation is asynchronous: start() begins the work, which ends
// on another thread. Results are written into the entry on the entry's own
// context, each followed by the context's throttled save; nothing is
// written from a worker thread. An entry is only touched on its context,
// and only while that context lives: an operation whose context has gone
// finishes without writing.

#include "qmcoreentities_export.h"
#include "core/entities/EntryContext/QMEntryMetadataRequest.h"
#include "core/model/ManagedObjects/QMJSONPropTable.h"
#include "core/entities/Places/QMLocationCoordinate.h"

#include "platform/dispatch/Operation.h"
#include "platform/foundation/QMError.h"
#include "platform/objectstore/context/ManagedObjectContext.h"

#include <QDateTime>
#include <QString>

#include <atomic>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <vector>

class QMEntry;
class QMEntryMetadataFetcher;
class QMLocation;
class QMLocationManager;
class QMWeatherServiceClient;

// Runs a caller's completion: `callback`, then `errorPassingCallback` with
// the error the weather operations it waited for recorded (or none).
class QMCOREENTITIES_TESTING_EXPORT QMEntryMetadataCallbackOperation : public platform::Operation {
    struct Passkey {
        explicit Passkey() = default;
    };

public:
    using Callback = std::function<void()>;
    using ErrorPassingCallback = std::function<void(const std::optional<QMError>& error)>;

    QMEntryMetadataCallbackOperation(Passkey, Callback callback, ErrorPassingCallback errorPassingCallback);
    static std::shared_ptr<QMEntryMetadataCallbackOperation> withCallback(Callback callback);
    static std::shared_ptr<QMEntryMetadataCallbackOperation> withErrorPassingCallback(ErrorPassingCallback callback);

    std::optional<QMError> error() const;
    void setError(const std::optional<QMError>& error);

    // Runs once the operation has finished, on the finishing thread, after
    // the hooks added before it. Each weather operation the callback was
    // handed to adds one that takes it off its list, so no list keeps it
    // (and, through its dependencies, the weather operations) alive.
    void addCompletionHook(std::function<void()> hook);

protected:
    void main() override;

private:
    void runCompletionHook();

    mutable std::mutex m_lock;
    std::optional<QMError> m_error;
    Callback m_callback;
    ErrorPassingCallback m_errorPassingCallback;
    std::vector<std::function<void()>> m_completionHooks;
};

// The common base of the fetch operations.
class QMCOREENTITIES_TESTING_EXPORT QMAsyncOperation : public platform::AsyncOperation {
public:
    QMEntry* entry() const { return m_entry; }
    std::optional<QString> notificationNameUsedToPostStatusChange() const { return m_notificationName; }

    // Posts the status notification (when the operation has a name for it)
    // with the operation as object and { "QMMetadataFetcherEntry": entry }.
    void postStatusChange();

    // What each kind of operation would do, for the fetcher's test seam.
    virtual QMEntryMetadataRequest request() const = 0;

protected:
    QMAsyncOperation(QMEntry* entry, std::optional<QString> notificationName);

    // Clears executing and sets finished; the first call posts the status.
    void finishOperation();
    // The request's work stands in for the real work when a substitute is
    // installed (QMEntryMetadataFetcher::setOperationWork); true when it did.
    bool runSubstituteWork();

    // Runs `block` on the entry's context while it lives, else `orElse`
    // (on any thread). Either runs exactly once, later.
    void onEntryContext(std::function<void()> block, std::function<void()> orElse) const;
    bool entryHadContext() const { return m_hadContext; }
    // Runs `block` on the entry's context now and waits; false (nothing
    // run) when the context is gone.
    bool onEntryContextNow(const std::function<void()>& block) const;
    // A request of `kind` for this operation's entry.
    QMEntryMetadataRequest requestOfKind(QMEntryMetadataRequest::Kind kind) const;

private:
    QMEntry* m_entry;
    platform::ManagedObjectID m_entryID;
    std::optional<QString> m_notificationName;
    platform::ManagedObjectContext::WeakRef m_context;
    bool m_hadContext = false;
    std::atomic<bool> m_finishPosted { false };
};

class QMCOREENTITIES_TESTING_EXPORT QMEntryCurrentLocationOperation : public QMAsyncOperation {
public:
    QMEntryCurrentLocationOperation(QMEntry* entry, const QDateTime& date, bool preservingWallClockTime,
        const std::weak_ptr<QMEntryMetadataFetcher>& fetcher, QMEntryMetadataCallbackOperation::Callback callback);
    // The operation with its callback operation (when a callback is given)
    // waiting for it.
    static std::shared_ptr<QMEntryCurrentLocationOperation> create(QMEntry* entry, const QDateTime& date,
        bool preservingWallClockTime, const std::weak_ptr<QMEntryMetadataFetcher>& fetcher,
        QMEntryMetadataCallbackOperation::Callback callback);

    QMLocationManager& locationManager() const { return *m_locationManager; }
    // Held strongly only until it is queued (releaseCallbackOperation): the
    // callback keeps this operation as its dependency, and a strong
    // reference back would keep both alive for good.
    std::shared_ptr<QMEntryMetadataCallbackOperation> callbackOperation() const;
    void releaseCallbackOperation();
    QDateTime date() const { return m_date; }
    bool preservingWallClockTime() const { return m_preservingWallClockTime; }
    QMEntryMetadataRequest request() const override;

protected:
    void main() override;

private:
    // The shared slot of the previous accepted place, one per run.
    struct Previous {
        QMDetachedObject location;
    };
    void takeLocation(const std::shared_ptr<Previous>& previous, const QMDetachedObject& location, bool isFinal);

    QMLocationManager* m_locationManager;
    std::weak_ptr<QMEntryMetadataFetcher> m_fetcher;
    mutable std::mutex m_callbackLock;
    std::shared_ptr<QMEntryMetadataCallbackOperation> m_callbackOperation;
    std::weak_ptr<QMEntryMetadataCallbackOperation> m_weakCallbackOperation;
    QDateTime m_date;
    bool m_preservingWallClockTime;
};

class QMCOREENTITIES_TESTING_EXPORT QMEntryReverseGeocodeLocationOperation : public QMAsyncOperation {
public:
    // `location` is read here (its coordinate); none makes an operation
    // that does nothing.
    QMEntryReverseGeocodeLocationOperation(QMLocation* location, QMEntry* entry, bool preserveTimeZone);
    QMEntryReverseGeocodeLocationOperation(
        const std::optional<QMLocationCoordinate2D>& coordinate, QMEntry* entry, bool preserveTimeZone);

    std::optional<QMLocationCoordinate2D> coordinate() const { return m_coordinate; }
    bool preserveTimeZone() const { return m_preserveTimeZone; }
    QMEntryMetadataRequest request() const override;

protected:
    void main() override;

private:
    std::optional<QMLocationCoordinate2D> m_coordinate;
    bool m_preserveTimeZone;
    // The place whose details are looked up, owned by the operation.
    QMDetachedObject m_location;
};

class QMCOREENTITIES_TESTING_EXPORT QMEntryWeatherOperation : public QMAsyncOperation {
public:
    QMEntryWeatherOperation(QMEntry* entry, const QDateTime& date,
        std::shared_ptr<QMWeatherServiceClient> serviceClient, const QMLocationCoordinate2D& coord);

    QMLocationCoordinate2D coord() const { return m_coord; }
    QDateTime date() const { return m_date; }
    std::optional<QMError> error() const;
    // A snapshot, taken under the list's lock.
    std::vector<std::shared_ptr<QMEntryMetadataCallbackOperation>> callbackOperations() const;
    // Makes `callback` wait for this operation, receive its error, and leave
    // the list once it has run.
    void addCallbackOperation(const std::shared_ptr<QMEntryMetadataCallbackOperation>& callback);
    QMEntryMetadataRequest request() const override;

protected:
    void main() override;

private:
    void requestWeather();
    void recordError(const QMError& error);

    QMLocationCoordinate2D m_coord;
    QDateTime m_date;
    std::shared_ptr<QMWeatherServiceClient> m_serviceClient;
    mutable std::mutex m_lock;
    std::optional<QMError> m_error;
    std::vector<std::shared_ptr<QMEntryMetadataCallbackOperation>> m_callbackOperations;
};

class QMCOREENTITIES_TESTING_EXPORT QMEntryTimezoneUpdateOperation : public QMAsyncOperation {
public:
    QMEntryTimezoneUpdateOperation(QMEntry* entry, const std::optional<QMLocationCoordinate2D>& coord);
    std::optional<QMLocationCoordinate2D> coord() const { return m_coord; }
    QMEntryMetadataRequest request() const override;

protected:
    void main() override;

private:
    std::optional<QMLocationCoordinate2D> m_coord;
};

class QMCOREENTITIES_TESTING_EXPORT QMEntryUserActivityOperation : public QMAsyncOperation {
public:
    explicit QMEntryUserActivityOperation(QMEntry* entry);
    QMEntryMetadataRequest request() const override;

protected:
    void main() override;
};

// Runs its block and ignores cancellation.
class QMCOREENTITIES_TESTING_EXPORT QMUncancellableAsynchronousOperation : public platform::AsyncOperation {
public:
    explicit QMUncancellableAsynchronousOperation(std::function<void()> block);
    // Does nothing: the block always runs.
    void cancel() { }

protected:
    void main() override;

private:
    std::function<void()> m_block;
};
