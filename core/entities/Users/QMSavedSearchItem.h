#pragma once
// A stored "SavedSearchItem" record: a search term and when it was saved.
// The system has no behaviour for it beyond the generated members.

#include "qmcoreentities_export.h"
#include "_QMSavedSearchItem.h"

class QMCOREENTITIES_EXPORT QMSavedSearchItem : public _QMSavedSearchItem { };
