#pragma once
// Brings the suggested-template gallery of one catalogue version up to date
// in the store, on a private context of its own that merges the saves of
// the store's other contexts.
//   - Version 1 comes from the content service through the template and
//     prompt manager, after the categories stored without any version are
//     deleted; a failed save of that deletion is the only error.
//   - Version 2 is the sync server's document GET "/api/v1/templates": its
//     categories become the categories of version "2" (in document order),
//     each listing its templates; suggested templates that no category
//     lists any more are deleted. User templates, copies of gallery
//     templates among them, are never touched. Failures are logged and the
//     completion always succeeds; a rejected document changes nothing.
// Only values that differ are written, so an unchanged gallery saves
// nothing.
//
// A service is made for one update; it keeps itself alive until its
// completion has run. Completions run on the main queue.

#include "qmcoresync_export.h"
#include "core/entities/Templates/QMSuggestedTemplateAndPromptManager.h"
#include "core/entities/Templates/QMTemplateCategory.h"

#include "core/sync/WebClient/QMWebSession.h"
#include "core/sync/WebRecords/Account/QMWebSuggestedTemplates.h"

#include "platform/foundation/QMError.h"
#include "platform/objectstore/context/ManagedObjectContext.h"

#include <functional>
#include <memory>

class QMCORESYNC_EXPORT QMSuggestedTemplateService : public std::enable_shared_from_this<QMSuggestedTemplateService> {
public:
    using Completion = std::function<void(QMStatus)>;
    // The session the version 2 document is asked through: the net
    // services' server and signed-in token (none: no net services).
    using WebSessionProvider = std::function<std::optional<QMWebSession>()>;
    using SuggestedTemplatesWrapper = QMSuggestedTemplatesWrapper;
    using Category = QMSuggestedTemplatesCategory;
    using Template = QMSuggestedTemplatesTemplate;

    // A private-queue context of the shared data model that merges the
    // saves of the other contexts; null without a shared data model.
    static std::shared_ptr<QMSuggestedTemplateService> make();
    // Over a context of the caller's and a manager environment of its own
    // (tests: a content service on 127.0.0.1).
    static std::shared_ptr<QMSuggestedTemplateService> make(std::unique_ptr<platform::ManagedObjectContext> context,
        QMSuggestedTemplateAndPromptManager::Environment environment,
        WebSessionProvider webSession = netServicesWebSession);
    // The shared net services' server URL and token.
    static std::optional<QMWebSession> netServicesWebSession();
    ~QMSuggestedTemplateService();

    platform::ManagedObjectContext& context() const { return *m_context; }

    void updateSuggestedTemplates(QMTemplateCategory::Version version, Completion completion);

private:
    QMSuggestedTemplateService(std::unique_ptr<platform::ManagedObjectContext> context,
        QMSuggestedTemplateAndPromptManager::Environment environment, WebSessionProvider webSession);
    void updateV1SuggestedTemplates(Completion completion);
    void updateV2SuggestedTemplates(Completion completion);
    // On the context's queue.
    void storeV2Gallery(const SuggestedTemplatesWrapper& gallery);

    std::unique_ptr<platform::ManagedObjectContext> m_context;
    platform::ObserverToken m_merging;
    QMSuggestedTemplateAndPromptManager::Environment m_environment;
    WebSessionProvider m_webSession;
    std::unique_ptr<QMSuggestedTemplateAndPromptManager> m_manager;
};
