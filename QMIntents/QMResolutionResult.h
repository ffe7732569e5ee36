#pragma once
// What a handler answers when the host asks it to resolve one parameter:
// the value to use, choices for the user, a value to confirm, or that the
// parameter is not needed, needs a value or cannot be used.

#include "QMIntents/QMIntentObjects.h"
#include "QMIntents/QMIntentValues.h"

#include <QList>
#include <QString>

#include <optional>

enum class QMResolutionKind { success, disambiguation, confirmationRequired, notRequired, needsValue, unsupported };

template <typename T> struct QMResolutionResult {
    QMResolutionKind kind = QMResolutionKind::notRequired;
    std::optional<T> value; // success, confirmationRequired
    QList<T> alternatives; // disambiguation
    std::optional<int> reason; // unsupported with a reason

    static QMResolutionResult success(T resolved) { return { QMResolutionKind::success, std::move(resolved), {}, {} }; }
    static QMResolutionResult disambiguation(QList<T> choices)
    {
        return { QMResolutionKind::disambiguation, std::nullopt, std::move(choices), {} };
    }
    static QMResolutionResult confirmationRequired(std::optional<T> toConfirm)
    {
        return { QMResolutionKind::confirmationRequired, std::move(toConfirm), {}, {} };
    }
    static QMResolutionResult notRequired() { return { QMResolutionKind::notRequired, {}, {}, {} }; }
    static QMResolutionResult needsValue() { return { QMResolutionKind::needsValue, {}, {}, {} }; }
    static QMResolutionResult unsupported(std::optional<int> why = std::nullopt)
    {
        return { QMResolutionKind::unsupported, {}, {}, why };
    }
};

// The typed results of the intents' parameters.
using QMJournalIntentResolutionResult = QMResolutionResult<QMJournalIntent>;
using QMEntryIntentResolutionResult = QMResolutionResult<QMEntryIntent>;
using QMTemplateIntentResolutionResult = QMResolutionResult<QMTemplateIntent>;
using EntryInitialContentResolutionResult = QMResolutionResult<EntryInitialContent>;
using MediaTypeResolutionResult = QMResolutionResult<MediaType>;
using FindEntriesEntryLimitResolutionResult = QMResolutionResult<qint64>;
using CreateEntryImagesResolutionResult = QMResolutionResult<QMIntentFile>;
using AppendToEntryImagesResolutionResult = QMResolutionResult<QMIntentFile>;
using QMStringResolutionResult = QMResolutionResult<QString>;
using QMBooleanResolutionResult = QMResolutionResult<bool>;
using QMDateComponentsResolutionResult = QMResolutionResult<QMDateComponents>;
using QMPlacemarkResolutionResult = QMResolutionResult<QMIntentPlacemark>;

inline FindEntriesEntryLimitResolutionResult unsupportedForReason(FindEntriesEntryLimitUnsupportedReason reason)
{
    return FindEntriesEntryLimitResolutionResult::unsupported(static_cast<int>(reason));
}
