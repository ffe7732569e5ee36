#pragma once
// The archived form of intents and responses, in which they cross process
// boundaries (the intents service takes and answers them as JSON objects).
//
// Parameters, by kind (absent or of another JSON type: not set):
//   journal, entry, template   {"identifier", "displayString", "pronunciationHint"}
//   entries                    a list of those
//   content                    text
//   images                     a list of {"fileName", "typeIdentifier",
//                              "data" (Base64), "fileURL" ("file://…")}
//   tags                       a list of texts
//   date                       {"year", "month", "day", "hour", "minute", "second"}
//   location                   {"latitude", "longitude", "altitude", "name",
//                              "locality", "administrativeArea", "country",
//                              "timeZone" (zone name)}
//   showInApp, newParagraph    true or false
//   entryLimit, media, entryInitialContent   whole numbers
// Responses: {"code": 0…6, "userActivity": {"activityType", "title",
// "userInfo"}, and the outputs: "entry", "entries", "prompt"}.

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
