#pragma once
// The one hook every error the application shows passes through before it
// is shown; it hands the error on as it came.

#include "platform/foundation/QMError.h"

class QMMErrorPreparer {
public:
    QMError preparedErrorForError(const QMError& error) const { return error; }
};
