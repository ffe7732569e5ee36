#pragma once
// Room for the unsaved words, kept in hand from the start: a file beside the
// recovery files, opened with its blocks reserved (and its size left at
// nothing), so that words the store refuses on a disk that has filled since
// can still be written into it, in place, when no new file can be made.
//
// Main thread; one room per process.

#include "platform/foundation/QMError.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

namespace QMXRecoveryRoom {

// The bytes reserved: many pages of words.
inline constexpr qint64 reservedBytes = 256 * 1024;

// Makes this process's room in the first folder of `folders` where one can
// be made, and first removes the empty rooms that ended processes left
// there. True once a room is in hand.
bool reserve(const QStringList& folders);
// The room's path while it is in hand, else empty.
QString path();
// Writes `bytes` into the room (what fits: the first reservedBytes of
// them), gives it the name `fileName` in its folder when the folder takes
// the new name, and lets it go. The file's path, or an error; `cut` is set
// when not all of `bytes` fitted.
QMResult<QString> use(const QByteArray& bytes, const QString& fileName, bool* cut = nullptr);
// Removes the room unused (an end that kept every word).
void release();
// Whether `fileName` names a room.
bool isRoomName(const QString& fileName);

} // namespace QMXRecoveryRoom
