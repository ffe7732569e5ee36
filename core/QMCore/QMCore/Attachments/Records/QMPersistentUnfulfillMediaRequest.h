#pragma once
// A stored "PersistentUnfulfillMediaRequest" record.

#include "_QMPersistentUnfulfillMediaRequest.h"

class QMPersistentUnfulfillMediaRequest : public _QMPersistentUnfulfillMediaRequest { };
