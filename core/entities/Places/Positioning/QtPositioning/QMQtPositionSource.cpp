// The platform's default position source over QtPositioning, as the location manager sees it; in
// a library of its own that the entities library loads when a position is first asked for.
#include "core/entities/Places/Positioning/QMLocationManager.h"

#include <QGeoPositionInfo>
#include <QGeoPositionInfoSource>

namespace {

// Lives on the main thread; QtPositioning reports there.
class QMQtPositionSource : public QMPositionSource {
public:
    // Takes sole ownership of the source and wires its signals to the callbacks inherited from
    // QMPositionSource. Nothing is requested here: positions arrive once startUpdates() is called.
    explicit QMQtPositionSource(std::unique_ptr<QGeoPositionInfoSource> source)
        : m_source(std::move(source))
    {
        // The source is both sender and context object, so the connection ends with it and the
        // captured `this` is not called through a source that has been destroyed.
        QObject::connect(m_source.get(), &QGeoPositionInfoSource::positionUpdated, m_source.get(),
            [this](const QGeoPositionInfo& info) {
                // An invalid report leaves m_last as it was and notifies nobody.
                if (!info.isValid())
                    return;
                QMPositionUpdate update;
                update.fix = QMLocationFix::withCoordinate(info.coordinate().latitude(), info.coordinate().longitude());
                // A two-dimensional coordinate has no usable altitude (Qt gives NaN), so altitude
                // and its accuracy are set together or left at their defaults.
                if (info.coordinate().type() == QGeoCoordinate::Coordinate3D) {
                    update.fix.altitude = info.coordinate().altitude();
                    if (info.hasAttribute(QGeoPositionInfo::VerticalAccuracy))
                        update.fix.verticalAccuracy = info.attribute(QGeoPositionInfo::VerticalAccuracy);
                }
                // Qt attributes are optional; each is tested first so that a missing one keeps the
                // default of the update and is not taken for a measurement.
                if (info.hasAttribute(QGeoPositionInfo::GroundSpeed))
                    update.fix.speed = info.attribute(QGeoPositionInfo::GroundSpeed);
                if (info.hasAttribute(QGeoPositionInfo::Direction))
                    update.fix.course = info.attribute(QGeoPositionInfo::Direction);
                if (info.hasAttribute(QGeoPositionInfo::HorizontalAccuracy))
                    update.horizontalAccuracy = info.attribute(QGeoPositionInfo::HorizontalAccuracy);
                update.timestamp = info.timestamp().toUTC();
                // Stored before the callback runs: positionUpdated carries no argument, so a
                // listener fetches the new fix through lastPosition().
                m_last = update;
                if (positionUpdated)
                    positionUpdated();
            });
        QObject::connect(m_source.get(), &QGeoPositionInfoSource::errorOccurred, m_source.get(),
            [this](QGeoPositionInfoSource::Error error) {
                if (errorOccurred)
                    errorOccurred(codeFor(error), describe(error));
            });
    }

    void startUpdates() override { m_source->startUpdates(); }
    void stopUpdates() override { m_source->stopUpdates(); }
    // Empty until the first valid report; stopping the updates does not clear it.
    std::optional<QMPositionUpdate> lastPosition() const override { return m_last; }

private:
    // Sorts Qt's errors by what the receiver can do: a refusal is final, a time-out may still be
    // followed by a fix, and the rest, such as ClosedError, counts as a network failure.
    static QMPositionErrorCode codeFor(QGeoPositionInfoSource::Error error)
    {
        switch (error) {
        case QGeoPositionInfoSource::AccessError:
            return QMPositionErrorCode::denied;
        case QGeoPositionInfoSource::UpdateTimeoutError:
        case QGeoPositionInfoSource::NoError:
            // No fix yet: the search goes on until its own time-out.
            return QMPositionErrorCode::locationUnknown;
        default:
            return QMPositionErrorCode::network;
        }
    }
    static QString describe(QGeoPositionInfoSource::Error error)
    {
        switch (error) {
        case QGeoPositionInfoSource::AccessError:
            return QStringLiteral("access to the position service was denied");
        case QGeoPositionInfoSource::ClosedError:
            return QStringLiteral("the position service closed");
        case QGeoPositionInfoSource::UpdateTimeoutError:
            return QStringLiteral("no position yet");
        default:
            return QStringLiteral("the position service failed");
        }
    }

    std::unique_ptr<QGeoPositionInfoSource> m_source;
    std::optional<QMPositionUpdate> m_last;
};

} // namespace

// The caller owns the source; null when the platform offers none.
extern "C" __attribute__((visibility("default"))) QMPositionSource* qm_core_make_position_source()
{
    // Created without a QObject parent, so the unique_ptr is its one owner.
    std::unique_ptr<QGeoPositionInfoSource> source(QGeoPositionInfoSource::createDefaultSource(nullptr));
    if (!source)
        return nullptr;
    // Has to come before the move below, which leaves `source` empty.
    source->setPreferredPositioningMethods(QGeoPositionInfoSource::AllPositioningMethods);
    return new QMQtPositionSource(std::move(source));
}
