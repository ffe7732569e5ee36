// Bringing one catalogue version's suggested-template gallery up to date in the store on a private
// context.
#include "core/sync/NetServices/QMSuggestedTemplateService.h"

#include "core/entities/Body/QMTemplateFormatter.h"
#include "core/entities/Journals/QMJournal.h"
#include "core/foundation/Logging/QMLog.h"
#include "core/sync/NetServices/QMBaseNetServices.h"
#include "core/model/Store/QMSiblingSaveMerging.h"
#include "core/model/Store/QMStoreStack.h"
#include "core/entities/Templates/QMTemplate.h"
#include "core/sync/WebClient/QMWebClient.h"

#include "platform/dispatch/DispatchQueue.h"

#include <QHash>
#include <QSet>

namespace {

const QString kSuggestedTemplatesErrorText
    = QStringLiteral("Suggested Templates: error fetching suggested template categories from file: ");

// Writes `value` when the stored text is nil or differs.
template <class Object, class Getter, class Setter>
void suggestedUpdateText(Object& object, Getter getter, Setter setter, const QString& value)
{
    // Qt treats a null string as equal to an empty one, so without the isNull test a missing value
    // would never be replaced by an empty one.
    const QString stored = std::invoke(getter, object);
    if (stored.isNull() || stored != value)
        std::invoke(setter, object, value);
}

// Serves both a template found in the store and one just inserted. The document's identifier goes
// into the gallery ID and the uuid alike.
void suggestedUpdateTemplate(QMTemplate& stored, const QMSuggestedTemplatesTemplate& decoded)
{
    suggestedUpdateText(stored, &QMTemplate::symbolName, &QMTemplate::setSymbolName, decoded.symbolName);
    suggestedUpdateText(stored, &QMTemplate::hexColor, &QMTemplate::setHexColor, decoded.color);
    suggestedUpdateText(stored, &QMTemplate::galleryTemplateID, &QMTemplate::setGalleryTemplateID, decoded.identifier);
    suggestedUpdateText(stored, &QMTemplate::uuid, &QMTemplate::setUuid, decoded.identifier);
    suggestedUpdateText(stored, &QMTemplate::galleryTemplateName, &QMTemplate::setGalleryTemplateName, decoded.name);
    suggestedUpdateText(stored, &QMTemplate::imageURL, &QMTemplate::setImageURL, decoded.backgroundImageURL);
    suggestedUpdateText(stored, &QMTemplate::richTextJSON, &QMTemplate::setRichTextJSON, decoded.richText);
    // The flags are tested before being set, so a template already marked as suggested gains no
    // change here.
    if (!stored.isSuggestedValue())
        stored.setIsSuggestedValue(true);
    if (stored.isPlaceholderValue())
        stored.setIsPlaceholderValue(false);
    // The formatter works on the text stored above, so this has to follow the richText update.
    const QString formatted = QMTemplateFormatter::formattedRichTextJSON(stored.richTextJSON());
    if (formatted != stored.richTextJSON())
        stored.setRichTextJSON(formatted);
}

// Brings one category and its templates in line with the document. The caller has already found or
// inserted the category; missing templates are inserted here.
void suggestedUpdateCategory(
    QMTemplateCategory& stored, const QMSuggestedTemplatesCategory& decoded, platform::ManagedObjectContext& context)
{
    suggestedUpdateText(stored, &QMTemplateCategory::name, &QMTemplateCategory::setName, decoded.name);
    suggestedUpdateText(stored, &QMTemplateCategory::uuid, &QMTemplateCategory::setUuid, decoded.identifier);
    suggestedUpdateText(stored, &QMTemplateCategory::categoryDescription, &QMTemplateCategory::setCategoryDescription,
        decoded.description);
    QList<QMTemplate*> listed;
    for (const QMSuggestedTemplatesTemplate& decodedTemplate : decoded.templates) {
        // The lookup goes by identifier and not by category, so a template already in the store is
        // updated in place and can move from one category to another.
        QMTemplate* storedTemplate = QMTemplate::templateWith(decodedTemplate.identifier, context);
        if (!storedTemplate)
            storedTemplate = QMTemplate::insertInManagedObjectContext(&context);
        suggestedUpdateTemplate(*storedTemplate, decodedTemplate);
        // Identifiers a, b, a give the list a, b, provided the lookup finds the same object again;
        // the values of the last a win.
        if (!listed.contains(storedTemplate))
            listed.append(storedTemplate);
    }
    // The comparison includes the order, so a mere reordering is written too. A template missing
    // from the new list loses its link to this category and may be deleted as abandoned at the end
    // of storeV2Gallery.
    if (stored.templatesArray() != listed)
        stored.setTemplates(listed);
}

} // namespace

