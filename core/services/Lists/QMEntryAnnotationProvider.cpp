// An entry list's map pins from plain dictionary rows: identifier, coordinate and journal colour,
// updated at most once a second.
#include "core/services/Lists/QMEntryAnnotationProvider.h"

#include "core/foundation/Appearance/QMColor.h"
#include "core/services/Criteria/QMFilteredEntriesCriteria.h"
#include "core/entities/Entries/Entry/QMEntry.h"
#include "core/entities/Entries/Queries/QMEntryQueries.h"
#include "core/services/Lists/QMFilteredEntriesResultsController.h"
#include "core/foundation/Scheduling/QMBlockThrottle.h"

#include "_QMEntry.h"
#include "_QMJournal.h"
#include "_QMLocation.h"

#include "platform/dispatch/DispatchQueue.h"
#include "platform/objectstore/context/ManagedObjectContext.h"
#include "platform/objectstore/predicate/Expression.h"

namespace {

// Turns the entries matched by a filter controller's criteria into map pins and hands them to a
// handler. Requests go through a throttle, which calls back on the main queue; from there a
// dictionary fetch is queued on the context, and its rows become annotations on that same queue.
// The key path strings name the fetched properties and also look up the values in each row, so
// both uses must stay equal. The provider owns the throttle, while the queued blocks refer to the
// provider weakly.
constexpr double kAnnotationUpdateInterval = 1.0;
const QString kAnnotationObjectIDKey = QStringLiteral("objectID");

QString annotationKeyPath(const QString& relationship, const QString& attribute)
{
    return QStringLiteral("%1.%2").arg(relationship, attribute);
}

} // namespace

QString QMEntryAnnotationProvider::latitudePropertyString()
{
    return annotationKeyPath(QMEntryRelationships::location(), QMLocationAttributes::latitude());
}

QString QMEntryAnnotationProvider::longitudePropertyString()
{
    return annotationKeyPath(QMEntryRelationships::location(), QMLocationAttributes::longitude());
}

QString QMEntryAnnotationProvider::journalColorString()
{
    return annotationKeyPath(QMEntryRelationships::journal(), QMJournalAttributes::colorHex());
}

// Builds the provider in two steps, because the throttle's block needs a weak pointer to an object
// that a shared pointer already owns. Until the throttle is set, startUpdateAnnotations() must not
// be called, as it uses the throttle without a check.
std::shared_ptr<QMEntryAnnotationProvider> QMEntryAnnotationProvider::create(
    std::shared_ptr<QMFilteredEntriesResultsController> filter, Handler handler)
{
    auto provider = std::make_shared<QMEntryAnnotationProvider>(Passkey(), std::move(filter), std::move(handler));
    const std::weak_ptr<QMEntryAnnotationProvider> weak = provider;
    // On the main thread, where the results controller and its context
    // live: from a queue of its own an update could still read them after
    // the window and its store were gone. The fetch itself runs on the
    // context's queue.
    provider->m_throttle = QMBlockThrottle::create(platform::DispatchQueue::main(), kAnnotationUpdateInterval, [weak] {
        // A strong capture would form a cycle, provider to throttle to block and back, and neither
        // would ever be freed. Locking here keeps the provider alive while update() runs.
        if (std::shared_ptr<QMEntryAnnotationProvider> self = weak.lock())
            self->update();
    });
    return provider;
}

QMEntryAnnotationProvider::QMEntryAnnotationProvider(
    Passkey, std::shared_ptr<QMFilteredEntriesResultsController> filter, Handler handler)
    : m_filter(std::move(filter))
    , m_handler(std::move(handler))
{
}

QMEntryAnnotationProvider::~QMEntryAnnotationProvider()
{
    if (m_throttle)
        m_throttle->cancelScheduledWork();
}

void QMEntryAnnotationProvider::startUpdateAnnotations()
{
    m_throttle->scheduleWork();
}

// Needs no provider, so the fetch block can call it even when the provider has gone. Pins keep the
// order of the rows.
QList<QMEntryAnnotation> QMEntryAnnotationProvider::annotationsFromRows(const QList<QVariantMap>& rows)
{
    QList<QMEntryAnnotation> annotations;
    for (const QVariantMap& row : rows) {
        const QVariant id = row.value(kAnnotationObjectIDKey);
        const QVariant latitude = row.value(latitudePropertyString());
        const QVariant longitude = row.value(longitudePropertyString());
        if (!id.canConvert<platform::ManagedObjectID>() || !latitude.isValid() || !longitude.isValid())
            continue;
        QMEntryAnnotation annotation;
        annotation.entryID = id.value<platform::ManagedObjectID>();
        annotation.latitude = latitude.toDouble();
        annotation.longitude = longitude.toDouble();
        // A row without a colour gives 0 here, so the entry still gets a pin.
        annotation.color = RGBHex(uint32_t(row.value(journalColorString()).toLongLong()));
        annotations.append(annotation);
    }
    return annotations;
}

void QMEntryAnnotationProvider::update()
{
    // With no filter, context or criteria the handler is not called at all, unlike a failed fetch,
    // which delivers an empty list.
    platform::ManagedObjectContext* context = m_filter ? m_filter->context() : nullptr;
    if (!context || !m_filter->criteria())
        return;
    platform::FetchRequest request
        = QMEntryQueries::fetchRequestWithPredicate(m_filter->criteria()->predicate(), false);
    request.resultType = platform::FetchRequestResultType::Dictionaries;
    // Dictionary rows hold just what is asked for, so the entry's identifier has to be requested
    // as an expression of its own.
    request.expressions
        = { platform::ExpressionDescription { kAnnotationObjectIDKey, platform::Expression::evaluatedObject() } };
    request.propertiesToFetch = { latitudePropertyString(), longitudePropertyString(), journalColorString() };
    const std::weak_ptr<QMEntryAnnotationProvider> weak = weak_from_this();
    context->perform([weak, context, request] {
        const QMResult<platform::FetchRequestResult> fetched = context->executeFetchRequest(request);
        const QList<QMEntryAnnotation> annotations
            = fetched.ok() ? annotationsFromRows(fetched->dictionaries) : QList<QMEntryAnnotation>();
        // Locked only after the fetch, so a waiting or running fetch does not prolong the
        // provider's life; from here it lives until the handler returns.
        const std::shared_ptr<QMEntryAnnotationProvider> self = weak.lock();
        if (self && self->m_handler)
            self->m_handler(annotations);
    });
}
