// The link preview card in an entry: picture, title, description and host, opened on click, with a
// menu.
#include "QMXKit/EditorControls/QMXEditorURLPreviewView.h"

#include "QMXKit/Controls/QMXImageViews.h"
#include "QMXKit/Localization/QMXKitLocalizedString.h"

#include "core/entities/Editor/Embedded/QMEmbeddedURL.h"
#include "core/entities/Editor/Embedded/QMEmbeddedURLAttributeFinder.h"
#include "core/entities/Editor/Embedded/QMEmbeddedURLFinder.h"
#include "core/entities/Editor/Embedded/QMTextEmbeddedContent.h"
#include "core/entities/Editor/Styles/QMTextEmbeddedContentStyle.h"

#include "platform/ui/commands/BodyEditing.h"
#include "platform/ui/text/Mnemonics.h"
#include "platform/ui/Pasteboard.h"
#include "platform/web/WebView.h"
#include "platform/uniformtypes/TypeIdentifiers.h"

#include <QDesktopServices>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QProgressBar>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

// The picture's side is also the height of the whole link face, and elideTexts works out the text
// column and the line count from it.
constexpr int previewCardImageSide = 96;
constexpr int previewHostLineHeight = 28;
constexpr int previewPadding = 10;
// The busy bar is a thin line in the picture's fixed square.
constexpr int previewBusyBarHeight = 6;
constexpr int videoSiteHeight = 148;
constexpr int musicSiteHeight = 80;
// The video players' 16 : 9 at their fixed height.
constexpr int videoSiteWidth = videoSiteHeight * 16 / 9;

enum class Face { none, web, link };

// The web face's size for `link`, none for a link of no player site.
std::optional<QSize> webFaceSizeFor(const QUrl& link, int cardWidth)
{
    // An unknown site is mapped to instagram, which has no player here, so both end in "no web
    // face" and the link gets the card with texts.
    switch (QMEmbeddedURLFinder::knownURLType(link).value_or(QMKnownSiteType::instagram)) {
    case QMKnownSiteType::youTube:
    case QMKnownSiteType::vimeo:
        // The height stays 148 even where the card is narrower than the player's 263: a card 200
        // wide gets 200 × 148.
        return QSize(std::min(videoSiteWidth, cardWidth), videoSiteHeight);
    case QMKnownSiteType::spotify:
    case QMKnownSiteType::spotifyPlaylist:
        return QSize(cardWidth, musicSiteHeight);
    case QMKnownSiteType::instagram:
        break;
    }
    return std::nullopt;
}

} // namespace

QMXEditorURLPreviewView* QMXEditorURLPreviewView::instantiate()
{
    return new QMXEditorURLPreviewView();
}

