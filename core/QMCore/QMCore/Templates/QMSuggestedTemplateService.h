#pragma once
// Brings the suggested-template gallery of one catalogue version up to date
// in the store. Version 1 comes from the content service through the
// template and prompt manager, after the categories stored without any
// version are deleted; a failed save of that deletion is the only error.
//
// Stand-in until the version-2 gallery of the sync server is built: asking
// for version 2 answers an error of QMErrorDomain and changes nothing.
//
// A service is made for one update; it keeps itself alive until its
// completion has run. Completions run on the main queue.

#include "QMCore/Templates/QMSuggestedTemplateAndPromptManager.h"
#include "QMCore/Templates/QMTemplateCategory.h"

#include "platform/foundation/QMError.h"
#include "platform/objectstore/context/ManagedObjectContext.h"

#include <functional>
#include <memory>

class QMSuggestedTemplateService : public std::enable_shared_from_this<QMSuggestedTemplateService> {
public:
    using Completion = std::function<void(QMStatus)>;

    // A private-queue context of the shared data model that merges the
    // saves of the other contexts; null without a shared data model.
    static std::shared_ptr<QMSuggestedTemplateService> make();
    // Over a context of the caller's and a manager environment of its own
    // (tests: a content service on 127.0.0.1).
    static std::shared_ptr<QMSuggestedTemplateService> make(std::unique_ptr<platform::ManagedObjectContext> context,
                                                            QMSuggestedTemplateAndPromptManager::Environment environment);
    ~QMSuggestedTemplateService();

    platform::ManagedObjectContext& context() const { return *m_context; }

    void updateSuggestedTemplates(QMTemplateCategory::Version version, Completion completion);

private:
    QMSuggestedTemplateService(std::unique_ptr<platform::ManagedObjectContext> context,
                               QMSuggestedTemplateAndPromptManager::Environment environment);
    void updateV1SuggestedTemplates(Completion completion);

    std::unique_ptr<platform::ManagedObjectContext> m_context;
    platform::ObserverToken m_merging;
    QMSuggestedTemplateAndPromptManager::Environment m_environment;
    std::unique_ptr<QMSuggestedTemplateAndPromptManager> m_manager;
};
