// The thread-safe accessors of a diagnostics report's mail fields and archive location.
#include "core/services/Diagnostics/QMDiagnosticReport.h"

// Defines the report's accessors through one macro, each pair sharing the report's single mutex.
// Getters return a copy, so a later setter cannot change what a caller already holds. The lock
// covers one call only: subject and body read one after the other may stem from different moments
// if another thread writes in between.
#define QM_REPORT_PROPERTY(getter, setter, member, Type)                                                               \
    Type QMDiagnosticReport::getter() const                                                                            \
    {                                                                                                                  \
        std::lock_guard lock(m_mutex);                                                                                 \
        return member;                                                                                                 \
    }                                                                                                                  \
    void QMDiagnosticReport::setter(const Type& value)                                                                 \
    {                                                                                                                  \
        std::lock_guard lock(m_mutex);                                                                                 \
        member = value;                                                                                                \
    }

// Type serves as the getter's result and, by const reference, as the setter's parameter. This line
// yields emailRecipient() and setEmailRecipient(const QString&).
QM_REPORT_PROPERTY(emailRecipient, setEmailRecipient, m_emailRecipient, QString)
QM_REPORT_PROPERTY(emailSubject, setEmailSubject, m_emailSubject, QString)
QM_REPORT_PROPERTY(body, setBody, m_body, QString)
QM_REPORT_PROPERTY(diagnosticsZipURL, setDiagnosticsZipURL, m_diagnosticsZipURL, QUrl)
