#pragma once
// Attachments of rich text written as plain text that points into an
// export's media folders: "![](photos/<md5>.<extension>)" ("videos",
// "audios"; no folder for other kinds; "Unknown" without a digest).

#include "platform/text/AttributedString.h"

#include <optional>

class QMAttachment;
class QMEditorRichTextExporter;

// The link of `attachment`; none without one.
std::optional<platform::AttributedString> QMPlainTextMediaLink(QMAttachment* attachment);
// Replaces the exporter's embedded-content mapper by QMPlainTextMediaLink.
void setupEmbeddedContentMapperForPlainText(QMEditorRichTextExporter& exporter);
