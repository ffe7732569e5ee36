#pragma once
// What an encrypted blob holds, and how far its compressed payload may
// inflate for that: a blob of a megabyte can inflate to a gibibyte, so each
// kind of content gets a ceiling a little above anything real of its kind,
// and opening refuses a payload past it before the memory is taken.

#include <QtGlobal>

enum class QMSyncBlobPurpose {
    // A sealed private key (a PEM of a few kilobytes).
    key,
    // The text of an entry comment.
    comment,
    // A record-sync content, and any other small payload (names, vault
    // keys) that names no purpose.
    recordContent,
    // An entry's JSON.
    entry,
    // A media file (photo, sound, video, PDF).
    media,
};

// The inflated length past which a compressed payload of that purpose is
// refused.
constexpr qsizetype QMSyncBlobInflateLimit(QMSyncBlobPurpose purpose)
{
    constexpr qsizetype KiB = 1024;
    constexpr qsizetype MiB = 1024 * KiB;
    switch (purpose) {
    case QMSyncBlobPurpose::key:
        return 64 * KiB;
    case QMSyncBlobPurpose::comment:
        return 1 * MiB;
    case QMSyncBlobPurpose::recordContent:
        return 16 * MiB;
    case QMSyncBlobPurpose::entry:
        return 64 * MiB;
    case QMSyncBlobPurpose::media:
        break;
    }
    return 1024 * MiB;
}
