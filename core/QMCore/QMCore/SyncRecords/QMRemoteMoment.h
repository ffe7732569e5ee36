#pragma once
// A stored "RemoteMoment" record.

#include "_QMRemoteMoment.h"

class QMRemoteMoment : public _QMRemoteMoment {
};
