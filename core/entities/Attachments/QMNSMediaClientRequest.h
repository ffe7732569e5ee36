#pragma once
// The requests of the media clients: one media file (or thumbnail) to put
// into the account's object storage or to fetch from the sync service.
// Every request has a text identifier ("upload/<journal>/<entry>/<moment>",
// "download/<moment>/<remote file hash>") and the absolute identifier
// "media-request/<identifier>" under which its client manages it, so one
// moment's transfer is never queued twice.
//
// Requests travel archived in their session tasks' descriptions; the
// archive keys are fixed ("requestIdentifier", then each kind's fields).
// Decoded requests are outside input: every identifier must be present and
// an upload's file must be an absolute local path.
//
// Fields are set before the request is added to a client; after that only
// the client (upload contents, while it builds the task) and the delegate
// (the originating stored request, once the download ended) change them.

#include "qmcoreentities_export.h"
#include "platform/foundation/Archives/Codable.h"

#include <QString>

class QMError;

namespace platform {
class KeyedUnarchiver;
}

class QMCOREENTITIES_EXPORT QMNSMediaClientRequest : public platform::Codable {
public:
    ~QMNSMediaClientRequest() override = default;

    virtual QString requestIdentifier() const = 0;
    // "media-request/<requestIdentifier>".
    QString absoluteIdentifier() const;
    // "<kind: address> identifier: <absolute identifier>", for logs.
    QString description() const;

    // Makes the media request kinds decodable from task descriptions
    // (idempotent).
    static void registerClasses();

    // For decoding a request and what it carries: the text of `key`, which
    // must be present and not empty (the unarchiver fails with
    // missingField(key) otherwise).
    static QString requiredText(platform::KeyedUnarchiver& unarchiver, const char* key);
    static QMError missingField(const char* key);
};
