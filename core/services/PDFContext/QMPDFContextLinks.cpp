// Links of the entry text as PDF link annotations over the lines that hold
// them, one per line fragment a link runs through.
//
// A link is read as the editor holds it: the stylist's clickable link where
// the text was styled, else the editor's own link target or an address
// marked as an automatic link.

#include "core/entities/Editor/Embedded/QMURLUtilities.h"
#include "core/entities/Editor/Storage/QMRichTextStorage.h"
#include "core/entities/Editor/Styles/QMTextAttributes.h"
#include "core/services/PDFContext/QMPDFContext.h"
#include "core/services/PDFContext/QMPDFLinkAnnotation.h"
#include "core/entities/TextLayout/QMRichLayoutManager.h"
#include "core/foundation/Types/QMLinkSchemes.h"

namespace {

QUrl linkTargetOfRun(const platform::TextAttributes& attributes, const QString& runText)
{
    if (const auto styled = attributes.find(platform::AttributeName::link); styled != attributes.end())
        return allowedLinkURLFromValue(*styled);
    if (const auto target = attributes.find(QMTextAttributes::linkURL()); target != attributes.end())
        return allowedLinkURLFromValue(*target);
    if (QMTextAttributes::flag(attributes, QMTextAttributes::autoLinkURL())) {
        QUrl url = QMURLUtilities::URLByEscapingString(runText).value_or(QUrl());
        if (!url.isEmpty() && url.scheme().isEmpty())
            url = QUrl(QStringLiteral("http://") + url.toString(QUrl::FullyEncoded));
        return isAllowedLinkURL(url) ? url : QUrl();
    }
    return {};
}

} // namespace

void QMPDFContext::drawEntryLinks(QPainter& painter, const QRectF& viewRect, const QPointF& topLeft)
{
    QMRichTextStorage& storage = view().textStorage();
    QMRichLayoutManager& layoutManager = view().layoutManager();
    const qsizetype length = storage.length();
    if (length == 0)
        return;
    const QString text = storage.string();
    const QPointF origin(topLeft.x(), topLeft.y() - viewRect.top());
    std::vector<std::pair<platform::TextRange, QUrl>> links;
    storage.enumerateAttributes(platform::TextRange(0, length), platform::EnumerationOptions::Forward,
        [&](const platform::TextAttributes& attributes, platform::TextRange run, bool&) {
            const QUrl url = linkTargetOfRun(attributes, text.mid(run.location, run.length));
            if (url.isEmpty())
                return;
            // Neighbouring runs of one link (other attributes changing inside it) count once.
            if (!links.empty() && links.back().second == url && links.back().first.end() == run.location)
                links.back().first.length += run.length;
            else
                links.emplace_back(run, url);
        });
    for (const auto& [run, url] : links) {
        layoutManager.enumerateLineFragmentsForGlyphRange(
            run, [&](QRectF fragment, QRectF, platform::TextContainer& container, platform::TextRange line, bool&) {
                if (fragment.bottom() <= viewRect.top() || fragment.top() >= viewRect.bottom())
                    return;
                const QRectF linkRect
                    = layoutManager.boundingRectForGlyphRange(run.intersection(line), container).intersected(viewRect);
                drawLinkAnnotation(painter, linkRect.translated(origin), url);
            });
    }
}
