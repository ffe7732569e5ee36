#pragma once
// The map pins of an entry list: one annotation (entry identifier,
// coordinate, journal colour) per entry of the list that has a location,
// read as plain dictionary rows, never as entry objects. Updates are asked
// for with startUpdateAnnotations() and run at most once a second on the
// provider's serial queue; the fetch runs on the list's context and the
// handler is called there with each finished list (empty when nothing
// matches or the fetch failed). A list finished after the provider is gone
// is dropped.

#include "qmcoreservices_export.h"
#include "platform/objectstore/value/ManagedObjectID.h"

#include <QColor>
#include <QList>
#include <QString>

#include <functional>
#include <memory>

class QMBlockThrottle;
class QMFilteredEntriesResultsController;

struct QMEntryAnnotation {
    platform::ManagedObjectID entryID;
    double latitude = 0;
    double longitude = 0;
    QColor color;
};

class QMCORESERVICES_EXPORT QMEntryAnnotationProvider : public std::enable_shared_from_this<QMEntryAnnotationProvider> {
    struct Passkey {
        explicit Passkey() = default;
    };

public:
    using Handler = std::function<void(const QList<QMEntryAnnotation>&)>;

    static std::shared_ptr<QMEntryAnnotationProvider> create(
        std::shared_ptr<QMFilteredEntriesResultsController> filter, Handler handler);
    QMEntryAnnotationProvider(Passkey, std::shared_ptr<QMFilteredEntriesResultsController> filter, Handler handler);
    ~QMEntryAnnotationProvider();

    // One more update: at once when none ran within the last second, else
    // a second after the last; requests meanwhile are merged.
    void startUpdateAnnotations();

    const std::shared_ptr<QMFilteredEntriesResultsController>& filterController() const { return m_filter; }

    // "location.latitude", "location.longitude", "journal.colorHex".
    static QString latitudePropertyString();
    static QString longitudePropertyString();
    static QString journalColorString();

    // The annotations of dictionary rows ("objectID" and the three keys
    // above); rows without a location are skipped.
    static QList<QMEntryAnnotation> annotationsFromRows(const QList<QVariantMap>& rows);

private:
    void update();

    std::shared_ptr<QMFilteredEntriesResultsController> m_filter;
    Handler m_handler;
    std::shared_ptr<QMBlockThrottle> m_throttle;
};
