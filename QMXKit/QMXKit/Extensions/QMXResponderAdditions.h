#pragma once
// Questions about the responder chain that starts at a responder itself
// (platform/ui/ResponderChain.h orders it).
//
// Main thread only.

#include <QObject>
#include <QString>

#include "platform/ui/ResponderChain.h"

// One line per responder, "- (identifier)   description", the chain listed
// from its last responder back to `start`; a debugging aid.
QString QMXResponderChainDescription(QObject* start);
// The first of the chain that answers the action; null when none does.
QObject* QMXTargetForAction(QObject* start, const QString& action);
// Whether `responder` is `start` or comes after it.
bool QMXResponderChainContainsResponder(QObject* start, const QObject* responder);

// The first of the chain, `start` included, that is a T.
template <class T>
T* QMXAncestorResponderOfClass(QObject* start)
{
    for (QObject* object : platform::ResponderChain::chainFrom(start)) {
        if (auto* match = dynamic_cast<T*>(object))
            return match;
    }
    return nullptr;
}
