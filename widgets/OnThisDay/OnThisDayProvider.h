#pragma once
// The On This Day widget's data: the entries written on the month and day
// of an entry's date in earlier years, and up to four of their photos
// (one in the small family), chosen at random from their thumbnails, each
// with its age in years and the link to its entry's day. A timeline holds
// an entry for every half hour until the coming midnight, each with its
// own fetch and its own choice of photos, and is reloaded after midnight.
//
// Every operation answers synchronously, on the calling thread; the store
// is read on the context's own queue.

#include "qmwidgets_export.h"
#include "widgets/QMWidgetTimeline.h"

#include "core/entities/Places/QMWallClockDate.h"
#include "core/foundation/Scheduling/QMClock.h"

#include <QDateTime>
#include <QList>
#include <QUrl>

#include <functional>
#include <optional>

struct QMWIDGETS_TESTING_EXPORT OnThisDayPhotoItem {
    // The creation date of the photo's entry with the zone it was written in.
    QMWallClockDate date;
    // The photo's thumbnail file (never the full photo).
    QUrl photoURL;
    std::optional<QString> entryId;
    // The entry's journal is concealed: the photo is drawn blurred.
    bool concealed = false;

    // Whole years from the entry's wall-clock day to `now`'s day, both read
    // in the user's zone.
    qint64 yearsAgo(const QDateTime& now = QMClock::currentDateLocal()) const;
    // The link to the entry's day ("day" as MM-dd, "entryId"), without a source.
    QString urlToEntry() const;
};

struct OnThisDayEntry {
    QDateTime date;
    // The on-this-day entries found, with or without photos.
    qint64 entryCount = 0;
    QList<OnThisDayPhotoItem> photoItems;
};

class QMWIDGETS_TESTING_EXPORT OnThisDayProvider {
public:
    // Puts the items in a uniformly random order.
    using Shuffle = std::function<void(QList<OnThisDayPhotoItem>& items)>;

    explicit OnThisDayProvider(
        QMWidgetContextProvider contextProvider, QMWidgetClock clock = QMSystemWidgetClock(), Shuffle shuffle = {});

    // Now, one entry and no photos; reads nothing.
    OnThisDayEntry placeholder(const QMWidgetContext& context) const;
    void getSnapshot(const QMWidgetContext& context, std::function<void(const OnThisDayEntry&)> completion) const;
    void getTimeline(
        const QMWidgetContext& context, std::function<void(const QMTimeline<OnThisDayEntry>&)> completion) const;

    // The entry for `date` in the context's family.
    OnThisDayEntry getEntry(const QDateTime& date, const QMWidgetContext& context) const;

    // 1 for the small family, 4 for every other.
    static int photoLimit(QMWidgetFamily family);

private:
    QMWidgetContextProvider m_contextProvider;
    QMWidgetClock m_clock;
    Shuffle m_shuffle;
};
