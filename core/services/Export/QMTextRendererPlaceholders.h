#pragma once
// Markup that the HTML renderer makes itself, kept out of the entry's text
// while that text is cleaned: each piece stands in the text as a token of
// letters and digits (which markdown leaves alone) and is put back after.
// The tokens carry a random nonce per render, so an entry cannot forge one.

#include <QList>
#include <QString>

class QMTextRendererPlaceholders {
public:
    QMTextRendererPlaceholders();
    // The token standing for `html`.
    QString add(const QString& html);
    // `text` (cleaned HTML) with every token replaced by its markup; a
    // token inside a tag is dropped.
    QString restore(const QString& text) const;
    bool isEmpty() const { return m_pieces.isEmpty(); }

private:
    QString m_prefix;
    QList<QString> m_pieces;
};
