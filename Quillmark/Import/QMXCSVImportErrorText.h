#pragma once
// What an import failure says to the user. The CSV import's own errors carry
// no text (a code and the row or column concerned), so they are told here
// in words; any other error keeps its own description.

#include "platform/foundation/QMError.h"

#include <QString>

QString QMXImportErrorText(const QMError& error);
