#pragma once
// Attaching a diagnostic log to a crash-report event: the log that the
// encrypted-log service's data source names for the event's level and time
// is queued for upload, and the event's extra data names it under "logID".

#include "core/services/CrashReporting/FaultlineEvent.h"

class EventLogging;

// A non-fatal event gets a log only when the delegate allows logs for
// non-fatal events; an event without timestamp, or without a log from the
// data source, gets none. A failure to queue the log is reported as an error
// event through CrashLogging::current(); the event then goes without it.
void attachLogToEvent(EventLogging& eventLogging, FaultlineEvent& event);
