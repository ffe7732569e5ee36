#pragma once
// The analytics of a handled intent: the run recorded under the handler's
// identifier ("mac_intent_run" with "intent_identifier"), then the queued
// events sent at once rather than at the analytics timer.

#include <QString>

void QMTrackIntentRunNow(const QString& analyticsIdentifier);
