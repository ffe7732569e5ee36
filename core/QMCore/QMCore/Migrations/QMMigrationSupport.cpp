// The periodic saver the migration blocks share: counting changed objects and the final save.
#include "QMCore/Migrations/QMMigrationSupport.h"

#include "QMCore/Store/QMContextSaving.h"

void QMMigrationPeriodicSaver::objectChanged()
{
    if (++m_changed % interval == 0)
        saveIfPossible(m_context);
}

void QMMigrationPeriodicSaver::finish()
{
    saveIfPossible(m_context);
}
