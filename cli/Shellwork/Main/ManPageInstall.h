#pragma once
// The manual page is refreshed at every start when the installed copy is
// missing or differs in size (only the size is compared). The destination
// folder is never created; a failed copy is logged at verbose level only.

#include <QString>

namespace shellwork {

void installManPageIfNeeded(const QString& source, const QString& destination);

} // namespace shellwork
