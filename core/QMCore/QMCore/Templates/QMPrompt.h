#pragma once
// A stored "Prompt" record.

#include "_QMPrompt.h"

class QMPrompt : public _QMPrompt {
};
