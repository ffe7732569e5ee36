#pragma once
// Whether deleting entries and journals must leave a tombstone for the sync
// service.

class QMModelSettings {
public:
    QMModelSettings() = delete;

    // True unless the user has opted out of sync; read afresh on every call.
    // The entity operations that create entry and journal tombstones create
    // none while it is false.
    static bool modelsShouldCreateTombstones();
};
