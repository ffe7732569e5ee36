#pragma once
// A stored "TemplateCategory" record.

#include "_QMTemplateCategory.h"

class QMTemplateCategory : public _QMTemplateCategory {
};
