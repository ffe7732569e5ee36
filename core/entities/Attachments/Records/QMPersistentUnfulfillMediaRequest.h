/*
 * Adds a named class over the generated record, with no behaviour of its own.
 */
#pragma once
// A stored "PersistentUnfulfillMediaRequest" record.

#include "qmcoreentities_export.h"
#include "_QMPersistentUnfulfillMediaRequest.h"

class QMCOREENTITIES_EXPORT QMPersistentUnfulfillMediaRequest : public _QMPersistentUnfulfillMediaRequest { };