// The link face is declared before the picture, the bar and the labels in the class, so it exists
// when they take it as their parent. Keep that order when adding members.
QMXEditorURLPreviewView::QMXEditorURLPreviewView(QWidget* parent)
    : QMXEmbeddedContentView(700, true, false, parent)
    , m_webFace(new QWidget(this))
    , m_linkFace(new QWidget(this))
    , m_mainImage(new ScaleAspectFillImageView(m_linkFace))
    , m_progressIndicator(new QProgressBar(m_linkFace))
    , m_siteNameTF(new QLabel(m_linkFace))
    , m_titleTF(new QLabel(m_linkFace))
    , m_linkButton(new QToolButton(this))
{
    setObjectName(QStringLiteral("QMXEditorURLPreviewView"));
    setCursor(Qt::PointingHandCursor);
    auto* base = new QVBoxLayout(this);
    base->setContentsMargins(0, 0, 0, 0);
    base->setSpacing(0);
    auto* web = new QHBoxLayout(m_webFace);
    web->setContentsMargins(0, 0, 0, 0);
    // The web view is later inserted before this stretch, which keeps a player narrower than the
    // card at the left edge.
    web->addStretch(1);
    m_webFace->hide();
    base->addWidget(m_webFace);
    base->addWidget(m_linkFace);

    auto* face = new QHBoxLayout(m_linkFace);
    face->setContentsMargins(0, 0, previewPadding, 0);
    face->setSpacing(previewPadding);
    m_mainImage->setFixedSize(previewCardImageSide, previewCardImageSide);
    m_mainImage->setRadius(6);
    face->addWidget(m_mainImage, 0, Qt::AlignTop);
    // A busy bar: no range, so it keeps moving until the picture is in.
    m_progressIndicator->setRange(0, 0);
    m_progressIndicator->setTextVisible(false);
    m_progressIndicator->setFixedSize(previewCardImageSide - 2 * previewPadding, previewBusyBarHeight);
    face->addWidget(m_progressIndicator, 0, Qt::AlignVCenter);
    auto* texts = new QVBoxLayout;
    texts->setContentsMargins(0, previewPadding, 0, previewPadding);
    texts->setSpacing(4);
    QFont siteFont = m_siteNameTF->font();
    siteFont.setBold(true);
    m_siteNameTF->setFont(siteFont);
    m_siteNameTF->setObjectName(QStringLiteral("siteNameTF"));
    m_titleTF->setObjectName(QStringLiteral("titleTF"));
    m_titleTF->setWordWrap(true);
    m_titleTF->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    QPalette secondary = m_titleTF->palette();
    secondary.setColor(QPalette::WindowText, palette().color(QPalette::PlaceholderText));
    m_titleTF->setPalette(secondary);
    // Title and description come from outside pages, so plain text keeps any markup in them from
    // being interpreted. Mouse events pass through the labels to the card, whose handlers open the
    // link.
    for (QLabel* label : { m_siteNameTF, m_titleTF }) {
        label->setTextFormat(Qt::PlainText);
        label->setAttribute(Qt::WA_TransparentForMouseEvents);
    }
    texts->addWidget(m_siteNameTF);
    texts->addWidget(m_titleTF, 1);
    face->addLayout(texts, 1);

    m_linkButton->setObjectName(QStringLiteral("linkButton"));
    m_linkButton->setAutoRaise(true);
    m_linkButton->setToolButtonStyle(Qt::ToolButtonTextOnly);
    m_linkButton->setCursor(Qt::ArrowCursor);
    m_linkButton->setFixedHeight(previewHostLineHeight);
    m_linkButton->setToolTip(QMXKitLocalizedString(QStringLiteral("Copy, share or delete the link")));
    connect(m_linkButton, &QToolButton::clicked, this, [this] { presentMenu(m_linkButton); });
    auto* hostLine = new QHBoxLayout;
    hostLine->setContentsMargins(previewPadding / 2, 0, previewPadding / 2, 0);
    hostLine->addWidget(m_linkButton);
    hostLine->addStretch(1);
    base->addLayout(hostLine);

    resize(700, cardHeight());
    // Run once without content, so that both faces and the host button start hidden.
    recalculateFaces();
}

void QMXEditorURLPreviewView::setTextInset(double inset)
{
    // updateContent loads a player page afresh, so an unchanged inset must not get that far.
    if (inset == m_textInset)
        return;
    m_textInset = inset;
    updateContent();
}

QUrl QMXEditorURLPreviewView::url() const
{
    const std::shared_ptr<const QMTextEmbeddedContent> content = embeddedContent();
    const QMEmbeddedURLRef first = content ? content->embeddedURL() : nullptr;
    return first ? first->url() : QUrl();
}

QString QMXEditorURLPreviewView::siteNameText() const
{
    // The full text, where the label may hold a shortened one.
    return m_siteName;
}
QString QMXEditorURLPreviewView::descriptionText() const
{
    return m_description;
}
QString QMXEditorURLPreviewView::hostText() const
{
    return m_linkButton->text();
}
bool QMXEditorURLPreviewView::isLinkFaceShown() const
{
    // isHidden reports the card's own choice of face; isVisible would also be false while the card
    // itself is not on screen.
    return !m_linkFace->isHidden();
}
bool QMXEditorURLPreviewView::isImageShown() const
{
    return !m_mainImage->isHidden();
}
bool QMXEditorURLPreviewView::isSpinnerShown() const
{
    return !m_progressIndicator->isHidden();
}
bool QMXEditorURLPreviewView::isWebFaceShown() const
{
    return !m_webFace->isHidden();
}
QSize QMXEditorURLPreviewView::webFaceSize() const
{
    return m_webView ? m_webView->size() : m_webFace->size();
}

// Makes the web view on first use and keeps it for the card's life, as a child of the web face.
platform::WebView& QMXEditorURLPreviewView::ensureWebView()
{
    if (!m_webView) {
        platform::WebViewSettings settings;
        settings.javaScriptEnabled = true; // the players run on their scripts
        m_webView = platform::WebView::make(settings, m_webFace);
        m_webView->setAccessibleName(QMXKitLocalizedString(QStringLiteral("Player")));
        // Clearing the flag turns the timeout still pending for this page into a no-op.
        connect(m_webView, &platform::WebView::loadFinished, this, [this] { m_pageLoading = false; });
        static_cast<QHBoxLayout*>(m_webFace->layout())->insertWidget(0, m_webView);
    }
    return *m_webView;
}

