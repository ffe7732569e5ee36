// Writing by text message, server-side reminders and the journal's mail-in
// address.
#include "core/sync/WebClient/QMWebClient.h"

#include "core/entities/Journals/QMJournal.h"
#include "core/foundation/Logging/QMLog.h"
#include "core/model/SyncRecords/QMSyncError.h"

#include <QStringDecoder>

using qm_web_client_detail::missingPathArgument;

namespace {

// Manages text-message numbers, reminders and a journal's mail-in address through asynchronous
// requests. Decoded replies use one plain QMJSONDecoder, not the record decoders, and bodies made
// from records use a default QMJSONEncoder to match. Where a method checks an identifier or
// encodes a record, it does so before building the request and reports a failure on the delegate
// queue. Calls that need no reply data reduce the result to a QMStatus.
const QMJSONDecoder& plainDecoder()
{
    // Built once on first use and kept until the program ends, so the returned reference stays
    // valid for requests that finish later.
    static const QMJSONDecoder decoder;
    return decoder;
}

} // namespace

void QMWebClient::fetchSMSRegistrationCode(const QString& identifier, std::function<void(QMResult<QString>)> completion)
{
    // The identifier is the last part of the path, so an empty one would name no registration.
    if (identifier.isEmpty()) {
        completeOnDelegateQueue(completion, missingPathArgument("identifier"));
        return;
    }
    executeDataTask(buildRequest(HTTPMethod::Get, QStringLiteral("/api/sms/register/") + QMPathSegment(identifier)),
        [completion = std::move(completion)](QMResult<QByteArray> body) {
            if (!completion)
                return;
            if (!body) {
                completion(body.error());
                return;
            }
            QStringDecoder utf8(QStringDecoder::Utf8);
            // The code comes as plain text. Converting to QString runs the decoder, so this line
            // has to come before hasError().
            const QString code = utf8(*body);
            // Only bytes that are not valid UTF-8 are an error here. An empty body decodes without
            // one and reaches the caller as an empty code.
            if (utf8.hasError())
                completion(QMError(QMWebErrorDomain, QMWebErrorUndecodableText));
            else
                completion(code);
        });
}

void QMWebClient::fetchNewSMSNumbers(std::function<void(QMResult<QMWebMessagingRegistrationInstructions>)> completion)
{
    executeDecoding<QMWebMessagingRegistrationInstructions>(
        buildRequest(HTTPMethod::Get, QStringLiteral("/api/v2/sms/target-numbers")), plainDecoder(),
        std::move(completion));
}

void QMWebClient::checkForRegisteredNumbersForSMS(
    std::function<void(QMResult<QList<QMWebRegisteredSMSNumber>>)> completion)
{
    executeDecoding<QList<QMWebRegisteredSMSNumber>>(
        buildRequest(HTTPMethod::Get, QStringLiteral("/api/sms/")), plainDecoder(), std::move(completion));
}

// The path names no number, so the encoded record itself has to tell the server which one to
// change.
void QMWebClient::updateRegisteredNumber(
    const QMWebRegisteredSMSNumber& number, std::function<void(QMResult<QMWebRegisteredSMSNumber>)> completion)
{
    QMResult<QByteArray> body = QMJSONEncoder().encode(number);
    if (!body) {
        QMLogError("Error encoding JSON to update web number for sms text");
        // Returning here means the completion runs once, with the encoding error, and no request
        // is sent.
        completeOnDelegateQueue(completion, body.error());
        return;
    }
    executeDecoding<QMWebRegisteredSMSNumber>(
        buildRequest(HTTPMethod::Put, QStringLiteral("/api/sms"), std::nullopt, std::nullopt, *body), plainDecoder(),
        std::move(completion));
}

void QMWebClient::unregisterNumber(const QString& identifier, StatusCompletion completion)
{
    // Without an identifier the path would be just "/api/sms/", the one
    // checkForRegisteredNumbersForSMS uses for the whole list, so the DELETE is not sent.
    if (identifier.isEmpty()) {
        if (completion)
            network()->delegateQueue().async([completion] { completion(missingPathArgument("identifier")); });
        return;
    }
    executeDataTask(buildRequest(HTTPMethod::Delete, QStringLiteral("/api/sms/") + QMPathSegment(identifier)),
        [completion = std::move(completion)](
            QMResult<QByteArray> body) { completeWithResult(body ? QMStatus() : QMStatus(body.error()), completion); });
}

