/*
 * Thin calls into platform::ResponderChain; only the description does work of its own, turning the
 * chain into text.
 */
#include "QMXKit/Extensions/QMXResponderAdditions.h"

#include <QDebug>

QString QMXResponderChainDescription(QObject* start)
{
    QString text;
    for (QObject* object : platform::ResponderChain::chainFrom(start)) {
        QString description;
        QDebug(&description).nospace() << object;
        const QString line = QString::asprintf("- (%-15s)   %-50s\n", object->objectName().toUtf8().constData(),
            description.toUtf8().constData());
        // Prepending reverses the walk: a chain of start, A, B is listed as B, A, start.
        text.prepend(line);
    }
    return text;
}

QObject* QMXTargetForAction(QObject* start, const QString& action)
{
    return platform::ResponderChain::targetForAction(start, action);
}

bool QMXResponderChainContainsResponder(QObject* start, const QObject* responder)
{
    return platform::ResponderChain::chainContains(start, responder);
}
