// Setting the process's TZ for an object's life and restoring it after.
#include "platform/testsupport/ProcessTimeZone.h"

#include <QtGlobal>

#include <ctime>

namespace testsupport {

ScopedProcessTimeZone::ScopedProcessTimeZone(const char* zone)
    : m_saved(qgetenv("TZ"))
    , m_had(qEnvironmentVariableIsSet("TZ"))
{
    qputenv("TZ", zone);
    tzset();
}

ScopedProcessTimeZone::~ScopedProcessTimeZone()
{
    if (m_had)
        qputenv("TZ", m_saved);
    else
        qunsetenv("TZ");
    tzset();
}

} // namespace testsupport
