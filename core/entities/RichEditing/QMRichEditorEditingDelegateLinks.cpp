// The rich editing delegate's rule for a typed link: a web address typed
// alone on its line and ended with Return or Space gets its preview card,
// as a pasted one does.

#include "core/entities/RichEditing/QMRichEditorEditingDelegate.h"

#include "core/entities/Editor/Content/QMEditorRichContentMutator.h"
#include "core/entities/Editor/Embedded/QMEmbeddedURLFinder.h"
#include "core/entities/Editor/Storage/QMRichTextStorage.h"
#include "core/entities/Editor/Styles/QMTextAttributes.h"
#include "core/entities/Editor/Styles/QMTextLineStyle.h"
#include "core/foundation/Preferences/QMPrefs.h"

bool QMRichEditorEditingDelegate::handleEndOfTypedLink(Range range, const QString& replacement)
{
    if ((replacement != QLatin1String("\n") && replacement != QLatin1String(" ")) || range.length != 0)
        return false;
    QMPrefs* prefs = QMPrefs::sharedPrefs();
    if (!prefs || !prefs->autoExpandURLsForPreview())
        return false;
    const QMRichTextStorage& storage = richStorage();
    const QString& text = storage.string();
    const qsizetype caret = range.location;
    // The caret ends its line, and the line so far is the link alone.
    if (caret <= 0 || caret > text.size() || (caret < text.size() && text.at(caret) != u'\n'))
        return false;
    const qsizetype lineStart = text.lastIndexOf(u'\n', caret - 1) + 1;
    if (lineStart >= caret)
        return false;
    // Addresses in code blocks stay code.
    const std::shared_ptr<const QMTextLineStyle> style
        = lineStyleIn(storage.attribute(QMTextAttributes::lineStyle(), lineStart));
    if (style && style->isCodeBlock())
        return false;
    const QString line = text.mid(lineStart, caret - lineStart);
    QMEmbeddedURLFinder finder(QStringList { QMEmbeddedURLTypePreview });
    finder.setPreviewsAnyWebAddress(true);
    const QList<QMEmbeddedURLFinderResult> found = finder.findEmbeddedURLs(line);
    if (found.size() != 1 || found.first().range.location != 0 || found.first().range.length != line.size())
        return false;
    // The card's own line breaks end the link; the key is then used up.
    const qsizetype before = storage.length();
    mutator().takeRawUrlTextAtRangeAndReplaceOrAddAnyEmbeddedContentObjects(Range(lineStart, line.size()));
    return richStorage().length() != before;
}
