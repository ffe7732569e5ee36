// Writing "syncStatus.json" from the collected sync status, and installing its generator factory.
#include "core/services/Diagnostics/QMDiagnosticSyncStatusFileGenerator.h"

#include "core/services/Diagnostics/QMDiagnosticFileWriting.h"
#include "core/services/Diagnostics/QMDiagnosticServices.h"

#include "platform/dispatch/DispatchSemaphore.h"

QMDiagnosticSyncStatusFileGenerator::QMDiagnosticSyncStatusFileGenerator(QMDetailedSyncStatus::Environment environment)
    : m_environment(std::move(environment))
{
}

QMStatus QMDiagnosticSyncStatusFileGenerator::generateFileAtURL(const QUrl& url)
{
    std::optional<QMDetailedSyncStatus> status;
    const platform::DispatchSemaphore semaphore(0);
    QMDetailedSyncStatus::collect(status, semaphore, m_environment);
    semaphore.wait();
    const nlohmann::ordered_json json
        = status ? status->toJSON(QMDetailedSyncStatus::JSONForm::diagnosticsFile) : nlohmann::ordered_json(nullptr);
    const std::string text = json.dump(2, ' ', false, nlohmann::ordered_json::error_handler_t::replace);
    return QMDiagnosticWriteData(QByteArray::fromStdString(text), url);
}

void QMDiagnosticSyncStatusFileGenerator::install()
{
    QMDiagnosticServices::setSyncStatusGeneratorFactory(
        [] { return std::make_shared<QMDiagnosticSyncStatusFileGenerator>(); });
}
