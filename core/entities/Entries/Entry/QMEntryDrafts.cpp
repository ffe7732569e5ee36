// Drafts and entries written for a daily prompt.

#include "core/entities/Entries/Entry/QMEntryDrafts.h"
#include "core/entities/Entries/Entry/QMEntry.h"
#include "core/model/ManagedObjects/QMObjectsAs.h"
#include "core/model/Store/QMContextHelpers.h"

#include "core/entities/Body/QMEditorTextToNodes.h"
#include "core/entities/Body/QMRichTextJSONDocument.h"
#include "core/entities/Editor/Storage/QMRichTextStorage.h"
#include "core/entities/Editor/Styles/QMTextAttributes.h"
#include "core/entities/Editor/Styles/QMTextLineStyle.h"
#include "core/entities/Journals/QMJournal.h"
#include "core/foundation/Logging/QMLog.h"
#include "core/foundation/Preferences/QMPrefs.h"
#include "core/model/Store/QMContextSaving.h"
#include "core/model/Store/QMStoreStack.h"
#include "core/entities/Tags/QMTag.h"
#include "core/entities/Templates/QMPrompt.h"
#include "core/entities/Templates/QMSuggestedTemplateAndPromptManager.h"

#include "platform/objectstore/predicate/Expression.h"
#include "platform/text/AttributedString.h"
#include "platform/text/TextAttributeObject.h"

#include <memory>

using platform::Expression;
using platform::FetchRequest;
using platform::ManagedObject;
using platform::ManagedObjectContext;
using platform::Predicate;

namespace {

// The tag every entry made from a prompt carries.
const QString dailyPromptTagName = QStringLiteral("Daily Prompt");
// The heading level of a prompt's line in the body.
constexpr qint64 promptHeaderLevel = 6;

QString flagText(bool value)
{
    return value ? QStringLiteral("true") : QStringLiteral("false");
}

// The test is for null, not for empty: in Qt a null string is also empty, but an empty one need
// not be null. Null becomes no value, while a set but empty text stays a value, so
// updateIsDraftValue sees the two as different.
std::optional<QString> presentText(const QString& text)
{
    if (text.isNull())
        return std::nullopt;
    return text;
}

// The prompt's content (none counts as empty) and a line feed, all of it a
// heading line of the prompt level, as a rich-text JSON string.
QString promptBodyJSON(const QString& content)
{
    // Builds one attributed string whose attributes cover its whole length, the line feed
    // included. The content "How are you?" gives 13 characters, all in the one heading style; null
    // content gives just the line feed, so the body still has its heading line. Line breaks inside
    // the content take the same style.
    auto lineStyle = QMMutableTextLineStyle::create();
    lineStyle->setHeaderLevel(promptHeaderLevel);
    platform::TextAttributes attributes;
    attributes.insert(QMTextAttributes::lineStyle(), platform::attributeValue(lineStyle));
    const platform::AttributedString text(content + QLatin1Char('\n'), attributes);
    const QMRichTextStorage storage(text);
    return QMEditorTextToNodes::document(storage).jsonString();
}

} // namespace

void QMEntryDrafts::updateIsDraftValue(QMEntry& entry, bool newValue)
{
    // Read before the flag is written below. isDraft is taken off the list because an unsaved
    // change of the flag itself must not count as a change of content; whatever key remains does
    // count.
    QStringList otherChanges = entry.changedKeys();
    otherChanges.removeAll(QMEntryAttributes::isDraft());

    const std::optional<QString> currentChangeID = presentText(entry.changeID());
    bool needsNewChangeID = false;
    // Only the step from draft to published can ask for a new identifier, so the old flag has to
    // be tested before it is overwritten. The has_value test is needed because an entry without a
    // changeID that was never seen would otherwise compare equal, no value against no value.
    // Example: seen "A", changeID "A" and no other changes gives false; seen "A" with changeID "B"
    // gives true.
    if (!newValue && entry.isDraftValue()) {
        needsNewChangeID = !entry.previouslySeenChangeIdentifier.has_value()
            || entry.previouslySeenChangeIdentifier != currentChangeID || !otherChanges.isEmpty();
    }

    QMLogInfo(
        "Updating Draft Status to [%@] - New ChangeID required [%@]", flagText(newValue), flagText(needsNewChangeID));

    entry.setIsDraftValue(newValue);
    entry.previouslySeenChangeIdentifier = currentChangeID;

    if (!needsNewChangeID)
        return;
    entry.updateChangeID();
    if (ManagedObjectContext* context = entry.managedObjectContext())
        saveIfPossible(*context);
}

