#pragma once
// The error-reporting client the programs install: a reported error goes to
// the process's log as one error line with its level, domain, code and
// description, so a handled failure is never dropped unseen.

#include "qmcoreservices_export.h"
#include "core/foundation/Logging/QMErrorReporter.h"

class QMCORESERVICES_EXPORT QMLogErrorReporter final : public QMErrorReporterClient {
public:
    void recordError(const QMError& error, const QVariantMap& additionalUserInfo) override;

    // The line it logs: "Reported error (<level>): <domain> <code>: <message>".
    static QString lineFor(const QMError& error, const QVariantMap& additionalUserInfo);
};
