#pragma once
// An entry's markdown opened in a headless editor as the editor opens it,
// typed into and saved: the road of the markdown round-trip tests.

#include "QMEditorTypingHarness.h"

#include "core/entities/Body/QMRichTextJSONToMarkdownConverter.h"
#include "core/entities/Editor/Content/QMEditorContentBuilder.h"

#include <QUrl>

#include <algorithm>
#include <utility>
#include <vector>

namespace typingtest {

// An entry's markdown in the editor: rendered as the editor renders an
// entry's text, loaded as the editor view loads it, and its marks fixed as
// after loading.
struct OpenedEntry {
    TypingHarness harness;

    explicit OpenedEntry(const QString& markdown)
    {
        QMEditorContentBuilder builder;
        const auto rendered = builder.textStorageStringFromEntryMarkdownText(markdown);
        // As the editor view sets its text: the zero-width spaces the
        // writer puts beside emphasis go.
        harness.delegate.setupStorage(*rendered, false);
        harness.view.mutator().fixer().fixAttributes();
    }

    // One key typed right after the first `anchor` of the text.
    void typeAfter(const QString& anchor, const QString& key)
    {
        const qsizetype found = harness.view.text().indexOf(anchor);
        ASSERT_GE(found, 0) << "no " << anchor.toStdString() << " in " << harness.describe().toStdString();
        const qsizetype caret = found + anchor.size();
        harness.view.setSelectedRange(platform::TextRange(caret, 0));
        harness.view.setTypingAttributes(harness.view.storage().suggestedTypingAttributesForInsertionLocation(caret));
        harness.type(key);
    }

    // One key typed at the end of the text.
    void typeAtEnd(const QString& key)
    {
        const qsizetype caret = harness.view.text().size();
        harness.view.setSelectedRange(platform::TextRange(caret, 0));
        harness.view.setTypingAttributes(harness.view.storage().suggestedTypingAttributesForInsertionLocation(caret));
        harness.type(key);
    }

    // The markdown the editor saves.
    QString saved() const
    {
        return QMRichTextJSONToMarkdownConverter::markdownTextFromTextStorage(harness.view.storage());
    }

    // Each link as "text -> where it opens", "|" between links: its
    // destination, or for an address the editor marked by itself (and that
    // has no destination, which would win), the address its text spells.
    std::string links() const
    {
        const QMTextStorage& storage = harness.view.storage();
        std::vector<std::pair<qsizetype, QString>> found;
        const auto collect = [&](const QString& key) {
            storage.enumerateAttribute(key, platform::TextRange(0, storage.length()),
                platform::EnumerationOptions::Forward, [&](const QVariant& value, platform::TextRange run, bool&) {
                    if (!value.isValid())
                        return;
                    const bool destination = value.typeId() == QMetaType::QUrl;
                    if (!destination && storage.attribute(QMTextAttributes::linkURL(), run.location).isValid())
                        return;
                    const QString text = storage.string().mid(run.location, run.length);
                    const QUrl target = destination ? value.toUrl() : QUrl::fromUserInput(text);
                    found.emplace_back(run.location, text + QStringLiteral(" -> ") + target.toString());
                });
        };
        collect(QMTextAttributes::linkURL());
        collect(QMTextAttributes::autoLinkURL());
        std::sort(found.begin(), found.end());
        QStringList result;
        for (const auto& [location, link] : found)
            result << link;
        return result.join(QStringLiteral(" | ")).toStdString();
    }
};

} // namespace typingtest
