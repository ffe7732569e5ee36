#pragma once
// The intents service on the session bus: the shortcut runner (or any
// program of the session) asks it to handle one intent and gets the
// archived answer back.
//
//   bus name   com.fernwright.quillmark.Intents (started on demand from its
//              .service file)
//   object     /com/fernwright/quillmark/Intents
//   interface  com.fernwright.quillmark.Intents
//   Handle(s intentClass, s parametersJSON) -> (i code, s responseJSON)
//   Options(s intentClass, s parameter, s parametersJSON)
//       -> (i code, s optionsJSON)
//
// Options answers the choices a shortcut editor offers for a parameter
// (QMIntentOptions.h) as {"options": [objects]}, with code success (4),
// failure (5, the handler's "error" beside the choices) or
// failureRequiringAppLaunch (6). It reads the store at once, on the bus's
// thread: the choices are a short fetch.
//
// Parameters and answer are JSON objects in the archived form of
// QMIntents/QMIntentArchive.h. The store is prepared on the first request
// without creating or migrating it; when it cannot be (the application has
// never run) the answer is failureRequiringAppLaunch (6) and a later
// request tries again. A class with no handler answers failure (5). A
// continue-in-app answer (2) also hands its activity (or one typed with the
// intent's class name) to the main application through its
// continue-activity link, opened with xdg-open.
//
// At most two requests are carried out at once, off the main thread, so a
// long one never keeps the service from taking others; 64 more wait in
// arrival order and any beyond those are refused at once with the error
// busyErrorName. A waiting request whose caller stopped waiting before its
// turn (it waited longer than the bus's usual 25-second reply time-out, or
// the caller left the bus) is dropped, not carried out.
//
// The process ends after a minute without requests, and when its bus goes.

#include "QMIntentsExtension/QMIntentCallQueue.h"

#include <QDBusContext>
#include <QDBusMessage>
#include <QObject>
#include <QString>
#include <QTimer>

class QMIntentsExtensionService : public QObject, protected QDBusContext {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "com.fernwright.quillmark.Intents")

public:
    static inline const QString busName = QStringLiteral("com.fernwright.quillmark.Intents");
    static inline const QString objectPath = QStringLiteral("/com/fernwright/quillmark/Intents");

    static inline const QString busyErrorName = QStringLiteral("com.fernwright.quillmark.Intents.Error.Busy");

    explicit QMIntentsExtensionService(QObject* parent = nullptr);
    // With the queue's limits and clock of a test.
    QMIntentsExtensionService(
        QMIntentCallQueue::Limits limits, std::function<qint64()> nowMilliseconds, QObject* parent = nullptr);

    // Requests that were carried out (not refused, not dropped).
    int carriedOutCount() const { return m_carriedOut; }

    // Registers the object and claims the bus name; false when either fails
    // (another copy holds the name).
    bool registerOnSessionBus();

public slots:
    Q_SCRIPTABLE int Handle(const QString& intentClass, const QString& parametersJSON, QString& responseJSON);
    Q_SCRIPTABLE int Options(
        const QString& intentClass, const QString& parameter, const QString& parametersJSON, QString& optionsJSON);

private:
    void carryOut(const QDBusMessage& request, const QString& intentClass, const QString& parametersJSON);
    void settleEndedCalls();

    QTimer m_idle;
    QTimer m_busWatch;
    int m_carriedOut = 0;
    QMIntentCallQueue m_calls;
};
