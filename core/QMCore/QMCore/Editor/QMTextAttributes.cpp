/*
 * Supplies the attribute key as one shared string, created on first use.
 */
#include "QMCore/Editor/QMTextAttributes.h"

const QString& QMTextAttributes::atomicUnit()
{
    static const QString key = QStringLiteral("QMAtomicUnit");
    return key;
}
