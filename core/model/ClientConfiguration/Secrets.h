#pragma once
// The keys, tokens and identifiers by which the system presents itself to
// outside services. None is written into the source: every value is a
// setting whose default is empty.
//
// Where the values come from: one JSON file, "service-keys.json", directly in
// the container root (platform::Container::root(), i.e. $QUILLMARK_HOME or
// the XDG data directory), holding an object that maps member names to text:
//
//   { "mapBoxAccessToken": "pk.…", "crashReportingDSN": "https://…@host/42" }
//
// The file is read once, on first use, and kept for the life of the process
// (reload() reads it again). A missing or unreadable file, a missing key and a
// value that is not a string all leave the member empty. A feature that needs
// an empty member is unavailable and must say so (isAvailable()). Values are
// never written to the log; a malformed file is reported without its content.

#include "qmcoremodel_export.h"
#include <QString>
#include <QUrl>

class QMCOREMODEL_EXPORT Secrets {
public:
    Secrets() = delete;

    static QString appsFlyerAppID();
    static QString appsFlyerDevKey();
    static QString brazeAPIKey();
    static QString brazeSDKEndpoint();
    static QString brazeMacAppID();
    static QString brazeMacAPIKey();
    // Built once from its text; an empty URL when the text is empty or not a URL.
    static QUrl brazeMacBaseURL();
    static QString gooogleDriveClientID();
    static QString googleTranscriptAPIKey();
    // The speech-recognition service's and the recordings' storage service's
    // HTTPS origins (scheme and host, no path) for audio transcription.
    static QString speechServiceURL();
    static QString audioStorageServiceURL();
    static QString mapBoxLegacyAccessToken();
    static QString mapBoxAccessToken();
    // The map-tile service's HTTPS endpoint (scheme and host, no path).
    static QString mapBoxServiceURL();
    // The content (GraphQL) service's HTTPS origin (scheme and host, no path).
    static QString contentServiceURL();
    static QString statsUnauthenticatedToken();
    static QString stripeLiveKey();
    static QString stripeTestingKey();
    static QString stripeMerchantID();
    static QString diagnosticsLoggingEncryptionKey();
    static QString diagnosticsLoggingAuthenticationToken();
    static QString feedbackFormAirTableAccessToken();
    static QString feedbackFormAirTableBaseID();
    static QString feedbackFormAirTableTableID();
    static QString cloudKitEncryptionKey();
    // The crash-report service's address with its public key
    // ("https://<32 hex digits>@<host>/<project number>").
    static QString crashReportingDSN();

    // Analytics and experiments: the parent company's public API host
    // ("https://host", no path) that receives usage batches and answers
    // experiment assignments.
    static QString analyticsServiceURL();

    // The music store's public search service (HTTPS origin, no path) and
    // the affiliate site identifier appended to its store links.
    static QString musicStoreServiceURL();
    static QString musicStoreAffiliateSiteID();
    // The place search service (HTTPS origin, no path) of the location
    // picker; empty: only the journal's own places are searched.
    static QString placeSearchServiceURL();

    // The encrypted-log service's HTTPS endpoint (scheme and host, no path);
    // diagnostic logs are posted to its fixed upload path.
    static QString encryptedLoggingServiceURL();

    // True when a setting holds a value, i.e. the feature behind it can work.
    static bool isAvailable(const QString& value) { return !value.isEmpty(); }
    static bool isAvailable(const QUrl& value) { return value.isValid() && !value.isEmpty(); }

    // The settings file's path.
    static QString settingsFilePath();
    // Reads the settings file again (after it was replaced; tests).
    static void reload();
};