void QMWebClient::createReminder(const QMWebReminder& reminder, std::function<void(QMResult<QMWebReminder>)> completion)
{
    QMResult<QByteArray> body = QMJSONEncoder().encode(reminder);
    if (!body) {
        QMLogError("Error encoding JSON to update web reminder time");
        completeOnDelegateQueue(completion, body.error());
        return;
    }
    // Only the sms type selects "sms"; any other value goes to "email". A new reminder type would
    // need its own case here.
    const QString path = QStringLiteral("api/reminders/")
        + (reminder.type == QMWebReminderType::sms ? QStringLiteral("sms") : QStringLiteral("email"));
    executeDecoding<QMWebReminder>(
        buildRequest(HTTPMethod::Post, path, std::nullopt, std::nullopt, *body), plainDecoder(), std::move(completion));
}

// The identifier picks the reminder through the path, so an absent or empty one is refused before
// the record is encoded. createReminder needs none, as its path is chosen by type.
void QMWebClient::updateReminder(const QMWebReminder& reminder, std::function<void(QMResult<QMWebReminder>)> completion)
{
    if (!reminder.identifier || reminder.identifier->isEmpty()) {
        completeOnDelegateQueue(completion,
            QMError::withDescription(QMWebReminderErrorDomain, QMWebReminderErrorMissingIdentifier,
                QStringLiteral("The reminder has no identifier, so it cannot be updated.")));
        return;
    }
    QMResult<QByteArray> body = QMJSONEncoder().encode(reminder);
    if (!body) {
        QMLogError("Error encoding JSON to update web reminder time");
        completeOnDelegateQueue(completion, body.error());
        return;
    }
    executeDecoding<QMWebReminder>(
        buildRequest(HTTPMethod::Put, QStringLiteral("api/reminders/") + QMPathSegment(*reminder.identifier),
            std::nullopt, std::nullopt, *body),
        plainDecoder(), std::move(completion));
}

// Sends DELETE to the collection without an identifier, so it is not limited to one reminder.
void QMWebClient::deleteAllReminders(StatusCompletion completion)
{
    executeDataTask(buildRequest(HTTPMethod::Delete, QStringLiteral("/api/reminders")),
        [completion = std::move(completion)](
            QMResult<QByteArray> body) { completeWithResult(body ? QMStatus() : QMStatus(body.error()), completion); });
}

void QMWebClient::fetchReminders(std::function<void(QMResult<QList<QMWebReminder>>)> completion)
{
    executeDecoding<QList<QMWebReminder>>(
        buildRequest(HTTPMethod::Get, QStringLiteral("api/reminders")), plainDecoder(), std::move(completion));
}

// Takes the identifier of a text-message number, not of a reminder, and sends it as the "sms_id"
// parameter. The reply's body is dropped and only success or the error is passed on.
void QMWebClient::sendReminderNow(const QString& smsIdentifier, StatusCompletion completion)
{
    executeDataTask(buildRequest(HTTPMethod::Get, QStringLiteral("api/v2/reminders/sendNow"),
                        nlohmann::json { { "sms_id", smsIdentifier.toStdString() } }),
        [completion = std::move(completion)](
            QMResult<QByteArray> body) { completeWithResult(body ? QMStatus() : QMStatus(body.error()), completion); });
}

void QMWebClient::generateEmailForJournal(
    QMJournal& journal, std::function<void(QMResult<QMWebJournalEmail>)> completion)
{
    platform::ManagedObjectContext* context = journal.managedObjectContext();
    QString syncJournalID;
    // The journal is a managed object, so its property is read on its context's queue.
    // performAndWait blocks until the read is done, which makes capturing the local string by
    // reference valid. After this only the copied ID is used, so the request does not depend on
    // the journal staying alive.
    if (context)
        context->performAndWait([&] { syncJournalID = journal.syncJournalID(); });
    // The ID is empty both when the journal has no context and when it has no sync ID yet; the
    // caller gets notSignedIn in either case.
    if (syncJournalID.isEmpty()) {
        completeOnDelegateQueue(completion, QMSyncErrorMake(QMSyncError::notSignedIn));
        return;
    }
    executeDecoding<QMWebJournalEmail>(
        buildRequest(HTTPMethod::Get, QStringLiteral("/api/inmail/address/") + QMPathSegment(syncJournalID)),
        plainDecoder(), std::move(completion));
}
