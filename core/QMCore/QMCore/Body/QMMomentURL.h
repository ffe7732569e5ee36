#pragma once
// Moment URLs name an attachment of the program: "quillmark-moment://<id>"
// for photos, "quillmark-moment:///<kind>/<id>" (or with one slash) for the
// other kinds ("audio", "video", "pdfAttachment").

#include <QString>
#include <QUrl>

inline const QString QMMomentURLScheme = QStringLiteral("quillmark-moment");

// The kind: "image" for the host form, else the second path component;
// "" when the URL has neither.
QString momentType(const QUrl& url);
// The identifier: the host (in upper case: a URL keeps no case in its host,
// and identifiers are upper-case hexadecimal), else the third path
// component; "" when none.
QString momentID(const QUrl& url);
// The markdown that embeds `url` in an entry body: "![](<url>)".
QString embeddableEntryString(const QUrl& url);
// The text of a moment URL, its identifier in upper case.
QString momentURLString(const QUrl& url);
// The moment URL of an attachment kind and identifier.
QUrl momentURLWithType(const QString& momentType, const QString& identifier);
