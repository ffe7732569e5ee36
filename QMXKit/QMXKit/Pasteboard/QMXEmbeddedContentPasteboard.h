#pragma once
// One embedded content (a picture, a recording, a group of photos...) on
// the clipboard or in a drag: the file behind it as plain text, for other
// programs, and its own archive, which an editor turns back into the
// content. Main thread only.

#include "qmxkit_export.h"
#include "core/entities/Editor/Embedded/QMTextEmbeddedContent.h"

#include "platform/foundation/QMError.h"
#include "platform/text/AttributedString.h"
#include "platform/ui/Pasteboard.h"

#include <memory>

namespace QMXEmbeddedContentPasteboard {

// The content `text` consists of: one placeholder character carrying an
// embedded content, with nothing but line feeds around it; null otherwise.
QMXKIT_TESTING_EXPORT std::shared_ptr<const QMTextEmbeddedContent> soleEmbeddedContent(
    const platform::AttributedString& text);

// Sets every form the content writes on `item`; a form it cannot make is
// left as the item has it (so plain text already there stays when the
// content has no file).
QMXKIT_TESTING_EXPORT void writeForms(const QMTextEmbeddedContent& content, platform::PasteboardItem& item);

// Whether the pasteboard carries a content's archive.
QMXKIT_TESTING_EXPORT bool hasEmbeddedContent(const platform::Pasteboard& pasteboard);
// The content of the first archive on the pasteboard, decoded through the
// content's own bounded reader; the reader's error for data that is no
// content's archive.
QMXKIT_TESTING_EXPORT QMResult<std::shared_ptr<QMTextEmbeddedContent>> readEmbeddedContent(
    const platform::Pasteboard& pasteboard);

} // namespace QMXEmbeddedContentPasteboard