void QMXEditorURLPreviewView::embeddedContentDidChange(const std::shared_ptr<const QMTextEmbeddedContent>& previous)
{
    const std::shared_ptr<const QMTextEmbeddedContent> current = embeddedContent();
    // An equal object in a new pointer changes nothing on the card, and returning here spares a
    // player page from being loaded again.
    if (previous && current && previous->isEqual(*current))
        return;
    updateContent();
}

// Brings the player page in line with the content, then the faces, then asks for a new style. Each
// page load gets its own serial, by which a late timeout can tell whether it still concerns the
// current page.
void QMXEditorURLPreviewView::updateContent()
{
    updateGeometry();
    const std::shared_ptr<const QMTextEmbeddedContent> content = embeddedContent();
    const QMEmbeddedURLRef first = content ? content->embeddedURL() : nullptr;
    if (!first || (!first->embeddableHtml() && !first->contentURL())) {
        // A new serial disarms the timeout of the page that is being dropped.
        ++m_pageLoadSerial;
        m_pageLoading = false;
        // This URL is set only together with making the web view, so emptying the page here never
        // starts a web view just to clear it.
        if (m_previouslyLoadedURL) {
            m_previouslyLoadedURL.reset();
            ensureWebView().setHtml(QString());
        }
    } else if (const std::optional<QUrl>& page = first->contentURL()) {
        m_previouslyLoadedURL = *page;
        QMap<QByteArray, QByteArray> headers;
        const QVariantMap attributes = first->attributes().value_or(QVariantMap());
        if (attributes.value(QMEmbeddedURLAttributeKnownSiteName).toString() == QMKnownSiteName::youTube())
            headers.insert("Referer", "https://www.youtube.com/");
        platform::WebView& web = ensureWebView();
        web.load(*page, headers);
        m_pageLoading = true;
        // If page A has serial 1 and page B replaces it with serial 2, A's timer finds 1 ≠ 2 and
        // leaves B alone, however long B still needs.
        const quint64 serial = ++m_pageLoadSerial;
        // With the card as context object, the timer's call is dropped when the card is destroyed
        // first.
        QTimer::singleShot(m_pageLoadTimeout, this, [this, serial] {
            if (serial != m_pageLoadSerial || !m_pageLoading || !m_webView)
                return;
            m_pageLoading = false;
            // Forgetting the URL keeps previouslyLoadedURL from naming a page that was given up.
            m_previouslyLoadedURL.reset();
            m_webView->setHtml(QString());
        });
    }
    // Comes after the load, because a web view made above must already exist to be given its fixed
    // size.
    recalculateFaces();
    setNeedsUpdateStyle(true);
}

// Picks what stands above the host line, in this order: nothing without an object, the player for
// a known site, the texts if there is a title or description, else the host line alone. It can be
// called repeatedly and loads no page.
void QMXEditorURLPreviewView::recalculateFaces()
{
    const std::shared_ptr<const QMTextEmbeddedContent> content = embeddedContent();
    const QMEmbeddedURLRef first = content ? content->embeddedURL() : nullptr;
    const QUrl link = first ? first->url() : QUrl();
    // A link without a host, such as a mailto link, is shown whole.
    m_linkButton->setText(
        platform::titleShowing(link.host().isEmpty() ? link.toString() : link.host()) + QStringLiteral("  \u25BE"));
    m_linkButton->setHidden(!first);
    if (!first) {
        m_linkFace->hide();
        m_webFace->hide();
        return;
    }
    // With no width offered yet, 1 stands in for 0, so the player's size stays positive.
    if (const std::optional<QSize> player = webFaceSizeFor(link, std::max(1, int(preferredMaxLayoutWidth())))) {
        m_linkFace->hide();
        m_webFace->show();
        m_webFace->setFixedHeight(player->height());
        if (m_webView)
            m_webView->setFixedSize(*player);
        return;
    }
    m_webFace->hide();
    const std::shared_ptr<QMEmbeddedURLAttributeFinder> finder = first->attrFinder();
    const QString title = finder ? finder->title() : QString();
    const QString description = finder ? finder->description() : QString();
    // The stored texts are cleared too, so a later resize does not bring back those of an earlier
    // link.
    if (title.isEmpty() && description.isEmpty()) {
        m_linkFace->hide();
        m_siteName.clear();
        m_description.clear();
        return;
    }
    m_linkFace->show();
    // Reached with an empty title only when there is a description, which then stands below the
    // loading text.
    m_siteName = title.isEmpty() ? QMXKitLocalizedString(
                     QStringLiteral("Loading Preview..."), QStringLiteral("Text for when a url description is loading"))
                                 : title;
    m_description = description;
    const std::optional<QImage> image = finder ? finder->image() : std::nullopt;
    m_mainImage->setImage(image.value_or(QImage()));
    // A picture at hand wins over the state, which is looked at only without one.
    if (image) {
        m_mainImage->show();
        m_progressIndicator->hide();
    } else {
        switch (finder ? finder->imageState() : QMEmbeddedURLImageState::unknown) {
        case QMEmbeddedURLImageState::unknown:
        // With picture and bar both hidden, elideTexts gives their room to the texts.
        case QMEmbeddedURLImageState::noImage:
            m_progressIndicator->hide();
            m_mainImage->hide();
            break;
        case QMEmbeddedURLImageState::fetchingImage:
            m_mainImage->hide();
            m_progressIndicator->show();
            break;
        case QMEmbeddedURLImageState::hasImage:
            break;
        }
    }
    // Has to come last: it reads which of picture and bar is hidden, and the texts stored above.
    elideTexts();
}

