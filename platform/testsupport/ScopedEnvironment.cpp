// Setting or unsetting an environment variable for an object's life and restoring it after.
#include "platform/testsupport/ScopedEnvironment.h"

#include <cstdlib>

namespace testsupport {

ScopedEnvironment::ScopedEnvironment(const char* name, std::optional<QByteArray> value)
    : m_name(name)
{
    if (const char* previous = std::getenv(name))
        m_previous = QByteArray(previous);
    if (value)
        ::setenv(name, value->constData(), 1);
    else
        ::unsetenv(name);
}

ScopedEnvironment::~ScopedEnvironment()
{
    if (m_previous)
        ::setenv(m_name.constData(), m_previous->constData(), 1);
    else
        ::unsetenv(m_name.constData());
}

} // namespace testsupport