std::shared_ptr<QMSuggestedTemplateService> QMSuggestedTemplateService::make()
{
    std::shared_ptr<QMStoreStack> dataModel = QMStoreStack::shared();
    if (!dataModel)
        return nullptr;
    return make(dataModel->contextWithConcurrencyType(platform::ManagedObjectContextConcurrencyType::PrivateQueue),
        QMSuggestedTemplateAndPromptManager::defaultEnvironment());
}

std::optional<QMWebSession> QMSuggestedTemplateService::netServicesWebSession()
{
    // Asked at the time of each version 2 update, so the URL and token are those in force then,
    // not those from when the service was made.
    const std::shared_ptr<QMBaseNetServices> netServices = QMBaseNetServices::sharedNetServices();
    if (!netServices)
        return std::nullopt;
    return QMWebSession { netServices->serverURL(), netServices->authToken() };
}

std::shared_ptr<QMSuggestedTemplateService> QMSuggestedTemplateService::make(
    std::unique_ptr<platform::ManagedObjectContext> context,
    QMSuggestedTemplateAndPromptManager::Environment environment, WebSessionProvider webSession)
{
    // The constructor dereferences the context, so null has to be turned away here.
    if (!context)
        return nullptr;
    // The constructor is private, which rules out make_shared. The shared_ptr made here is also
    // what lets shared_from_this work in the updates.
    return std::shared_ptr<QMSuggestedTemplateService>(
        new QMSuggestedTemplateService(std::move(context), std::move(environment), std::move(webSession)));
}

QMSuggestedTemplateService::QMSuggestedTemplateService(std::unique_ptr<platform::ManagedObjectContext> context,
    QMSuggestedTemplateAndPromptManager::Environment environment, WebSessionProvider webSession)
    : m_context(std::move(context))
    , m_environment(std::move(environment))
    , m_webSession(std::move(webSession))
{
    // A gallery refresh follows no day changes.
    m_environment.dayChanges.reset();
    m_merging = qm_mergeSavesOfOtherContexts(*m_context);
}

QMSuggestedTemplateService::~QMSuggestedTemplateService()
{
    // The manager was built on a reference to the context, and the token stands for the merging
    // into it, so both are let go before the context is destroyed.
    m_manager.reset();
    m_merging.reset();
}

void QMSuggestedTemplateService::updateSuggestedTemplates(QMTemplateCategory::Version version, Completion completion)
{
    if (version == QMTemplateCategory::Version::v1) {
        updateV1SuggestedTemplates(std::move(completion));
        return;
    }
    // Any version other than v1 takes this path.
    updateV2SuggestedTemplates(std::move(completion));
}

void QMSuggestedTemplateService::updateV1SuggestedTemplates(Completion completion)
{
    // A default status means success, so it stands when there is nothing to delete and no save
    // takes place.
    QMStatus deleted;
    m_context->performAndWait([&] {
        // The deletion is done synchronously and saved before the manager starts work on the same
        // context.
        for (QMTemplateCategory* category : QMTemplateCategory::fetchCategoriesWithoutVersion(*m_context))
            m_context->deleteObject(category);
        if (m_context->hasChanges())
            deleted = m_context->save();
    });
    std::shared_ptr<QMSuggestedTemplateService> self = shared_from_this();
    if (!deleted.ok()) {
        // The error is sent through the main queue, so the completion does not run on the caller's
        // stack before this method returns. The manager is never started in this case.
        platform::DispatchQueue::main().async([self, completion = std::move(completion), error = deleted.error()] {
            if (completion)
                completion(error);
        });
        return;
    }
    // Held as a member so that it outlives this call while its update runs. A second update on the
    // same service would replace a manager that may still be working, which is why a service
    // serves one update.
    m_manager = std::make_unique<QMSuggestedTemplateAndPromptManager>(*m_context, m_environment);
    // The manager keeps the completion: the service is held only until it
    // runs, and let go afterwards, outside the manager's own call.
    auto keep = std::make_shared<std::shared_ptr<QMSuggestedTemplateService>>(std::move(self));
    m_manager->updateSuggestedTemplates([keep, completion = std::move(completion)] {
        // The service owns the manager, the manager holds this block, and the block holds the
        // service through keep. Moving the pointer out breaks that ring; otherwise the service
        // could keep itself alive for good.
        std::shared_ptr<QMSuggestedTemplateService> service = std::move(*keep);
        if (completion)
            completion(QMStatus());
        // The empty block carries a reference to the main queue, so the service, and the manager
        // with it, is not destroyed while the manager is still calling this block.
        platform::DispatchQueue::main().async([service] {});
    });
}

