#pragma once
// The title page of a PDF book or of a PDF of entries: the volume line,
// subtitle, title and author as one centred block a fifth of the way down
// the page, and a four-line colophon resting on the bottom margin. A page of
// its own, never numbered.

#include "qmcoreservices_export.h"
#include "core/services/PDFContext/QMPDFContent.h"

#include <QFont>
#include <QString>

#include <optional>

class QMBook;

class QMCORESERVICES_TESTING_EXPORT QMPDFContentTitlePage final : public QMPDFContent {
public:
    // A missing field draws nothing, not even an empty line.
    std::optional<QString> title;
    std::optional<QString> author;
    std::optional<QString> subtitle;
    std::optional<QString> volume;
    QString bookDescription = QStringLiteral("Quillmark Book");
    QString website = defaultWebsite();
    QString bookVersionNumber = QStringLiteral("Presswick 1.0");

    // The product's web address, the colophon's last line.
    static QString defaultWebsite();

    // A page filled from the book; the colophon fields keep their defaults.
    static QMPDFContentTitlePage from(QMBook& book);
    // The volume line from the book's place in its series (numbered from 1;
    // kept as it was without a series), then the book's title, author and
    // subtitle (none where the book has none). Runs on the book's queue.
    void updateFromBook(QMBook& book);

    // Closes the open page, draws this page and closes it, all without page
    // numbers; a page error is returned with the log indentation restored.
    QMPDFStatus drawContent(QMPDFContext& context) const override;

    // "m.<app version>.<app build>.c.<core version>.<core build>", "?" for a
    // missing value.
    static QString buildVersionString();

    // The texts as drawn: the upper block (lines joined by "\n") and the
    // colophon's four lines.
    QString upperBlockText() const;
    QString colophonText() const;
    // Lato Bold at 6 points, the colophon's font.
    static QFont colophonFont();
};
