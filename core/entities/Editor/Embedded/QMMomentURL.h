#pragma once
// Moment URLs name an attachment (a "moment") inside entry text:
//   "quillmark-moment://<id>"             photos (the identifier is the host)
//   "quillmark-moment:///<kind>/<id>"     other kinds, as built here
//   "quillmark-moment:/<kind>/<id>"       other kinds, as attachments build them
// The kinds are "image", "audio", "video" and "pdfAttachment". Both path
// forms read alike but differ as text.
//
// The protected-content text attribute value, QMTextProtectedContent, lives
// with its base class in core/model/Model/QMUniversallyUniqueAttribute.h.

#include "qmcoreentities_export.h"
#include <QString>
#include <QStringList>
#include <QUrl>

inline const QString QMMomentURLScheme = QStringLiteral("quillmark-moment");

// The attachment identifier a URL names: its host when it has a non-empty
// one (folded to upper case for the moment scheme, whose identifiers are
// upper-case hexadecimal and whose host case a URL does not keep), else the
// third path component. "" — with one error line in the core log — when the
// URL has neither, or when the component would not be a single name (it
// decodes to "", ".", "..", or holds "/" or NUL): identifiers are looked up
// and may name files, so they never carry path syntax.
QMCOREENTITIES_EXPORT QString momentID(const QUrl& url);

// The kind a URL names: "image" when it has a non-empty host, else the second
// path component; "" (and one error line) when there are fewer than three
// path components. The scheme is not looked at.
QMCOREENTITIES_EXPORT QString momentType(const QUrl& url);

// The moment URL of a kind and identifier: the image form for exactly
// "image", else the three-slash path form. Valid for non-empty kinds and
// identifiers of unreserved URL characters (letters, digits, "-._~"); any
// other input gives an empty, invalid URL rather than a URL of another shape.
QMCOREENTITIES_EXPORT QUrl urlWithMomentType(const QString& momentType, const QString& momentID);

// The markdown that embeds a URL in an entry body: "![](<absolute string>)".
QMCOREENTITIES_EXPORT QString embeddableEntryString(const QUrl& url);

// The absolute string of a URL as entry text writes it. QUrl lower-cases
// hosts, so a moment URL's host is given back in upper case (the identifier
// it stands for); every other URL is its fully encoded text.
QMCOREENTITIES_EXPORT QString momentURLString(const QUrl& url);

// The path components the platform way: "/" first for an absolute path, then
// each non-empty segment, percent-decoded. Empty for an empty path.
QMCOREENTITIES_EXPORT QStringList urlPathComponents(const QUrl& url);
