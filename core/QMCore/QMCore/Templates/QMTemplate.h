#pragma once
// A stored "Template" record.

#include "_QMTemplate.h"

class QMTemplate : public _QMTemplate {
};
