#pragma once
// Exports an entry body document as attributed text and as pasteboard
// representations.

#include "QMCore/Body/QMAttributedString.h"

#include <QFont>
#include <QString>
#include <QVariantMap>

#include <optional>

namespace platform {
class ManagedObjectContext;
}

struct QMEditorStylist {
    std::optional<QFont> baseFont;
};

class QMEditorRichTextExporter {
public:
    QMEditorRichTextExporter(const QString& richTextJSON, bool styling, platform::ManagedObjectContext* momentContext)
        : m_richTextJSON(richTextJSON), m_styling(styling), m_momentContext(momentContext)
    {
    }

    QMEditorStylist& stylist() { return m_stylist; }
    bool defaultMapperUsesTextAttachmentForMoments() const { return m_useTextAttachments; }
    void setDefaultMapperUsesTextAttachmentForMoments(bool value) { m_useTextAttachments = value; }
    platform::ManagedObjectContext* momentContext() const { return m_momentContext; }
    void setMomentContext(platform::ManagedObjectContext* context) { m_momentContext = context; }

    // The document's text; with styling every run carries "font" (the base
    // font). A body that does not decode exports as empty text.
    QMAttributedString exportText() const;
    // Pasteboard type -> value: "public.utf8-plain-text" (plain text) and
    // "com.fernwright.quillmark.richtextjson" (the document).
    QVariantMap exportPasteboardTypes() const;

private:
    QString m_richTextJSON;
    bool m_styling = true;
    platform::ManagedObjectContext* m_momentContext = nullptr;
    bool m_useTextAttachments = false;
    QMEditorStylist m_stylist;
};
