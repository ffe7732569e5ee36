#pragma once
// Photo-library assets gathered into moments: runs of pictures taken on one
// calendar day, near one place, or near one place and time. A group knows
// its date interval, a time-range title, its representative locations and,
// once asked, a place title found by reverse geocoding, which it publishes
// to its title subscribers on the main queue.
//
// Grouping, sections, counts and index look-ups run on the caller's thread
// and touch no shared state. Groups are shared objects the caller owns; the
// title task holds its group until it has finished.

#include "qmcoreentities_export.h"
#include "core/model/ManagedObjects/QMJSONPropTable.h"

#include "platform/foundation/Notifications/ObserverToken.h"
#include "platform/foundation/QMError.h"
#include "platform/photos/PhotoAsset.h"

#include <QDateTime>
#include <QList>
#include <QString>

#include <functional>
#include <memory>
#include <mutex>
#include <optional>

class QMLocation;

namespace platform {
class PhotoLibrary;
}

// What grouping works on: a photo-library asset, or anything standing in
// for one.
struct QMCOREENTITIES_EXPORT QMGroupableAsset {
    std::optional<QDateTime> creationDate;
    std::optional<platform::PhotoAssetLocation> location;
    std::optional<platform::PhotoAsset> asset;

    static QMGroupableAsset fromAsset(const platform::PhotoAsset& asset);
};

// When a new group starts. Distances in metres, intervals in seconds.
class QMCOREENTITIES_EXPORT QMAssetGroupingMethod {
public:
    enum class Kind { LocationAndTimeInterval, LocationOnly, DayOnly };

    static QMAssetGroupingMethod locationAndTimeInterval(double distance, double timeInterval);
    static QMAssetGroupingMethod locationOnly(double distance);
    static QMAssetGroupingMethod dayOnly();

    // What the day summary groups by: within 500 m and one hour, unless set.
    static QMAssetGroupingMethod todayViewGroupingMethod();
    static void setTodayViewGroupingMethod(const QMAssetGroupingMethod& method);

    Kind kind() const { return m_kind; }
    double distance() const { return m_distance; }
    double timeInterval() const { return m_timeInterval; }

private:
    QMAssetGroupingMethod(Kind kind, double distance, double timeInterval)
        : m_kind(kind)
        , m_distance(distance)
        , m_timeInterval(timeInterval)
    {
    }

    Kind m_kind;
    double m_distance;
    double m_timeInterval;
};

// A start and an end, start never after end.
struct QMAssetDateInterval {
    QDateTime start;
    QDateTime end;
};

class QMCOREENTITIES_EXPORT QMAssetGroup : public std::enable_shared_from_this<QMAssetGroup> {
public:
    using TitleSubscriber = std::function<void(const std::optional<QString>& title)>;
    // The place text of resolved places; installed where the formatter is
    // reachable. Without one, titles stay time ranges.
    using PlaceTitleFormatter = std::function<QString(const QList<QMLocation*>& places)>;

    QMAssetGroup() = default;
    QMAssetGroup(const QMAssetGroup&) = delete;
    QMAssetGroup& operator=(const QMAssetGroup&) = delete;

    static QList<std::shared_ptr<QMAssetGroup>> createGroups(
        const QList<platform::PhotoAsset>& assets, const QMAssetGroupingMethod& method);
    // The groups of whatever the library answers for `options`; none when
    // the library cannot be read.
    static QList<std::shared_ptr<QMAssetGroup>> createGroups(const platform::PhotoLibrary& library,
        const platform::PhotoFetchOptions& options, const QMAssetGroupingMethod& method);
    // The same over stand-ins for assets.
    static QList<std::shared_ptr<QMAssetGroup>> createGroups(
        const QList<QMGroupableAsset>& assets, const QMAssetGroupingMethod& method);
    static bool shouldStartNewGroup(
        const QMGroupableAsset& asset, const QMAssetGroup* current, const QMAssetGroupingMethod& method);

