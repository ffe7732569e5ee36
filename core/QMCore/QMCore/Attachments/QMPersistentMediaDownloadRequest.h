#pragma once
// A stored "PersistentMediaDownloadRequest" record.

#include "_QMPersistentMediaDownloadRequest.h"

class QMPersistentMediaDownloadRequest : public _QMPersistentMediaDownloadRequest {
};
