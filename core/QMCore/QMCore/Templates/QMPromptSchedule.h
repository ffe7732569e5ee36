#pragma once
// A stored "PromptSchedule" record.

#include "_QMPromptSchedule.h"

class QMPromptSchedule : public _QMPromptSchedule {
};
