#pragma once
// The steps of the entry HTML renderer's pipeline (QMTextRenderer), as bits.

#include <cstdint>

using QMTextRenderOptions = std::uint64_t;

enum QMTextRenderOption : QMTextRenderOptions {
    // Markdown to HTML (else plain paragraphs); also makes the title a header.
    QMTextRenderOptionMarkdown = 0x1,
    // The entry's title line is emphasised.
    QMTextRenderOptionBoldTitle = 0x2,
    // Embedded attachments become the attachment block's HTML (else removed).
    QMTextRenderOptionEmbedAttachments = 0x4,
    // Links to embeddable outside media become their player markup.
    QMTextRenderOptionEmbedExternalMedia = 0x8,
    // Each entry is wrapped in its header and footer.
    QMTextRenderOptionHeaderFooter = 0x10,
    // The single-entry header has no link around the date.
    QMTextRenderOptionNoHeaderLink = 0x20,
    // Hashtags become filter links.
    QMTextRenderOptionLinkHashtags = 0x40,
    // Each embedded attachment links to its entry.
    QMTextRenderOptionLinkAttachments = 0x80,
    // Entries of earlier years get a years-ago label on several-entry pages.
    QMTextRenderOptionYearsAgoLabel = 0x200,
    // No tag list after the body.
    QMTextRenderOptionOmitTags = 0x400,
};