// Shortens the stored full texts into the labels. As it never starts from a label's own text, a
// card that grows wider shows more again.
void QMXEditorURLPreviewView::elideTexts()
{
    // The text column's width follows from the card's own, so the texts are
    // right before the layout has placed the labels.
    const bool picture = !m_mainImage->isHidden() || !m_progressIndicator->isHidden();
    if (QLayout* face = m_linkFace->layout())
        face->setContentsMargins(picture ? 0 : previewPadding, 0, previewPadding, 0);
    // At a width of 700 the column is 700 - 106 - 10 = 584 with a picture or bar and 700 - 10 - 10
    // = 680 without. It never goes below 40, even on a very narrow card.
    const int column
        = std::max(40, width() - (picture ? previewCardImageSide + previewPadding : previewPadding) - previewPadding);
    m_siteNameTF->setText(m_siteNameTF->fontMetrics().elidedText(m_siteName, Qt::ElideRight, column));
    // The description keeps to the lines its box has room for.
    const QFontMetrics metrics = m_titleTF->fontMetrics();
    // What is left of 96 after the paddings, one line for the title and the gap of 4 is divided
    // into lines. With a font height and line spacing of 16 that is 56 / 16, so 3 lines; a large
    // font still gets one.
    const int lines
        = std::max(1, (previewCardImageSide - 2 * previewPadding - metrics.height() - 4) / metrics.lineSpacing());
    // Elision works on one long line, so the budget is all lines together, less about four
    // characters for each, since word wrap leaves line ends unfilled. With a column of 584, 3
    // lines and characters 7 wide, that is 1752 - 84 = 1668.
    m_titleTF->setText(
        metrics.elidedText(m_description, Qt::ElideRight, column * lines - metrics.averageCharWidth() * 4 * lines));
}

// Depends on the faces as recalculateFaces left them: 148 + 28 = 176 for a video player, 80 + 28 =
// 108 for a music player, 96 + 28 = 124 with texts, and 28 for the host line alone.
int QMXEditorURLPreviewView::cardHeight() const
{
    if (!m_webFace->isHidden())
        return m_webFace->height() + previewHostLineHeight;
    return (m_linkFace->isHidden() ? 0 : previewCardImageSide) + previewHostLineHeight;
}

QSize QMXEditorURLPreviewView::sizeHint() const
{
    return QSize(int(preferredMaxLayoutWidth()), cardHeight());
}

void QMXEditorURLPreviewView::updateStyle()
{
    setNeedsUpdateStyle(false);
    // The faces are chosen again before the height is read, since the offered width or the fetched
    // preview may have changed since the last content change.
    recalculateFaces();
    const double width = preferredMaxLayoutWidth();
    const double height = cardHeight();
    applyStyle([width, height](QMMutableTextEmbeddedContentStyle& style) { style.setSize(QSizeF(width, height)); });
}

