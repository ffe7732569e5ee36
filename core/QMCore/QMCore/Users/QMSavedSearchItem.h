#pragma once
// A stored "SavedSearchItem" record: a search term and when it was saved.
// The system has no behaviour for it beyond the generated members.

#include "_QMSavedSearchItem.h"

class QMSavedSearchItem : public _QMSavedSearchItem { };
