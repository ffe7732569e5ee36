// Uniform conversions, mappings and set operations over QSet, QMOrderedSet and QList, keeping
// enumeration order.
#include "core/foundation/Collections/QMCollection.h"

#include "core/foundation/Logging/QMProgrammingError.h"

namespace qm_collection_detail {

void reportNonManagedObject()
{
    QMReportProgrammingError(
        QStringLiteral("Collection had a non-NSManagedObject in it (%1).").arg(QStringLiteral("(null)")));
}

} // namespace qm_collection_detail
