#pragma once
// Where the `new` command's attachments go in the entry text: at the
// "[{attachment}]" (or older "[{photo}]") placeholders, in order, each
// reference and the text after it set off by a blank line; attachments
// beyond the placeholders follow at the end, and placeholders beyond the
// attachments disappear.

#include <QString>
#include <QStringList>

namespace shellwork {

QString textWithAttachmentReferences(const QString& text, const QStringList& references);

} // namespace shellwork
