#pragma once
// One stored load of the activity feed ("ActivityFeedTiming"): the moments
// it passed its stages. Nothing in the system writes or reads these records;
// the class exists because the model names it for the entity.

#include "_QMActivityFeedTiming.h"

class QMActivityFeedTiming : public _QMActivityFeedTiming {
};
