#pragma once
// The server's view of one record synced one at a time ("RemoteRecord"): a
// template, visit, named region, device or the sync settings, tied to the
// local object through the relationship of its kind. The record syncer adds
// its lookups; the record has its generated members.

#include "_QMRemoteRecord.h"

class QMRemoteRecord : public _QMRemoteRecord {
};
