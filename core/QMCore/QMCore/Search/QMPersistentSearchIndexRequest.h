#pragma once
// A stored "PersistentSearchIndexRequest" record.

#include "_QMPersistentSearchIndexRequest.h"

class QMPersistentSearchIndexRequest : public _QMPersistentSearchIndexRequest {
};
