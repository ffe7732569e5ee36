#pragma once
// The two print files of a book, made in a folder of its own: the body
// ("body.pdf", the book's entries as a printed book with its title page
// and summaries) and then the wrap-around cover ("cover.pdf", whose spine
// follows the body's page count). Each file's path, digest and
// availability go into the book, its page count too, both marked not
// uploaded; the caller saves. A book whose files cannot be made keeps
// none of them.
//
// Main thread; needs the shared data model (the renderer reads the
// entries through it) and the font system.

#include <QString>

#include <functional>
#include <optional>

class QMBook;

class QMXBookPrintFiles {
public:
    // None on success, else what went wrong.
    using Completion = std::function<void(const std::optional<QString>& failure)>;

    static void make(QMBook& book, const QString& folder, Completion completion);
    // "PrintFiles/<book uuid>" in the container.
    static QString defaultFolderForBook(const QMBook& book);
};
