#pragma once
// Deletes the temporary files the store migrations leave behind.

class QMWallE {
public:
    // Unless the process is a test host: logs "Collecting all Quillmark_*.tmp
    // files" and deletes, asynchronously on a utility-priority queue, the
    // entries of the process's temporary directory whose names begin
    // "Quillmark_" and end ".tmp". Failures to delete are ignored.
    void collectExistingTempFiles();

    // The same deletion, synchronously and whatever the process; answers how
    // many files went.
    static int deleteQuillmarkTempFiles();
};
