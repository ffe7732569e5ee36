#pragma once
// A persisted request that makes the sync fetch one entry from the server
// again ("EntryDownloadRequest"): the entry and journal identifiers and, for
// a revision this client cannot apply, its feature flags as hexadecimal
// text. Behaviour lives with the sync; the record has its generated members.

#include "qmcoremodel_export.h"
#include "_QMEntryDownloadRequest.h"

class QMCOREMODEL_EXPORT QMEntryDownloadRequest : public _QMEntryDownloadRequest { };
