#pragma once
// Entry markdown to the editor's attributed text, optionally cut to a number
// of user-perceived characters: used for entries that hold markdown only,
// for template markdown and for markdown handed to the editor.
//
// The markdown's line breaks are normalised ("\n", U+FFFC, "\n" becomes
// "\n"; "\r\n" and lone "\r" become "\n"), the text is split into editor
// segments and each segment's text (an embedded object as its three-
// character placeholder) is appended in order. With a limit the result is
// cut after the first `maxLength` grapheme clusters as soon as it reaches
// them and later segments are not rendered; a cut never splits a surrogate
// pair or a composed character. A limit of 0 gives an empty text.
//
// The conversion is the content builder's
// textStorageStringFromEntryMarkdownText(markdown, optionalMaxLength); these
// entry points name it for code outside the editor.
//
// Runs on the caller's thread (a builder is used by one thread at a time).

#include "qmcoreentities_export.h"
#include "platform/text/AttributedString.h"

#include <QString>

#include <memory>
#include <optional>

class QMEditorContentBuilder;

class QMCOREENTITIES_TESTING_EXPORT QMMarkdownToEditorText {
public:
    // `maxLength` must not be negative. Never null.
    static std::shared_ptr<platform::MutableAttributedString> textStorageString(
        QMEditorContentBuilder& builder, const QString& markdown, std::optional<qsizetype> maxLength = std::nullopt);
    // The same through a builder made for the call.
    static std::shared_ptr<platform::MutableAttributedString> textStorageString(
        const QString& markdown, std::optional<qsizetype> maxLength = std::nullopt);
};
