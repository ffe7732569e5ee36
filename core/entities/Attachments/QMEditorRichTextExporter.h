#pragma once
// Exports the editor's attributed text (or a range of it) in forms other
// programs understand: standard attributed text (fonts, paragraph styles,
// text lists, links, text attachments), plain text and pasteboard data.
// The editor's own attributes never leave the exporter.
//
// An exporter is configured through its fields and may export any number of
// times; every export works on a fresh copy of the range and never changes
// richText(). All work, the moment look-ups in momentContext() included, is
// synchronous on the caller's thread (the queue of momentContext()).

#include "qmcoreentities_export.h"
#include "core/entities/Editor/Storage/QMRichTextStorage.h"
#include "core/entities/Editor/Styles/QMTextStylist.h"
#include "core/entities/Editor/Embedded/QMEmbeddedURL.h"

#include "platform/foundation/QMError.h"
#include "platform/text/AttributedString.h"

#include <QByteArray>
#include <QString>
#include <QVariantMap>

#include <functional>
#include <memory>
#include <optional>

namespace platform {
class ManagedObjectContext;
}

class QMAttachment;
class QMTextEmbeddedContent;

// Pasteboard types the exporter writes.
inline const QString QMArchivedAttributedStringPasteboardType
    = QStringLiteral("com.quillmarkapp.archived-attributed-string");
inline const QString QMPasteboardTypeRTF = QStringLiteral("public.rtf");
inline const QString QMPasteboardTypeJPEG = QStringLiteral("public.jpeg");
inline const QString QMPasteboardTypeUTF8PlainText = QStringLiteral("public.utf8-plain-text");
// The file type of a text attachment whose attachment names none.
inline const QString QMUTTypeData = QStringLiteral("public.data");

// What the media storage holds for an attachment: the file's bytes, the
// thumbnail's bytes and the file's uniform type identifier (each may be
// empty).
struct QMStoredAttachmentContents {
    QByteArray data;
    QByteArray thumbnailData;
    QString utiType;
};
// Reads an attachment's contents; none when it has no stored file.
using QMAttachmentContentsReader = std::function<std::optional<QMStoredAttachmentContents>(QMAttachment&)>;

class QMCOREENTITIES_EXPORT QMEditorRichTextExporter {
public:
    // Option set over a signed raw value.
    enum ExportOption : qint64 {
        // Linked text becomes "[text](url)"; no platform link survives.
        linksAsMarkdown = 1,
        // List markers are written into the text instead of text lists.
        listMarkersAsText = 2,
    };
    using ExportOptions = qint64;
    static constexpr ExportOptions noOptions = 0;
    static constexpr ExportOptions plainTextOptions = linksAsMarkdown | listMarkersAsText;

    using EmbeddedContentMapper = std::function<std::optional<platform::AttributedString>(
        const QMEmbeddedURLRef& url, QMAttachment* attachment)>;

    // init(with:): an exporter over `richText`. The stylist: fixed header
    // sizes, rich-text mode, base font the system font of 12 points, the
    // default paragraph style, no special paragraph styling, no
    // strikethrough of checked items.
    explicit QMEditorRichTextExporter(std::shared_ptr<QMRichTextStorage> richText);
    QMEditorRichTextExporter(QMEditorRichTextExporter&&) noexcept;
    QMEditorRichTextExporter& operator=(QMEditorRichTextExporter&&) noexcept;
    ~QMEditorRichTextExporter();

