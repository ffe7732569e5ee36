// Loading an entry's text through the shared text cache of a list: the
// cards of the multi-entry views and their measuring card show the same
// entries again and again, and building the text (JSON or markdown parsing)
// is the costly part of showing one.
#include "QMXKit/EditorView/QMXEntryEditorView.h"
#include "QMXKit/Logging/QMXLog.h"
#include "QMXKit/Preferences/QMXPrefs.h"

#include "core/entities/Body/QMEditorRichTextSerialization.h"
#include "core/entities/Editor/Content/QMEditorContentBuilder.h"
#include "core/entities/Entries/Entry/QMEntry.h"
#include "core/entities/Preview/QMEditorTextCache.h"

void QMXEntryEditorView::loadEntryTextThroughCache(QMEntry* entry)
{
    if (const auto cached = m_textCache->attributedStringForEntry(entry)) {
        setAttributedString(*cached);
        return;
    }
    std::optional<platform::AttributedString> text;
    if (entry->usingRichText() && !QMXPrefs::sharedPrefs().dev_forceEditorToUseMarkdown()) {
        const QString json = entry->richTextJSON();
        if (json.isEmpty()) {
            text = platform::AttributedString();
        } else {
            text = QMEditorRichTextSerialization::attributedStringFromJsonString(json);
            if (!text) {
                QMXLogError(
                    "Can't load entry due to QMEditorRichTextSerialization returning nil for entry (%@), loading "
                    "plain-text version and marking it uneditable.",
                    entry->uuid());
                setAttributedString(platform::AttributedString(entry->markdownText()));
                // A text that failed to build is not kept: the next load tries again.
                m_lastLoadFailed = true;
                return;
            }
        }
    } else {
        const QString markdown
            = QMEditorContentBuilder::trimExtraLineSeparatorsBetweenAdjacentImages(entry->markdownText());
        const std::shared_ptr<platform::MutableAttributedString> built
            = m_contentBuilder->textStorageStringFromEntryMarkdownText(markdown);
        text = built ? platform::AttributedString(*built) : platform::AttributedString();
    }
    setAttributedString(*text);
    m_textCache->setAttributedStringForEntry(std::make_shared<const platform::AttributedString>(*text), entry);
}
