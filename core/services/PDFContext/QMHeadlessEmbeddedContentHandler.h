#pragma once
// The views a headless entry view lays over its embedded content. They
// draw nothing themselves: they only give the content its box in the text,
// and a photo and video group keeps its justified layout
// (QMVisualMediaCollectionViewLayout) so that the PDF renderer can break
// pages between its rows, shrink an item, or print it full-bleed.
//
// Thread: the main thread.

#include "qmcoreservices_export.h"
#include "core/services/PDFContext/QMEditorMediaGroupLayout.h"
#include "core/services/PDFContext/QMVisualMediaCollectionViewLayout.h"
#include "core/entities/TextLayout/QMLayoutView.h"

#include <functional>
#include <optional>

class QMCORESERVICES_TESTING_EXPORT QMHeadlessEmbeddedContentHandler final : public QMEmbeddedContentHandler {
public:
    // The size of one photo or video of a group (points; anything not
    // positive counts as 4:3).
    using MediaSizeProvider = std::function<QSizeF(const QMEmbeddedURL& url)>;

    // Box heights of the kinds without a media layout.
    static constexpr double audioHeight = 60;
    static constexpr double pdfAttachmentHeight = 160;
    static constexpr double otherContentHeight = 40;

    QMHeadlessEmbeddedContentHandler(QMEmbeddedURLType type, MediaSizeProvider sizes);

    // A photo and video group's layout; null for other kinds.
    QMVisualMediaCollectionViewLayout* mediaCollectionViewLayout() { return m_isMediaGroup ? &m_mediaLayout : nullptr; }
    const QMEmbeddedURLType& momentType() const { return m_type; }

    QRectF frame() const override { return m_frame; }
    void setFrame(const QRectF& frame) override { m_frame = frame; }
    bool isCurrentlyAttachedToContainer() const override { return m_attached; }
    void addToContainerView() override { m_attached = true; }
    void removeFromSuperview() override { m_attached = false; }
    std::shared_ptr<const QMTextEmbeddedContent> embeddedContent() const override { return m_content; }
    void setEmbeddedContent(std::shared_ptr<const QMTextEmbeddedContent> content) override;
    std::optional<QString> embeddedContentIdentifier() const override { return m_identifier; }
    void setEmbeddedContentIdentifier(const std::optional<QString>& identifier) override { m_identifier = identifier; }
    UpdateStyleHandler updateStyleHandler() const override { return m_styleHandler; }
    void setUpdateStyleHandler(UpdateStyleHandler handler) override { m_styleHandler = std::move(handler); }
    double preferredMaxLayoutWidth() const override { return m_maxWidth; }
    void setPreferredMaxLayoutWidth(double width) override;
    bool shouldNotifyOnContentDidChange() const override { return false; }
    bool needsUpdateStyle() const override { return m_needsUpdateStyle; }
    void setNeedsUpdateStyle(bool needed) override { m_needsUpdateStyle = needed; }
    // Takes the height of the content: a group's layout (computed afresh
    // unless its layout was invalidated with a new one), or the kind's box.
    void updateStyle() override;

private:
    QMEmbeddedURLType m_type;
    bool m_isMediaGroup = false;
    MediaSizeProvider m_sizes;
    QMVisualMediaCollectionViewLayout m_mediaLayout;
    QRectF m_frame;
    bool m_attached = false;
    std::shared_ptr<const QMTextEmbeddedContent> m_content;
    std::optional<QString> m_identifier;
    UpdateStyleHandler m_styleHandler;
    double m_maxWidth = -1;
    bool m_needsUpdateStyle = false;

    double contentHeight();
};

// The group layout of a handler, when it is a headless group view.
QMCORESERVICES_TESTING_EXPORT QMVisualMediaCollectionViewLayout* mediaCollectionViewLayout(
    QMEmbeddedContentHandler& handler);
