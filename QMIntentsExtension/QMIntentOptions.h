#pragma once
// The choices a shortcut editor offers for one parameter of an intent, as
// its handler provides them: "journal" (the journal choices, "Any" first)
// for the intents that take a journal, "template" (the user's own
// templates) for starting an entry from a template. Each choice is the
// archived object {"identifier", "displayString", …} that the intent then
// takes as that parameter's value.

#include "QMIntents/QMIntentDefinitions.h"
#include "QMIntents/QMIntentHandling.h"

#include <QVariantList>

#include <functional>
#include <memory>
#include <optional>

// The parameters that have choices for an intent of that class; empty for
// a class without any.
QStringList QMIntentParametersWithOptions(const QString& intentClass);

struct QMIntentOptionsAnswer {
    // None: the intent has no choices for that parameter.
    std::optional<QVariantList> options;
    // The handler's error, when it gave one.
    std::optional<QString> error;
};

// Asks the handler for the choices; `answer` is called exactly once, from
// within the call (the handlers read the store in blocking performs).
void QMProvideIntentOptions(const QMIntent& intent, const QString& parameter,
    const std::shared_ptr<QMIntentHandlerObject>& handler, const std::function<void(QMIntentOptionsAnswer)>& answer);
