#pragma once
// The push-notification environment a build is signed for, read from the
// provisioning profile embedded in the application bundle. It travels to the
// sync service in the Device-Info header.

#include "qmcorefoundation_export.h"
#include "platform/foundation/Process/Bundle.h"
#include "platform/foundation/QMError.h"

#include <QUrl>
#include <QVariantMap>

enum QMAPNsEnvironment : unsigned {
    QMAPNsEnvironmentProduction = 0,
    QMAPNsEnvironmentDevelopment = 1,
};

// The environment of the process: computed once, from the bundle of the first
// call (callers use the main bundle); later calls return that value whatever
// bundle they name.
QMCOREFOUNDATION_TESTING_EXPORT unsigned qm_APNsEnvironment(const platform::Bundle& bundle);

// The environment from `bundle`'s profile, not cached. A bundle without a
// profile is production and logs nothing; an unreadable or malformed profile
// is production and logs the error.
QMCOREFOUNDATION_TESTING_EXPORT unsigned QMAPNsEnvironmentOfBundle(const platform::Bundle& bundle);

// "<bundle>/Contents/embedded.provisionprofile" as a file URL when the bundle
// has an identifier, else an empty URL. The file need not exist.
QMCOREFOUNDATION_TESTING_EXPORT QUrl qm_provisioningProfileURL(const platform::Bundle& bundle);

// The property list inside a provisioning profile: the text from the first
// "<plist" to the first "</plist>". Failures: read errors of the file
// (QMFileReadNoSuchFileError 260 for a missing one); QMFileReadCorruptFileError
// (259) with "Unable to find plist inside provisioning profile <path>" when
// nothing precedes "<plist" (after white space) and "Invalid plist inside
// provisioning profile <path>" when the file has no "<plist"; the property
// list parser's error otherwise. `url` must be a file URL.
QMCOREFOUNDATION_TESTING_EXPORT QMResult<QVariantMap> QMProvisioningProfileAtPath(const QUrl& url);

// "development" for 1, "production" for 0, a null string for anything else.
QMCOREFOUNDATION_TESTING_EXPORT QString QMStringFromAPNsEnvironment(unsigned environment);
