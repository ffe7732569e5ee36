#pragma once
// A stored "RemoteDeletedMedia" record: one medium the server reported as
// deleted, by the digests the server knows it under. Stores keep the entity;
// nothing fills or reads it.

#include "_QMRemoteDeletedMedia.h"

class QMRemoteDeletedMedia : public _QMRemoteDeletedMedia { };
