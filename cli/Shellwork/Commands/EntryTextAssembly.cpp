// Placing the `new` command's attachments at the "[{attachment}]" and "[{photo}]" placeholders, the
// rest at the end.
#include "Shellwork/Commands/EntryTextAssembly.h"

namespace shellwork {

QString textWithAttachmentReferences(const QString& text, const QStringList& references)
{
    static const QString separator = QStringLiteral("\n\n");
    QStringList pieces;
    for (const QString& piece : text.split(QStringLiteral("[{attachment}]")))
        pieces.append(piece.split(QStringLiteral("[{photo}]")));

    QString result = pieces.first();
    qsizetype next = 1;
    for (const QString& reference : references) {
        result += separator + reference;
        if (next < pieces.size())
            result += separator + pieces.at(next++);
    }
    for (; next < pieces.size(); ++next)
        result += pieces.at(next);
    return result;
}

} // namespace shellwork