    std::optional<QString> title() const;
    // Stores the title, then publishes the title current at delivery time
    // on the main queue.
    void setTitle(const std::optional<QString>& title);
    // Called on the main queue with every title published after it
    // subscribed, as long as the token lives.
    [[nodiscard]] platform::ObserverToken subscribeToTitle(TitleSubscriber subscriber);

    const QList<QMGroupableAsset>& testableAssets() const { return m_testableAssets; }
    void setTestableAssets(QList<QMGroupableAsset> assets) { m_testableAssets = std::move(assets); }
    // The photo-library assets of the testable assets, in order.
    QList<platform::PhotoAsset> assets() const;

    bool isEligibleForMultipleLocations() const { return m_eligibleForMultipleLocations; }
    void setIsEligibleForMultipleLocations(bool eligible) { m_eligibleForMultipleLocations = eligible; }

    // From the first and the last testable asset only (callers hand assets
    // over in date order). Where one of the two has no creation date the
    // other's date stands for both ends; none when neither has one.
    std::optional<QMAssetDateInterval> dateInterval() const;
    // The interval's start and end in the short time style, "start-end", or
    // the start alone when both read the same; "" without an interval.
    QString timeRangeTitle() const;

    // Day groups: the centroid of each 2,000-metre cluster, largest cluster
    // first; other groups: the representative asset's location, if any.
    QList<platform::PhotoAssetLocation> locations() const;
    std::optional<platform::PhotoAssetLocation> representativeLocation() const;
    // The asset nearest the centroid of the group's locations (the first
    // of equally near ones).
    std::optional<QMGroupableAsset> representativeAsset() const;
    QList<platform::PhotoAssetLocation> clusterLocations() const;

    // Sets the time-range title at once, then, on a worker, looks up the
    // places of locations() one after another and sets their text as the
    // title on the main queue when it is not empty.
    void beginUpdatingTitleWithLocation();

    static void setPlaceTitleFormatter(PlaceTitleFormatter formatter);
    // The place text of these locations: each looked up in turn (a failed
    // look-up skipped), the found places formatted. Blocks; call off the
    // main queue.
    static QString locationTitle(const QList<platform::PhotoAssetLocation>& locations);
    // The place of a location (a detached QMLocation) from the process-wide
    // cache, else from the reverse-geocoding service, stored when it names
    // one; null when it names none. Blocks; call off the main queue.
    static QMResult<QMDetachedObject> placeFor(const platform::PhotoAssetLocation& location);

    // The mean direction of the locations, or none (no locations).
    static std::optional<platform::PhotoAssetLocation> centroid(const QList<platform::PhotoAssetLocation>& locations);
    std::optional<platform::PhotoAssetLocation> centroid() const;

private:
    static void startNewGroup(const QMGroupableAsset& asset, const QMAssetGroupingMethod& method,
        QList<std::shared_ptr<QMAssetGroup>>& groups);
    static bool isOutsideGroup(const QMGroupableAsset& asset, const QMAssetGroup* current, double distance);
    QList<platform::PhotoAssetLocation> assetLocations() const;

    struct TitleSubscribers;

    mutable std::mutex m_titleLock;
    std::optional<QString> m_title;
    std::shared_ptr<TitleSubscribers> m_subscribers;
    QList<QMGroupableAsset> m_testableAssets;
    bool m_eligibleForMultipleLocations = false;
};

// The groups of one calendar day.
class QMCOREENTITIES_EXPORT QMAssetSection {
public:
    std::optional<QDateTime> date;
    std::optional<QString> title;
    QList<std::shared_ptr<QMAssetGroup>> assetGroups;

    // One section per run of groups starting on the same day; a day that
    // comes back after another opens a further section.
    static QList<QMAssetSection> createSections(const QList<std::shared_ptr<QMAssetGroup>>& groups);

    // The photo-library assets of every group, numbered one group after the
    // other.
    qsizetype countOfAssets() const;
    std::optional<qsizetype> indexOfAsset(const platform::PhotoAsset& asset) const;
    std::optional<platform::PhotoAsset> assetForIndex(qsizetype index) const;
};
