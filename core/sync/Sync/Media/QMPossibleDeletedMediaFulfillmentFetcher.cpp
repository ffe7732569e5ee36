// Fetching the server's possible fulfilment matches and storing each media identifier once as a
// local row.
#include "core/sync/Sync/Media/QMPossibleDeletedMediaFulfillmentFetcher.h"

#include "core/entities/Attachments/Records/QMPossibleDeletedMediaFulfillmentMatch.h"
#include "core/sync/WebClient/QMWebClient.h"
#include "core/sync/WebRecords/Moments/QMWebPossibleDeletedMediaFulfillmentMatch.h"

#include "platform/objectstore/context/ManagedObjectContext.h"

#include <QSet>

QMPossibleDeletedMediaFulfillmentFetcher::QMPossibleDeletedMediaFulfillmentFetcher(
    platform::ManagedObjectContext& context, std::shared_ptr<QMWebClient> client)
    : m_context(context)
    , m_client(std::move(client))
{
}

// Gathers the distinct identifiers first and touches the context only after a readable reply.
// Matches naming a, b and b, c give three rows and the result 3; an empty reply gives 0.
QMResult<int> QMPossibleDeletedMediaFulfillmentFetcher::fetchPossibleFulfillmentMatches()
{
    const QMURLRequest request
        = m_client->buildRequest(HTTPMethod::Get, QStringLiteral("/api/media/possible-fulfillment-matches"));
    QMResult<QList<QMWebPossibleDeletedMediaFulfillmentMatch>> matches
        = m_client->execute<QList<QMWebPossibleDeletedMediaFulfillmentMatch>>(
            request, QMJSONDecoder::basaltRecordDecoder());
    if (!matches)
        return matches.error();

    // The matches' own identifiers name nothing here: only the media they
    // may supply count, each once.
    QSet<QString> mediaIDs;
    for (const QMWebPossibleDeletedMediaFulfillmentMatch& match : *matches) {
        for (const QString& mediaID : match.possibleDeletedMediaIDs)
            mediaIDs.insert(mediaID);
    }
    QMStatus saved;
    // The caller waits here, which is what lets the block use the locals by reference and lets
    // saved be read afterwards.
    m_context.performAndWait([&] {
        for (const QString& mediaID : std::as_const(mediaIDs)) {
            QMPossibleDeletedMediaFulfillmentMatch* row
                = QMPossibleDeletedMediaFulfillmentMatch::insertInManagedObjectContext(&m_context);
            row->setIdentifier(mediaID);
        }
        // One save covers all rows of the reply, so a failure is reported for the run as a whole
        // and not for single identifiers.
        saved = m_context.save();
    });
    if (!saved)
        return saved.error();
    return int(mediaIDs.size());
}