void QMXEditorURLPreviewView::clicked()
{
    const QUrl link = url();
    // Only web addresses leave the editor; anything else stays text.
    const QString scheme = link.scheme().toLower();
    if (link.isEmpty() || (scheme != QLatin1String("http") && scheme != QLatin1String("https")))
        return;
    // A set opener replaces the desktop's handler entirely, but it too gets only http and https
    // links.
    if (linkOpener)
        linkOpener(link);
    else
        QDesktopServices::openUrl(link);
}

void QMXEditorURLPreviewView::copyUrl()
{
    const QUrl link = url();
    // Returning before the pasteboard is cleared leaves the user's earlier copy in place when
    // there is no link.
    if (link.isEmpty())
        return;
    platform::Pasteboard& pasteboard = platform::Pasteboard::general();
    pasteboard.clearContents();
    // The fully encoded form keeps spaces and non-ASCII characters percent-encoded, so the pasted
    // text is one unbroken address.
    pasteboard.setString(link.toString(QUrl::FullyEncoded), platform::TypeIdentifier::UTF8PlainText);
}

void QMXEditorURLPreviewView::deleteSelf()
{
    // The local pointer keeps the object alive while the handler takes it out of the text. The
    // card itself removes nothing, so without a handler this does nothing.
    const std::shared_ptr<const QMTextEmbeddedContent> content = embeddedContent();
    if (content && deletionHandler)
        deletionHandler(content);
}

// The menu is a child of the card and would live as long as it does; presentMenu has it deleted on
// closing. Another caller has to see to that itself if it makes menus repeatedly.
QMenu* QMXEditorURLPreviewView::makeMenu()
{
    auto* menu = new QMenu(this);
    menu->addAction(QMXKitLocalizedString(QStringLiteral("Copy"), QStringLiteral("Menu item to copy a url")), this,
        &QMXEditorURLPreviewView::copyUrl);
    // No sharing services answer for links on this desktop: the submenu
    // stays, empty, so the menu reads as everywhere else.
    QMenu* share = menu->addMenu(
        QMXKitLocalizedString(QStringLiteral("Share"), QStringLiteral("Menu item to share an audio file")));
    share->setEnabled(false);
    menu->addSeparator();
    QAction* remove
        = menu->addAction(QMXKitLocalizedString(QStringLiteral("Delete"), QStringLiteral("Menu item to delete")), this,
            &QMXEditorURLPreviewView::deleteSelf);
    remove->setObjectName(QStringLiteral("deleteAction"));
    // Only Delete is marked, as it is the one entry here that changes the text; Copy leaves the
    // entry as it is.
    platform::markEditsEntryBody(remove);
    return menu;
}

void QMXEditorURLPreviewView::presentMenu(QWidget* sender)
{
    QMenu* menu = makeMenu();
    // popup returns at once while the menu is still open, so the menu has to delete itself when it
    // closes.
    menu->setAttribute(Qt::WA_DeleteOnClose);
    // The menu opens at the lower left corner of the sender, or of the card when there is none.
    QWidget* anchor = sender ? sender : this;
    menu->popup(anchor->mapToGlobal(QPoint(0, anchor->height())));
}

void QMXEditorURLPreviewView::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(palette().color(QPalette::Mid), 1));
    painter.setBrush(palette().color(QPalette::Base));
    // The inset of half a pixel keeps the whole 1-wide outline inside the widget, where it is not
    // cut off at the edges.
    painter.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 8, 8);
    // The dividing line is drawn only under the texts; a player or a lone host line goes without.
    if (!m_linkFace->isHidden()) {
        painter.setPen(QPen(palette().color(QPalette::Midlight), 1));
        const qreal y = m_linkFace->geometry().bottom() + 0.5;
        painter.drawLine(QPointF(1, y), QPointF(width() - 1, y));
    }
}

void QMXEditorURLPreviewView::mousePressEvent(QMouseEvent* event)
{
    m_pressed = event->button() == Qt::LeftButton;
    // An accepted press does not travel on to the parent widget, and the release comes to this
    // card.
    event->accept();
}

void QMXEditorURLPreviewView::mouseReleaseEvent(QMouseEvent* event)
{
    const bool wasPressed = m_pressed;
    // Cleared before clicked runs, so the press is used up whatever the opener does.
    m_pressed = false;
    // Press and release must both be the left button, with the release inside the card; dragging
    // off the card before letting go opens nothing.
    if (wasPressed && event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()))
        clicked();
    event->accept();
}

void QMXEditorURLPreviewView::resizeEvent(QResizeEvent* event)
{
    QMXEmbeddedContentView::resizeEvent(event);
    // The shortened texts depend on the card's width, so they are made anew at each size.
    elideTexts();
}
