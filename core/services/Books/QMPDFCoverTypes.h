#pragma once
// The small vocabularies of a printed book's cover: the text fields a cover
// shows, how far the spine's bookmark ribbon hangs in, and the two cover
// designs. Each is made from its stored raw value only by an exact match.

#include "qmcoreservices_export.h"
#include <QHashFunctions>
#include <QString>

#include <optional>

enum class QMPDFCoverField { Title, Subtitle, Author, Blurb, SpineAll };

// "Title", "Subtitle", "Author", "Blurb", "SpineAll".
QMCORESERVICES_EXPORT QString rawValue(QMPDFCoverField field);
// Case-sensitive: "title" gives none.
QMCORESERVICES_EXPORT std::optional<QMPDFCoverField> coverFieldFromRawValue(const QString& raw);
// The hash of the raw text.
QMCORESERVICES_EXPORT size_t qHash(QMPDFCoverField field, size_t seed = 0);

enum class QMPDFSpineImagePosition { Preview = 0, SoftCover = 1, HardCover = 2 };

QMCORESERVICES_EXPORT int rawValue(QMPDFSpineImagePosition position);
// Only 0, 1 and 2 give a value.
QMCORESERVICES_EXPORT std::optional<QMPDFSpineImagePosition> spineImagePositionFromRawValue(int raw);
QMCORESERVICES_EXPORT size_t qHash(QMPDFSpineImagePosition position, size_t seed = 0);

enum class QMPDFCoverStyle { Default = 0, Modern = 1 };

QMCORESERVICES_EXPORT int rawValue(QMPDFCoverStyle style);
// Only 0 and 1 give a value.
QMCORESERVICES_EXPORT std::optional<QMPDFCoverStyle> coverStyleFromRawValue(int raw);
QMCORESERVICES_EXPORT size_t qHash(QMPDFCoverStyle style, size_t seed = 0);
