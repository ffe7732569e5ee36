#pragma once
// What an import failure says to the user. The importers' own errors carry
// no text (a code and the row or column concerned), so they are told here
// in words, naming the file when `fileName` is given and saying what to do;
// a JSON document that cannot be parsed is told the same way (the parser's
// words are for the log), and so is a disk that filled while the file was
// unpacked, with the folder that disk holds. Any other error keeps its own
// description, or says that the file could not be imported when it has
// none.

#include "platform/foundation/QMError.h"

#include <QString>

QString QMXImportErrorText(const QMError& error, const QString& fileName = {});
