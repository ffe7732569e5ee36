// The base preference pane and the preferences controller it belongs to.
#include "QMXKit/PreferencesWindow/QMXPrefsAbstractVC.h"

#include "QMXKit/PreferencesWindow/QMXPrefsWC.h"

QMXPrefsAbstractVC::QMXPrefsAbstractVC(QObject* parent)
    : platform::ViewController(parent)
{
}

QMXPrefsAbstractVC::~QMXPrefsAbstractVC() = default;

QMXPrefsWC* QMXPrefsAbstractVC::prefsController() const
{
    return m_prefsController.data();
}

void QMXPrefsAbstractVC::setPrefsController(QMXPrefsWC* controller)
{
    m_prefsController = controller;
}
