#include "QMCore/Model/QMModelSettings.h"

#include "QMCore/Preferences/QMPrefs.h"

bool QMModelSettings::modelsShouldCreateTombstones()
{
    return !QMPrefs::shared().userHasOptedOutOfSync();
}
