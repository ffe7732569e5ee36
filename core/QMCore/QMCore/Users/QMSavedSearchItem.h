#pragma once
// A stored "SavedSearchItem" record.

#include "_QMSavedSearchItem.h"

class QMSavedSearchItem : public _QMSavedSearchItem {
};
