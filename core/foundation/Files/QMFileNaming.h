#pragma once
// Names and places in the file system: the next free name of a numbered
// sequence ("Name", "Name (1)", "Name (2)"…) and containment of locations.

#include "qmcorefoundation_export.h"
#include <QString>
#include <QUrl>

// The first free name of the sequence `prefix`, "prefix (1)", "prefix (2)"…
// among the entries of `directory`. A gap is filled before the sequence is
// extended, and one extension (a dot and non-dot characters) is ignored when
// deciding, so "Report.pdf" occupies "Report" just as "Report.txt" does. An
// unreadable directory counts as empty. Both arguments are required; an empty
// one is a programming error and aborts.
QMCOREFOUNDATION_EXPORT QString qm_nextFileNameWithPrefix(const QString& prefix, const QString& directory);

// Whether `receiver` lies at or below `other`, comparing the standardised
// paths ("." and ".." resolved) component by component, case-sensitively. An
// empty `other` gives false.
QMCOREFOUNDATION_EXPORT bool isSubpathOfURL(const QUrl& receiver, const QUrl& other);
