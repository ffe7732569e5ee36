#pragma once
// The server's view of one journal ("RemoteJournal"): its server
// identifier, the cursor of its entry feed, the last journal hash and the
// active key fingerprint the server gave; it holds the journal's remote
// entries. The sync adds its lookups; the record has its generated members.

#include "_QMRemoteJournal.h"

class QMRemoteJournal : public _QMRemoteJournal {
};
