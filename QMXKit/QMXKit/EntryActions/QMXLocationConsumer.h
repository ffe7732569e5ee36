#pragma once
// The receiver of a location the user chose in a location picker: a stored
// place, a detached one (made from a search result or a point on the map;
// the caller keeps it alive only for the call) or none, to remove it.
//
// Main thread only.

#include "qmxkit_export.h"

class QMLocation;

class QMXKIT_EXPORT QMXLocationConsumer {
public:
    virtual ~QMXLocationConsumer() = default;
    virtual void useLocation(QMLocation* location) = 0;
};
