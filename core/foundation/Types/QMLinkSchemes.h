#pragma once
// Which link targets from entry text may become something a reader can
// click (a PDF link annotation, an exported anchor). Everything else is
// shown as text only: schemes such as "javascript", "file" or "data" would
// run code or reach the reader's own files.

#include "qmcorefoundation_export.h"
#include <QString>
#include <QStringList>
#include <QUrl>
#include <QVariant>

// The schemes a clickable link may have, lower case: "http", "https",
// "mailto" and the app's own "quillmark" and "quillmark2".
QMCOREFOUNDATION_EXPORT const QStringList& allowedLinkSchemes();

// True when `url` is valid and its scheme is allowed; web links also need a
// host, mail links an address.
QMCOREFOUNDATION_EXPORT bool isAllowedLinkURL(const QUrl& url);

// The target of a text storage's link value (a QUrl or a string), when it
// is allowed; an empty URL otherwise.
QMCOREFOUNDATION_EXPORT QUrl allowedLinkURLFromValue(const QVariant& value);
