#pragma once
// What an event may not carry off the machine: e-mail addresses and the
// query strings of URLs (which hold tokens and search terms). Applied to
// every event right before it is written for the service, after the filter:
// the user record loses its e-mail (and a username that is one), and the
// message, tags and extra data, nested values included, have addresses
// replaced by "[email]" and URL queries cut off.

#include "qmcoreservices_export.h"
#include "core/services/CrashReporting/FaultlineEvent.h"

#include <QVariant>

QMCORESERVICES_TESTING_EXPORT QString faultlineScrubbedText(const QString& text);
QMCORESERVICES_TESTING_EXPORT QVariant faultlineScrubbedValue(const QVariant& value);
QMCORESERVICES_TESTING_EXPORT FaultlineEvent faultlineScrubbedEvent(FaultlineEvent event);
