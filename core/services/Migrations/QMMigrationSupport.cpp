// The periodic saver the migration blocks share: counting changed objects and the final save.
#include "core/services/Migrations/QMMigrationSupport.h"

#include "core/model/Store/QMContextSaving.h"

void QMMigrationPeriodicSaver::objectChanged()
{
    if (++m_changed % interval == 0)
        saveIfPossible(m_context);
}

void QMMigrationPeriodicSaver::finish()
{
    saveIfPossible(m_context);
}
