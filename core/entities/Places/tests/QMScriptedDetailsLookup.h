#pragma once
// A details lookup (QMLocation::setDetailsLookup) for the life of the
// object: it names every coordinate `name`, or, while `silent`, keeps the
// requests unanswered (holding their completions, as a slow service does).

#include "core/entities/Places/Records/QMLocation.h"
#include "core/entities/Places/Geocoding/QMLocationGeocoder.h"

#include <functional>
#include <mutex>
#include <vector>

namespace fakeplaces {

class ScriptedDetailsLookup {
public:
    explicit ScriptedDetailsLookup(QString name)
        : m_name(std::move(name))
    {
        QMLocation::setDetailsLookup(
            [this](const QMLocationCoordinate2D& where, std::function<void(QMDetachedObject)> done) {
                {
                    std::lock_guard guard(m_lock);
                    ++m_asked;
                    if (silent) {
                        m_held.push_back(std::move(done));
                        return;
                    }
                }
                QMPlacemark placemark;
                placemark.coordinate = where;
                placemark.name = m_name;
                done(QMLocationGeocoder::locationForPlacemark(
                    placemark, QMLocationFix::withCoordinate(where.latitude, where.longitude)));
            });
    }
    ~ScriptedDetailsLookup() { QMLocation::setDetailsLookup({}); }
    ScriptedDetailsLookup(const ScriptedDetailsLookup&) = delete;
    ScriptedDetailsLookup& operator=(const ScriptedDetailsLookup&) = delete;

    int askedCount()
    {
        std::lock_guard guard(m_lock);
        return m_asked;
    }

    // Set before the requests it should hold.
    bool silent = false;

private:
    const QString m_name;
    std::mutex m_lock;
    int m_asked = 0;
    std::vector<std::function<void(QMDetachedObject)>> m_held;
};

} // namespace fakeplaces
