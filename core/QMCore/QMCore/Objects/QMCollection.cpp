/*
 * Logs a fixed message for a collection holding something other than a managed object.
 */
#include "QMCore/Objects/QMCollection.h"

#include "QMCore/Objects/QMProgrammingError.h"

namespace qm_collection_detail {

void reportNonManagedObject()
{
    QMReportProgrammingError(QStringLiteral("Collection had a non-NSManagedObject in it (%1).").arg(QStringLiteral("(null)")));
}

} // namespace qm_collection_detail
