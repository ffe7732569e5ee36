#pragma once
// The twelve shortcut intents with their parameters and their responses
// with codes and output values. A host builds an intent from a request
// (QMIntentArchive.h reads the archived form) and hands it to the handler
// that the factory gives for it.

#include "qmintents_export.h"
#include "QMIntents/QMIntentObjects.h"
#include "QMIntents/QMIntentValues.h"

#include "core/entities/Entries/Activities/UserActivity.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

// Every intent derives from this; the class name is the type of the
// activity the main application gets for a bare continue-in-app answer.
class QMINTENTS_EXPORT QMIntent {
public:
    virtual ~QMIntent() = default;
    virtual QString className() const = 0;

    // The parameters the request gave in a form their kind cannot take
    // (QMIntentArchive.h): a host refuses the request with them named
    // before any handler sees it.
    QStringList malformedParameters;
};

// Every response: a code (unspecified until set) and an optional activity
// for the main application.
class QMINTENTS_EXPORT QMIntentResponse {
public:
    QMIntentResponse() = default;
    QMIntentResponse(QMIntentResponseCode code, std::optional<platform::UserActivity> activity)
        : code(code)
        , userActivity(std::move(activity))
    {
    }
    virtual ~QMIntentResponse() = default;

    QMIntentResponseCode code = QMIntentResponseCode::unspecified;
    std::optional<platform::UserActivity> userActivity;
    // Why a failure failed, in the words told to the person (the answer's
    // "error"); none when a parameter's name says it.
    std::optional<QString> failureReason;
};

#define QM_INTENT_CLASS(Name)                                                                                          \
    static QString staticClassName()                                                                                   \
    {                                                                                                                  \
        return QStringLiteral(#Name);                                                                                  \
    }                                                                                                                  \
    QString className() const override                                                                                 \
    {                                                                                                                  \
        return staticClassName();                                                                                      \
    }

class QMINTENTS_EXPORT CreateEntryIntent : public QMIntent {
public:
    QM_INTENT_CLASS(CreateEntryIntent)
    std::optional<QMJournalIntent> journal;
    std::optional<QString> content;
    std::optional<QList<QMIntentFile>> images;
    std::optional<QStringList> tags;
    std::optional<QMDateComponents> date;
    std::optional<QMIntentPlacemark> location;
    std::optional<bool> showInApp;
};
class QMINTENTS_EXPORT CreateEntryIntentResponse : public QMIntentResponse {
public:
    using QMIntentResponse::QMIntentResponse;
    std::optional<QMEntryIntent> entry;
};

class QMINTENTS_EXPORT FindEntriesIntent : public QMIntent {
public:
    QM_INTENT_CLASS(FindEntriesIntent)
    std::optional<QMJournalIntent> journal;
    std::optional<QMDateComponents> date;
    std::optional<QStringList> tags;
    std::optional<qint64> entryLimit;
};
class QMINTENTS_EXPORT FindEntriesIntentResponse : public QMIntentResponse {
public:
    using QMIntentResponse::QMIntentResponse;
    std::optional<QList<QMEntryIntent>> entries;
};

class QMINTENTS_EXPORT AppendToEntryIntent : public QMIntent {
public:
    QM_INTENT_CLASS(AppendToEntryIntent)
    std::optional<QList<QMEntryIntent>> entries;
    std::optional<QString> content;
    std::optional<QList<QMIntentFile>> images;
    std::optional<bool> newParagraph;
};
class QMINTENTS_EXPORT AppendToEntryIntentResponse : public QMIntentResponse {
public:
    using QMIntentResponse::QMIntentResponse;
    std::optional<QList<QMEntryIntent>> entries;
};

class QMINTENTS_EXPORT ShowEntriesIntent : public QMIntent {
public:
    QM_INTENT_CLASS(ShowEntriesIntent)
    std::optional<QList<QMEntryIntent>> entries;
};
class QMINTENTS_EXPORT ShowEntriesIntentResponse : public QMIntentResponse {
public:
    using QMIntentResponse::QMIntentResponse;
};

class QMINTENTS_EXPORT OpenQuillmarkToNewEntryIntent : public QMIntent {
public:
    QM_INTENT_CLASS(OpenQuillmarkToNewEntryIntent)
    std::optional<QMJournalIntent> journal;
    // The raw value; 0 when not set.
    qint64 entryInitialContent = 0;
};
class QMINTENTS_EXPORT OpenQuillmarkToNewEntryIntentResponse : public QMIntentResponse {
public:
    using QMIntentResponse::QMIntentResponse;
};

class QMINTENTS_EXPORT GetDailyPromptIntent : public QMIntent {
public:
    QM_INTENT_CLASS(GetDailyPromptIntent)
};
class QMINTENTS_EXPORT GetDailyPromptIntentResponse : public QMIntentResponse {
public:
    using QMIntentResponse::QMIntentResponse;
    std::optional<QString> prompt;
};

class QMINTENTS_EXPORT ShowTodayIntent : public QMIntent {
public:
    QM_INTENT_CLASS(ShowTodayIntent)
    std::optional<QMDateComponents> date;
};
class QMINTENTS_EXPORT ShowTodayIntentResponse : public QMIntentResponse {
public:
    using QMIntentResponse::QMIntentResponse;
};

class QMINTENTS_EXPORT AnswerDailyPromptIntent : public QMIntent {
public:
    QM_INTENT_CLASS(AnswerDailyPromptIntent)
};
class QMINTENTS_EXPORT AnswerDailyPromptIntentResponse : public QMIntentResponse {
public:
    using QMIntentResponse::QMIntentResponse;
};

class QMINTENTS_EXPORT EditEntryIntent : public QMIntent {
public:
    QM_INTENT_CLASS(EditEntryIntent)
    std::optional<QMEntryIntent> entry;
};
class QMINTENTS_EXPORT EditEntryIntentResponse : public QMIntentResponse {
public:
    using QMIntentResponse::QMIntentResponse;
};

class QMINTENTS_EXPORT CreateTemplateEntryIntent : public QMIntent {
public:
    QM_INTENT_CLASS(CreateTemplateEntryIntent)
    std::optional<QMJournalIntent> journal;
    std::optional<QMTemplateIntent> templateObject; // the parameter "template"
};
class QMINTENTS_EXPORT CreateTemplateEntryIntentResponse : public QMIntentResponse {
public:
    using QMIntentResponse::QMIntentResponse;
};

class QMINTENTS_EXPORT ShowDayIntent : public QMIntent {
public:
    QM_INTENT_CLASS(ShowDayIntent)
    std::optional<QMDateComponents> date;
};
class QMINTENTS_EXPORT ShowDayIntentResponse : public QMIntentResponse {
public:
    using QMIntentResponse::QMIntentResponse;
};

class QMINTENTS_EXPORT RecordIntent : public QMIntent {
public:
    QM_INTENT_CLASS(RecordIntent)
    qint64 media = 0; // MediaType raw value; 0 when not set
    std::optional<QMJournalIntent> journal;
    std::optional<QStringList> tags;
};
class QMINTENTS_EXPORT RecordIntentResponse : public QMIntentResponse {
public:
    using QMIntentResponse::QMIntentResponse;
};

#undef QM_INTENT_CLASS

// The names of the twelve intent classes, in the factory's order.
QMINTENTS_EXPORT const QStringList& QMIntentClassNames();
