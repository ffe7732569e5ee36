#pragma once
// Recognising text that is exactly one web link.

#include "qmcorefoundation_export.h"
#include <QString>
#include <QUrl>

#include <optional>

// The web link that spans all of `text`: "http", "https" or "ftp" with a
// host, or a scheme-less address beginning "www." (taken as http). Trailing
// punctuation, spaces, surrounding words, a second link and file URLs make
// it no link.
QMCOREFOUNDATION_EXPORT std::optional<QUrl> webLinkSpanning(const QString& text);

// True when `text` is exactly one web link.
QMCOREFOUNDATION_EXPORT bool isWebURL(const QString& text);
