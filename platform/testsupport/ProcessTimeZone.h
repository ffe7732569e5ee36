#pragma once
// Sets the process's time zone (TZ) for the life of the object and restores
// the previous setting afterwards, so a test can tell "the device's zone"
// apart from UTC on a machine that runs in UTC.

#include <QByteArray>

namespace testsupport {

class ScopedProcessTimeZone {
public:
    explicit ScopedProcessTimeZone(const char* zone);
    ~ScopedProcessTimeZone();
    ScopedProcessTimeZone(const ScopedProcessTimeZone&) = delete;
    ScopedProcessTimeZone& operator=(const ScopedProcessTimeZone&) = delete;

private:
    QByteArray m_saved;
    bool m_had;
};

} // namespace testsupport
