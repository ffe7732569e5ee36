#pragma once
// Finds the media embedded in markdown entry text: image links whose target
// is a moment URL, "![...](quillmark-moment:...)", at the start of the text
// or after white space and followed by white space or the end.

#include "QMCore/Body/QMEmbeddedURL.h"

#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>

#include <functional>

struct QMEmbeddedURLFinderResult {
    qsizetype location = 0; // UTF-16 range of the link in the searched text
    qsizetype length = 0;
    QMEmbeddedURL embeddedURL;
};

class QMEmbeddedURLFinder {
public:
    // A finder of every moment kind.
    static QMEmbeddedURLFinder finderForQuillmarkMomentTypes();
    // The kinds of the program's moments.
    static const QStringList& momentTypes();

    // A new finder finds nothing until types are added.
    void addFindTypes(const QStringList& types);
    const QSet<QString>& findTypes() const { return m_findTypes; }

    // In text order.
    QList<QMEmbeddedURLFinderResult> findEmbeddedURLs(const QString& text) const;
    void enumerateEmbeddedURLsInString(
        const QString& text, const std::function<void(const QMEmbeddedURL&, qsizetype location, qsizetype length)>& block) const;
    // The text without the found links (each with the white space before it).
    QString removeEmbeddedURLsInString(const QString& text) const;

private:
    QSet<QString> m_findTypes;
};
