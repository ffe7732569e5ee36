#pragma once
// The system's undo manager is the platform's (platform/foundation/UndoManager.h).
// QMUndoManager stays a class of its own, not an alias, so the forward
// declarations `class QMUndoManager;` in core headers remain valid; it adds
// nothing, and a QMUndoManager* converts to the platform::UndoManager* that
// contexts take.

#include "qmcoremodel_export.h"
#include "platform/foundation/UndoManager.h"

inline const QString& QMUndoManagerDidOpenUndoGroupNotification = platform::UndoManagerDidOpenUndoGroupNotification;
inline const QString& QMUndoManagerWillCloseUndoGroupNotification = platform::UndoManagerWillCloseUndoGroupNotification;
inline const QString& QMUndoManagerWillUndoChangeNotification = platform::UndoManagerWillUndoChangeNotification;
inline const QString& QMUndoManagerDidUndoChangeNotification = platform::UndoManagerDidUndoChangeNotification;

class QMCOREMODEL_EXPORT QMUndoManager : public platform::UndoManager {
public:
    using platform::UndoManager::UndoManager;
};
