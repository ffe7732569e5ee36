// Entry markdown turned into the editor's text storage string, optionally cut to a number of user-
// perceived characters.
#include "core/entities/Body/QMMarkdownToEditorText.h"

#include "core/entities/Editor/Content/QMEditorContentBuilder.h"

std::shared_ptr<platform::MutableAttributedString> QMMarkdownToEditorText::textStorageString(
    QMEditorContentBuilder& builder, const QString& markdown, std::optional<qsizetype> maxLength)
{
    return builder.textStorageStringFromEntryMarkdownText(markdown, maxLength);
}

std::shared_ptr<platform::MutableAttributedString> QMMarkdownToEditorText::textStorageString(
    const QString& markdown, std::optional<qsizetype> maxLength)
{
    QMEditorContentBuilder builder;
    return textStorageString(builder, markdown, maxLength);
}
