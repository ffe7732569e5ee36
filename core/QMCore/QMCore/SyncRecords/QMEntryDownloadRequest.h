#pragma once
// A stored "EntryDownloadRequest" record.

#include "_QMEntryDownloadRequest.h"

class QMEntryDownloadRequest : public _QMEntryDownloadRequest {
};
