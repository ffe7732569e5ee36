#pragma once
// Fetches experiment assignments: GET
// "<base>/norvale/v2/experiments/0.1.0/assignments/<platform>" with the
// query items "_locale", "experiment_names" (joined by ",") and, when
// known, "anon_id". Nothing is sent while no experiment is registered or no
// host is set.

#include "qmcoreservices_export.h"
#include "core/services/Analytics/Experiments/Variation.h"
#include "core/model/HTTP/QMHTTPClient.h"

#include "platform/foundation/Executor.h"

#include <QLocale>
#include <QStringList>
#include <QUrl>

#include <functional>
#include <memory>
#include <optional>

inline const QString VarioraAssignmentsPath = QStringLiteral("/norvale/v2/experiments/0.1.0/assignments/");

struct VarioraConfiguration {
    QString platform;
    std::optional<QString> oAuthToken;
    std::optional<QString> userAgent;
    std::optional<QString> anonId;
};

class QMCORESERVICES_EXPORT VarioraService {
public:
    using Completion = std::function<void(std::optional<Assignments>)>;

    struct Dependencies {
        // Null: a QMNetworkHTTPClient.
        std::shared_ptr<QMHTTPClient> httpClient;
        // Empty: Secrets::analyticsServiceURL().
        QString baseURL;
        // Where the request runs and the completion is called; empty: a
        // global queue.
        platform::Executor executor;
        // Null: the system locale.
        std::function<QLocale()> locale;
    };

    explicit VarioraService(const VarioraConfiguration& configuration);
    VarioraService(const VarioraConfiguration& configuration, Dependencies dependencies);

    QString platform;
    std::optional<QString> oAuthToken;
    std::optional<QString> userAgent;
    std::optional<QString> anonId;
    QStringList experimentNames;

    // The request that would be sent; none without experiments or when no
    // URL can be made.
    std::optional<QMHTTPRequest> assignmentsRequest() const;
    // Calls `completion` exactly once, with the decoded reply or none.
    void fetchAssignments(Completion completion);

private:
    Dependencies m_dependencies;
};
