#pragma once
// The two print files of a book, made in a folder of its own: the body
// ("body.pdf", the book's entries as a printed book with its title page
// and summaries) and then the wrap-around cover ("cover.pdf", whose spine
// follows the body's page count). Each file's path, digest and
// availability go into the book, its page count too, both marked not
// uploaded; the caller saves. A book whose files cannot be made keeps
// none of them.
//
// A journal longer than a printed book may be is cut: the renderer ends
// the book near the page limit (the print service's largest page count,
// else 400) and leaves out the entries after it; the files of the cut
// book are kept and the outcome names the limit, so the user can be told.
//
// Main thread; needs the shared data model (the renderer reads the
// entries through it) and the font system.

#include <QString>

#include <functional>
#include <optional>

class QMBook;

class QMXBookPrintFiles {
public:
    struct Outcome {
        // What went wrong; none on success.
        std::optional<QString> failure;
        // When entries were left out: the page limit that cut the book
        // (the book itself may end some pages before it).
        std::optional<qint64> cutAtPageLimit;
    };
    using Completion = std::function<void(const Outcome& outcome)>;

    // `maxPageCount`: the print service's largest page count of a book,
    // when it told one.
    static void make(QMBook& book, const QString& folder, std::optional<qint64> maxPageCount, Completion completion);
    // "PrintFiles/<book uuid>" in the container.
    static QString defaultFolderForBook(const QMBook& book);
};
