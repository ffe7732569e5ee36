#pragma once
// A stored "RemoteDeletedMedia" record.

#include "_QMRemoteDeletedMedia.h"

class QMRemoteDeletedMedia : public _QMRemoteDeletedMedia {
};
