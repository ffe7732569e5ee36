#pragma once
// How code below the analytics service reports a usage event. The event
// tracking manager installs its gate as the library loads (the user's
// consent, the recording service, the publisher the tests and the
// diagnostics listen on); until a gate is installed an event goes nowhere.

#include "qmcoremodel_export.h"
#include "core/model/UsageEvents/QMPathlogEvent.h"

#include <QMap>
#include <QString>

#include <functional>

class QMCOREMODEL_EXPORT QMUsageEvents {
public:
    using Tracker = std::function<void(const QMPathlogEvent& event, bool forceTracking)>;

    // Installs `tracker` for every later report (empty: none); answers the
    // one it replaces, so a test that listens can put the gate back.
    static Tracker installTracker(Tracker tracker);
    // An event of `name` with `properties` (none when empty).
    static void trackEvent(const QString& name, const QMap<QString, QString>& properties, bool forceTracking = false);

    // The "source" of the sign-in and account events, which only the layers
    // above know (the sign-in's origin, else the current event origin): the
    // analytics service installs its answer as the library loads; "none"
    // until then.
    using OriginProvider = std::function<QString()>;
    static void installAccountEventOrigin(OriginProvider provider);
    static QString accountEventOrigin();
};
