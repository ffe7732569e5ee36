// What every media request has: its identifiers and its required fields.
#include "core/entities/Attachments/QMNSMediaClientRequest.h"

#include "platform/foundation/Archives/KeyedArchiver.h"
#include "platform/foundation/QMError.h"

QMError QMNSMediaClientRequest::missingField(const char* key)
{
    return QMError::withDescription(QMCocoaErrorDomain, QMCoderValueNotFoundError,
        QStringLiteral("A media request needs its %1").arg(QString::fromLatin1(key)));
}

// On empty text the error goes to the unarchiver and the empty text is still returned, which lets
// constructors call this in their initialisers.
QString QMNSMediaClientRequest::requiredText(platform::KeyedUnarchiver& unarchiver, const char* key)
{
    QString text = unarchiver.decodeString(QString::fromLatin1(key));
    if (text.isEmpty())
        unarchiver.failWithError(missingField(key));
    return text;
}

QString QMNSMediaClientRequest::absoluteIdentifier() const
{
    return QStringLiteral("media-request/") + requestIdentifier();
}

QString QMNSMediaClientRequest::description() const
{
    // The three values go in with one arg call, so a "%1" inside an identifier is not replaced in
    // turn.
    return QStringLiteral("<%1: %2> identifier: %3")
        .arg(className(), QStringLiteral("0x%1").arg(quintptr(this), 0, 16), absoluteIdentifier());
}