void QMSuggestedTemplateService::updateV2SuggestedTemplates(Completion completion)
{
    std::shared_ptr<QMSuggestedTemplateService> self = shared_from_this();
    // Every path below ends in exactly one call of finish. It moves the completion out, so a
    // second call would have nothing left to run. The captured self keeps the service alive until
    // the main queue has run the completion.
    auto finish = [self, completion = std::move(completion)]() mutable {
        platform::DispatchQueue::main().async([self, completion = std::move(completion)] {
            if (completion)
                completion(QMStatus());
        });
    };
    // The web client's call blocks until its answer is in.
    platform::DispatchQueue::global().async([self, finish = std::move(finish)]() mutable {
        // Runs on a global queue thread, so the provider must be callable from there. An empty
        // provider is treated like one that returns no session.
        const std::optional<QMWebSession> session = self->m_webSession ? self->m_webSession() : std::nullopt;
        if (!session) {
            QMLogError("%@", kSuggestedTemplatesErrorText + QStringLiteral("there are no network services."));
            finish();
            return;
        }
        const QMResult<QMSuggestedTemplatesWrapper> gallery
            = QMWebClient::clientForWebSession(*session)->getSuggestedTemplates();
        // Returning before the store is touched leaves the gallery as it was; the caller is still
        // told of success, and only the log shows the failure.
        if (!gallery.ok()) {
            QMLogError("%@", kSuggestedTemplatesErrorText + gallery.error().description());
            finish();
            return;
        }
        QMLogInfo("%@",
            QStringLiteral("Suggested Templates: successfully fetched ") + QString::number(gallery->categories.size())
                + QStringLiteral(" templates."));
        // The context belongs to its private queue, so storing moves there with its own copy of
        // the gallery. Finish comes after storeV2Gallery, so the completion runs only once the
        // save has been tried.
        self->m_context->perform([self, gallery = *gallery, finish = std::move(finish)]() mutable {
            self->storeV2Gallery(gallery);
            finish();
        });
    });
}

void QMSuggestedTemplateService::storeV2Gallery(const SuggestedTemplatesWrapper& gallery)
{
    platform::ManagedObjectContext& context = *m_context;
    for (QMTemplateCategory* category : QMTemplateCategory::fetchCategoriesWithoutVersion(context))
        context.deleteObject(category);
    // The unversioned categories are removed in a save of their own. If it fails, nothing of the
    // new gallery is applied; if it succeeds, it stands even when the final save fails.
    if (context.hasChanges()) {
        const QMStatus saved = context.save();
        if (!saved.ok()) {
            QMLogError("%@", kSuggestedTemplatesErrorText + saved.error().description());
            return;
        }
    }

    // Repeated identifiers keep their first position: a, b, a, c gives a order 0, b order 1 and c
    // order 3. The second a still updates the category's contents.
    QHash<QString, int> firstPosition;
    QSet<QString> identifiers;
    for (int position = 0; position < gallery.categories.size(); ++position) {
        const Category& decoded = gallery.categories[position];
        if (!firstPosition.contains(decoded.identifier))
            firstPosition.insert(decoded.identifier, position);
        identifiers.insert(decoded.identifier);
        QMTemplateCategory* stored = QMTemplateCategory::fetchCategory(decoded.identifier, context);
        if (!stored)
            stored = QMTemplateCategory::insertWithVersion(QMTemplateCategory::Version::v2, context);
        // This also writes the uuid of a newly inserted category, which the sweep below compares
        // with the document's identifiers; without it the new category would be deleted again.
        suggestedUpdateCategory(*stored, decoded, context);
        const int order = firstPosition.value(decoded.identifier);
        if (stored->orderValue() != order)
            stored->setOrderValue(order);
    }
    // Runs after all categories are stored, when the identifier set is complete. A document with
    // no categories therefore removes every version 2 category.
    for (QMTemplateCategory* category : QMTemplateCategory::fetchCategories(QMTemplateCategory::Version::v2, context)) {
        if (!identifiers.contains(category->uuid()))
            context.deleteObject(category);
    }
    // The deleted categories let go of their templates once the change is
    // processed; only then are the abandoned ones known.
    context.processPendingChanges();
    for (QMTemplate* abandoned : QMTemplate::abandonedSuggestedTemplates(context))
        context.deleteObject(abandoned);
    // Covers deletions, insertions and edits together, so an update that left no change ends
    // without a save.
    if (!context.hasChanges())
        return;
    const QMStatus saved = context.save();
    // A failure is only logged: the method returns nothing, and the completion that follows
    // reports success.
    if (!saved.ok())
        QMLogError("%@", kSuggestedTemplatesErrorText + saved.error().description());
}