void QMEntryDrafts::setAllDraftEntriesAsPublished()
{
    const std::shared_ptr<QMStoreStack> stack = QMStoreStack::shared();
    if (!stack)
        return;
    std::shared_ptr<QMManagedObjectContext> context
        = stack->contextWithConcurrencyType(platform::ManagedObjectContextConcurrencyType::PrivateQueue);
    if (!context)
        return;

    FetchRequest request = QMEntry::fetchRequest();
    request.predicate = Expression::keyPath(QMEntryAttributes::isDraft()).equalTo(Expression::constant(true));

    // The block holds the data model (whose coordinator the context uses)
    // and the context until the work is done.
    ManagedObjectContext& queueContext = *context;
    queueContext.perform([stack, context, request] {
        const QMResult<platform::FetchRequestResult> fetched = context->executeFetchRequest(request);
        // A failed fetch ends the work here, before an entry is touched or the context is saved.
        if (!fetched) {
            QMLogError("Error fetching entries where isDraft is true. Error: %@", fetched.error().description());
            return;
        }
        // Calls the setter directly and not updateIsDraftValue, which would compare identifiers
        // and could save once per entry; the single save after the loop covers the whole batch.
        for (QMEntry* entry : objectsAs<QMEntry>(fetched->objects))
            entry->setIsDraftValue(false);
        saveIfPossible(*context);
    });
}

QMEntry* QMEntryDrafts::entryFromPrompt(QMPrompt* prompt, QMJournal* journal, ManagedObjectContext& context)
{
    if (!prompt)
        prompt = QMSuggestedTemplateAndPromptManager::manager().dailyPrompt();
    if (!prompt)
        return nullptr;

    // Inserted only once a prompt is certain, because the early return above must not leave an
    // empty entry behind in the context.
    QMEntry* entry = QMEntry::insertInManagedObjectContext(&context);

    if (!journal)
        journal = QMJournal::preferredPromptJournal(context);
    if (!journal)
        journal = QMJournal::defaultJournalInContext(context);
    entry->setJournal(journal);

    QList<QMTag*> tags;
    // Skips null tags and repeats and keeps the order of arrival. Repeats are found by pointer, so
    // a preferred tag that is the same object as the daily prompt tag ends up in the list once, at
    // its earlier place.
    const auto addTag = [&tags](QMTag* tag) {
        if (tag && !tags.contains(tag))
            tags.append(tag);
    };
    for (const QVariant& name : QMPrefs::shared().preferredPromptTags())
        addTag(QMTag::tagWithName(name.toString(), context));

    if (QMPrefs::shared().addLocationAutomatically())
        entry->fetchCurrentLocationAndWeather(QDateTime(), {});

    addTag(QMTag::tagWithName(dailyPromptTagName, context));
    entry->setTags(tags);

    entry->setRichTextJSON(promptBodyJSON(prompt->content()));

    entry->setPromptID(prompt->id());
    return entry;
}

void QMEntry::updateIsDraftValue(bool newValue)
{
    QMEntryDrafts::updateIsDraftValue(*this, newValue);
}

void QMEntry::setAllDraftEntriesAsPublished()
{
    QMEntryDrafts::setAllDraftEntriesAsPublished();
}

QMEntry* QMEntry::entryFromPrompt(QMPrompt* prompt, QMJournal* journal, ManagedObjectContext& context)
{
    return QMEntryDrafts::entryFromPrompt(prompt, journal, context);
}