    // ---- Fields ----
    const EmbeddedContentMapper& embeddedContentMapper() const { return m_embeddedContentMapper; }
    void setEmbeddedContentMapper(EmbeddedContentMapper mapper) { m_embeddedContentMapper = std::move(mapper); }
    // The mapper of plain-text exports: an attachment becomes text that
    // points into the export's media folders, "![](photos/<md5>.<extension>)"
    // ("videos", "audios"; no folder for other kinds; "Unknown" without a
    // digest); nothing without an attachment. Both are defined with the
    // plain-text export, which knows the folders (Export/QMPlainTextMediaLinks.cpp).
    void setupEmbeddedContentMapperForPlainText();
    static std::optional<platform::AttributedString> plainTextMediaLink(QMAttachment* attachment);
    // Fixed after creation; callers may change its settings.
    QMTextStylist& stylist() { return *m_stylist; }
    const QMTextStylist& stylist() const { return *m_stylist; }
    platform::ManagedObjectContext* momentContext() const { return m_momentContext; }
    void setMomentContext(platform::ManagedObjectContext* context) { m_momentContext = context; }
    bool defaultMapperUsesTextAttachmentForMoments() const { return m_defaultMapperUsesTextAttachmentForMoments; }
    void setDefaultMapperUsesTextAttachmentForMoments(bool value)
    {
        m_defaultMapperUsesTextAttachmentForMoments = value;
    }
    const std::shared_ptr<QMRichTextStorage>& richText() const { return m_richText; }
    void setRichText(std::shared_ptr<QMRichTextStorage> richText);
    // Not found (the default) or an empty length: the whole text. A range
    // reaching beyond the text is clipped to it.
    platform::TextRange exportRange() const { return m_exportRange; }
    void setExportRange(platform::TextRange range) { m_exportRange = range; }
    // How attachment bytes are read; defaults to defaultAttachmentContentsReader().
    const QMAttachmentContentsReader& attachmentContentsReader() const { return m_attachmentContentsReader; }
    void setAttachmentContentsReader(QMAttachmentContentsReader reader)
    {
        m_attachmentContentsReader = std::move(reader);
    }

    // The process-wide reader new exporters take: the one installed, else
    // storedAttachmentContents.
    static QMAttachmentContentsReader defaultAttachmentContentsReader();
    // The attachment's stored file, its thumbnail's bytes and its type
    // identifier; none when neither file is there.
    static std::optional<QMStoredAttachmentContents> storedAttachmentContents(QMAttachment& attachment);
    static void setDefaultAttachmentContentsReader(QMAttachmentContentsReader reader);

    // ---- Export ----
    // exportRange() clipped to the text (see exportRange()).
    platform::TextRange effectiveExportRange() const;
    // The range as standard attributed text; never fails (an empty range
    // gives empty text).
    platform::MutableAttributedString exportText(ExportOptions options) const;
    platform::MutableAttributedString exportText() const { return exportText(noOptions); }
    // The characters of exportText(plainTextOptions).
    QString exportPlainText() const;
    // Pasteboard type -> value (QByteArray or QString): the archived editor
    // text, RTF, JPEG of the last photo moment of the range (when exported
    // text holds attachments and momentContext() is set) and plain text. A
    // representation that cannot be made is left out. There is no RTFD
    // form: nothing on this platform writes or reads it.
    QVariantMap exportPasteboardTypes() const;

    // The export text of one embedded content (its URLs' texts joined by
    // line feeds); none for a content without URLs.
    std::optional<platform::AttributedString> attributedString(const QMTextEmbeddedContent& content) const;
    // The default text of one embedded URL: a moment's text attachment (see
    // defaultMapperUsesTextAttachmentForMoments()) or empty text; "---" for a
    // horizontal rule; a code block's markdown; else the URL text.
    platform::AttributedString defaultAttributedString(const QMEmbeddedURLRef& url, QMAttachment* attachment) const;
    // "\n", U+FFFC carrying a text attachment of the attachment's bytes (its
    // thumbnail's when it has no file) and type ("public.data" when it has
    // none), "\n"; none without an attachment or bytes.
    std::optional<platform::AttributedString> textAttachmentString(QMAttachment* attachment) const;

private:
    EmbeddedContentMapper m_embeddedContentMapper;
    std::unique_ptr<QMTextStylist> m_stylist;
    platform::ManagedObjectContext* m_momentContext = nullptr;
    bool m_defaultMapperUsesTextAttachmentForMoments = false;
    std::shared_ptr<QMRichTextStorage> m_richText;
    platform::TextRange m_exportRange = platform::TextRange::notFound();
    QMAttachmentContentsReader m_attachmentContentsReader;

    // The JPEG bytes of the last photo moment in the effective range; empty
    // when there is none.
    QByteArray lastPhotoJPEGData(platform::TextRange range) const;

    // The steps of exportText, in their order.
    // Whether `range` starts or ends inside a list item (which then gets no marker).
    bool cutsListItem(platform::TextRange range) const;
    void addListMarkers(
        platform::MutableAttributedString& result, ExportOptions options, bool firstItemIsPartial) const;
    // Atomic units and embedded contents become their export texts.
    void replaceAtomicUnits(platform::MutableAttributedString& result) const;
    void replaceEmbeddedContents(platform::MutableAttributedString& result) const;
};
