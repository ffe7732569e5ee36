// Hand-over of files and bytes to the kind's own import.

#include "core/entities/Attachments/Records/QMAttachment.h"

#include <memory>

void QMAttachment::importDataFromURL(const QUrl&, std::function<void(std::optional<QMError>)>)
{
    // An attachment of no concrete kind has nothing to import.
}

QMStatus QMAttachment::importDataFromURL(const QUrl& url)
{
    // Only a completion delivered before the import returns can be observed;
    // one that comes later (a conversion first) leaves this call succeeding.
    // The record outlives this call, since a late completion still writes to it.
    auto reported = std::make_shared<std::optional<QMError>>();
    importDataFromURL(url, [reported](std::optional<QMError> error) { *reported = std::move(error); });
    if (*reported)
        return **reported;
    return {};
}

QMStatus QMAttachment::importData(const QByteArray&)
{
    qFatal("Attempt to import data from an unknown type");
}
