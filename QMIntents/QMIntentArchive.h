#pragma once
// The archived form of intents and responses, in which they cross process
// boundaries (the intents service takes and answers them as JSON objects).
//
// Parameters, by kind (absent or null: not set; of another form: not set,
// or the element left out, and the parameter named in the intent's
// malformedParameters):
//   journal, entry, template   {"identifier", "displayString", "pronunciationHint"}
//   entries                    a list of those
//   content                    text without a NUL character (an entry
//                              cannot keep one)
//   images                     a list of {"fileName", "typeIdentifier",
//                              "data" (strict Base64), "fileURL" ("file://…")}
//   tags                       a list of texts without a NUL character
//   date                       {"year", "month", "day", "hour", "minute", "second"}:
//                              whole numbers; year, month and day a day of the
//                              calendar from 0001 to 4000, the others a time
//   location                   {"latitude", "longitude" (both or neither, on
//                              the globe), "altitude", "name", "locality",
//                              "administrativeArea", "country", "timeZone"
//                              (a zone name)}
//   showInApp, newParagraph    true or false
//   entryLimit, media, entryInitialContent   whole numbers
// Responses: {"code": 0…6, "userActivity": {"activityType", "title",
// "userInfo"}, "error" (why it failed, for the person), and the outputs:
// "entry", "entries", "prompt"}.

#include "qmintents_export.h"
#include "QMIntents/QMIntentDefinitions.h"

#include <QVariantMap>

#include <memory>

// The intent of that class with the parameters read; none for a class that
// is not one of the twelve.
QMINTENTS_EXPORT std::unique_ptr<QMIntent> QMIntentFromArchive(const QString& className, const QVariantMap& parameters);

QMINTENTS_EXPORT QVariantMap QMArchivedUserActivity(const platform::UserActivity& activity);
QMINTENTS_EXPORT std::optional<platform::UserActivity> QMUserActivityFromArchive(const QVariantMap& archive);

// The code, the activity when there is one and the response's outputs.
QMINTENTS_EXPORT QVariantMap QMArchivedResponse(const QMIntentResponse& response);
