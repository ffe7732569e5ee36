// One entry's card beside others: its read-only body in a reduced editor and a metadata line.
#include "Quillmark/MultipleEntries/QMXMultipleEntryViewItem.h"

#include "Quillmark/MultipleEntries/QMXAttributedLabel.h"
#include "Quillmark/MultipleEntries/QMXMultiEntryColors.h"

#include "QMXKit/CollectionView/QMXCollectionView.h"
#include "QMXKit/Controls/QMXColorViews.h"
#include "QMXKit/DataModel/QMXImageCacheDatasource.h"
#include "QMXKit/EditorText/QMXEditorTextView.h"
#include "QMXKit/EditorView/QMXEntryEditorView.h"
#include "QMXKit/Layout/QMXTextScale.h"

#include "core/foundation/Appearance/QMFont.h"
#include "core/services/Criteria/QMFilteredEntriesCriteria.h"
#include "core/entities/Editor/Content/QMEditorRichContentMutator.h"
#include "core/entities/EditorSupport/QMEditorContentFixer.h"
#include "core/entities/Entries/Concealment/QMConcealedJournalsManager.h"
#include "core/entities/Entries/Entry/QMEntry.h"
#include "core/services/Import/QMEntryMetadataFormatter.h"
#include "core/foundation/Localization/QMLocalizedString.h"
#include "core/entities/Preview/QMEditorTextCache.h"
#include "core/model/Store/QMEntryObserver.h"
#include "core/entities/TextLayout/QMRichLayoutManager.h"
#include "platform/ui/AppearanceFollower.h"

#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QResizeEvent>

namespace {

// The tags, time, locality and weather of the line; the journal's name too
// when the host's filter names no journal.
constexpr QMEntryMetadataComponents cardComponents = 0x66;

// The card's face: a rounded rectangle behind the editor and the line, and
// the parts placed on every resize.
class CardView : public QWidget {
public:
    explicit CardView(std::function<void()> layout)
        : m_layout(std::move(layout))
    {
    }

protected:
    void resizeEvent(QResizeEvent* event) override
    {
        QWidget::resizeEvent(event);
        // A resize that comes early does no harm, since layoutCard returns until both the card's
        // view and its face exist.
        m_layout();
    }

private:
    std::function<void()> m_layout;
};

// "conceal-eye": an eye drawn in the secondary text colour.
QPixmap concealEyeImage()
{
    // The image measures 18 by 12 points on 36 by 24 pixels. The ratio is set before the painter
    // is made, so all coordinates below are in points.
    const qreal ratio = 2;
    QPixmap pixmap(QSize(18, 12) * ratio);
    pixmap.setDevicePixelRatio(ratio);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    const QColor ink(0x6B, 0x74, 0x79);
    QPainterPath eye;
    eye.moveTo(1, 6);
    // A quadratic curve reaches only halfway to its control point: from y 6 towards -2.5 the lid
    // peaks at 1.75, and the lower one towards 14.5 ends at 10.25. With the 1.4 pen the eye thus
    // stays within the 12 points of height.
    eye.quadTo(9, -2.5, 17, 6);
    eye.quadTo(9, 14.5, 1, 6);
    painter.setPen(QPen(ink, 1.4));
    painter.drawPath(eye);
    painter.setBrush(ink);
    painter.setPen(Qt::NoPen);
    painter.drawEllipse(QPointF(9, 6), 2.6, 2.6);
    return pixmap;
}

} // namespace

QMXCollectionViewItem* QMXMultipleEntryViewItem::dequeueCard(QMXCollectionView* collectionView,
    const QMIndexPath& indexPath, QMEntry* entry, qint64 selectedJournalsCount,
    const std::shared_ptr<QMEditorTextCache>& textCache)
{
    QMXCollectionViewItem* made = collectionView->makeItem(itemIdentifier(), indexPath);
    auto* card = dynamic_cast<QMXMultipleEntryViewItem*>(made);
    // An item of another class is handed back as it is, without an entry.
    if (!card)
        return made;
    // The count and the cache come before the entry, because setting a new entry displays it at
    // once and both are used for that. If the card already shows this entry, the last call does
    // nothing and the count has refreshed the metadata line by itself.
    card->setSelectedJournalsCount(selectedJournalsCount);
    card->setTextCache(textCache);
    card->setRepresentedObject(QVariant::fromValue(entry));
    return card;
}

QMXMultipleEntryViewItem::QMXMultipleEntryViewItem(QObject* parent)
    : QMXCollectionViewItem(parent)
    , m_changeHandler(std::make_shared<QMEntryChangeHandler>())
{
    // The handler is shared with the entry observer and may be called after the card is gone; the
    // weak pointer turns such a call into nothing.
    QPointer<QMXMultipleEntryViewItem> self(this);
    m_changeHandler->entryWasChanged = [self](QMEntryChangeHandler::Entry* entry, const QStringList& fields) {
        if (self)
            self->entryWasChanged(dynamic_cast<QMEntry*>(entry), fields);
    };
}

QMXMultipleEntryViewItem::~QMXMultipleEntryViewItem() = default;

void QMXMultipleEntryViewItem::setTextCache(std::shared_ptr<QMEditorTextCache> cache)
{
    m_textCache = std::move(cache);
    // Before the view is loaded there is no editor yet; the cache waits in the member and
    // viewDidLoad passes it on.
    if (m_entryView)
        m_entryView->setTextCache(m_textCache);
}

QVariant QMXMultipleEntryViewItem::representedObject() const
{
    // Without an entry the variant is invalid, not a valid one that holds a null pointer.
    return m_entry ? QVariant::fromValue(m_entry) : QVariant();
}

void QMXMultipleEntryViewItem::setRepresentedObject(const QVariant& object)
{
    if (!object.canConvert<QMEntry*>())
        return;
    QMEntry* entry = object.value<QMEntry*>();
    // Setting the entry already shown does no work: with automatic updates on, its changes arrive
    // through the observer.
    if (!entry || entry == m_entry)
        return;
    m_entry = entry;
    updateEntryObserver();
    updateEntryDisplay();
}

// Brings the observer in line with the entry and the autoupdate switch, so it is called after
// either changes. An observer already watching this entry is kept; with updates off, as on the
// shared measuring card, or without an entry, it is dropped.
void QMXMultipleEntryViewItem::updateEntryObserver()
{
    if (m_autoupdates && m_entry) {
        if (m_entryObserver && m_entryObserver->isObserving(m_entry, true))
            return;
        m_entryObserver = QMEntryObserver::observerForEntry(m_entry, m_changeHandler);
        return;
    }
    m_entryObserver.reset();
}

// The count decides whether the line names the journal, so the formatter is made anew. The label
// exists only once the view is loaded; before that, the display update at the end of loading
// writes the line.
void QMXMultipleEntryViewItem::setSelectedJournalsCount(qint64 count)
{
    m_selectedJournalsCount = count;
    if (!m_entry)
        return;
    setMetadataFormatter();
    if (isViewLoaded())
        updateMetadataLine();
}

void QMXMultipleEntryViewItem::setMetadataFormatter()
{
    // With a count of 0 the journal component is added to the card's own set; with 1 or more the
    // set is used alone.
    const QMEntryMetadataComponents components = cardComponents
        | (m_selectedJournalsCount == 0 ? QMEntryMetadataComponents(QMEntryMetadataComponentJournal) : 0);
    m_metadataFormatter = std::make_unique<QMEntryMetadataFormatter>(components);
    // The desktop's secondary and tertiary label inks, so the line reads on
    // a dark card as on a light one.
    QColor text = QGuiApplication::palette().color(QPalette::WindowText);
    // Both inks start from the window's text colour and differ only in alpha: 128 of 255 is about
    // half strength, 66 about a quarter.
    QColor secondary = text;
    text.setAlpha(128);
    secondary.setAlpha(66);
    m_metadataFormatter->setTextColor(text);
    m_metadataFormatter->setSecondaryTextColor(secondary);
    m_metadataFormatter->setLimitTags(false);
}

void QMXMultipleEntryViewItem::updateMetadataLine()
{
    // The label is emptied, not left alone, so a reused card doesn't keep the line of an earlier
    // entry.
    if (!m_entry || !m_metadataFormatter) {
        m_metadataLabel->setAttributedStringValue(platform::AttributedString());
        return;
    }
    m_metadataLabel->setAttributedStringValue(
        m_metadataFormatter->multiEntryMetadataString(*m_entry, QMXScaledSystemFont(9)));
}

QWidget* QMXMultipleEntryViewItem::loadView()
{
    // Qt's parent chain owns these widgets: the face belongs to the card, the editor and the label
    // to the face. The members are plain pointers that are valid only while the card's view lives.
    auto* view = new CardView([this] { layoutCard(); });
    auto* face = new PlainColorView(view);
    platform::followPalette(
        face, [face] { face->setColor(QMXMultiEntryColorNamed(QStringLiteral("MultiEntryEntryBackgroundColor"))); });
    face->setCornerRadius(cornerRadius);
    m_clippingView = face;
    m_entryView = new QMXEntryEditorView(m_clippingView);
    m_metadataLabel = new QMXAttributedLabel(m_clippingView);
    return view;
}

// The order matters: the formatter, the editor's settings and the overlay must all be in place
// before the closing updateEntryDisplay, which loads the entry with them. Nothing else displays an
// entry that was set before the view existed.
void QMXMultipleEntryViewItem::viewDidLoad()
{
    QMXCollectionViewItem::viewDidLoad();
    setMetadataFormatter();
    QPointer<QMXMultipleEntryViewItem> self(this);
    m_observers.push_back(platform::NotificationCenter::defaultCenter().addObserver(
        QMFilteredEntriesCriteriaChangedNotification, nullptr, {}, [self](const platform::Notification&) {
            if (self)
                self->setMetadataFormatter();
        }));

    m_metadataLabel->setFont(QMXScaledSystemFont(9));

    QMXEntryEditorView& editor = *m_entryView;
    editor.setReadOnly(true);
    editor.setAdjustForMinimumMargin(true);
    editor.layoutManager().setEmbeddedContentMargin(QMEdgeInsets::zero());
    editor.contentMutator().fixer().setTrimBlankLinesFromEnds(true);
    // Shrinks the text beside the full editor: 13 points become about 10.
    editor.setFontScalingFactor(0.77);
    editor.setImageVariant(QMCacheImageTypeMultiEntryThumbnail);
    editor.setAutoFillBackground(false);
    if (QMXEditorTextView* text = editor.textView()) {
        // The card is made as tall as its text, measured by the height generator, so there is
        // nothing to scroll, and a scroll bar would narrow the text and spoil the measured height.
        text->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        text->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        text->setFrameShape(QFrame::NoFrame);
        text->viewport()->setAutoFillBackground(false);
        QPalette palette = text->palette();
        palette.setColor(QPalette::Base, Qt::transparent);
        text->setPalette(palette);
        text->setFocusPolicy(Qt::NoFocus);
        // Nobody types here: no spelling marks (the base's switch, which
        // leaves the user's spelling preference alone).
        text->platform::TextView::setContinuousSpellCheckingEnabled(false);
    }
    editor.setTextCache(m_textCache);

    // Comes before the two calls below: layoutCard places the overlay, and updateEntryDisplay uses
    // it without checking that it exists.
    addConcealView();
    layoutCard();
    updateEntryDisplay();
}

void QMXMultipleEntryViewItem::addConcealView()
{
    // A child of the card and not of the face, so that it can lie above the face with the editor
    // in it.
    m_concealView = new PlainColorView(view());
    // Opaque: nothing of a concealed entry's text may show through.
    QColor conceal = QMXMultiEntryColorNamed(QStringLiteral("TimelineConcealBackground"));
    conceal.setAlpha(255);
    m_concealView->setColor(conceal);
    auto* stack = new QHBoxLayout(m_concealView);
    stack->setContentsMargins(16, 0, 0, 0);
    stack->setSpacing(6);
    auto* eye = new QLabel(m_concealView);
    eye->setPixmap(concealEyeImage());
    eye->setAccessibleDescription(QString());
    auto* reveal = new QLabel(
        QMMainLocalizedString(QStringLiteral("Reveal"), QStringLiteral("Label to reveal entry")), m_concealView);
    stack->addWidget(eye, 0, Qt::AlignVCenter);
    stack->addWidget(reveal, 0, Qt::AlignVCenter);
    stack->addStretch(1);
    // Visible until the first display update decides.
    m_concealView->show();
    m_concealView->raise();
}

void QMXMultipleEntryViewItem::layoutCard()
{
    // Asks for the view only if it is loaded, so that a layout never triggers loading. This also
    // lets the method run while the view is still being put together.
    QWidget* card = viewIfLoaded();
    if (!card || !m_clippingView)
        return;
    const int width = card->width();
    const int height = card->height();
    m_clippingView->setGeometry(0, 0, width, height);
    // The counterpart of heightForEntry, which adds the top margin and the metadata area to the
    // text's height; here they come off again, so a change to one needs the other. A card too low
    // for the fixed parts gets an editor of height 0, never a negative one.
    const QRect editor(0, editorTopMargin, width, std::max(0, height - editorTopMargin - metadataAreaHeight));
    m_entryView->setFrame(QRectF(editor));
    // On a card 320 wide the line starts at 12 and is 296 wide, while the overlay below starts at
    // 8 and is 304 wide.
    m_metadataLabel->setGeometry(12, height - metadataAreaHeight + 6, std::max(0, width - 24), 18);
    if (m_concealView)
        // Down to the editor's bottom: the last line's descenders lie there.
        m_concealView->setGeometry(editor.x() + 8, editor.y(), std::max(0, editor.width() - 16), editor.height());
}

void QMXMultipleEntryViewItem::updateEntryDisplay()
{
    if (!isViewLoaded()) {
        // Loading the view ends in a display update of its own.
        if (m_entry)
            view();
        return;
    }
    // Cleared in this one place, so any display update, whoever asks for it, also settles changes
    // noted while the card was hidden.
    m_hasPendingEntryChanges = false;
    // Without an entry only the line is emptied; the overlay stays as it was, which on a new card
    // means visible.
    if (!m_entry) {
        m_metadataLabel->setAttributedStringValue(platform::AttributedString());
        return;
    }
    m_entryView->loadEntry(m_entry);
    updateMetadataLine();
    // Decided for every entry, with or without a journal: a reused card
    // must never keep an overlay from the entry it showed before.
    m_concealView->setHidden(QMConcealedJournalsManager::shared().shouldRevealEntry(m_entry));
}

// Visible in Qt's sense: shown along with all its parents, even if it is scrolled out of sight or
// covered by another window.
bool QMXMultipleEntryViewItem::isOnScreen() const
{
    const QWidget* card = viewIfLoaded();
    return card && card->isVisible();
}

void QMXMultipleEntryViewItem::entryWasChanged(QMEntry* entry, const QStringList& changedFields)
{
    Q_UNUSED(entry);
    // A hidden card only notes that something changed, and viewWillAppear catches up with one
    // update however many changes came in.
    if (!isOnScreen()) {
        m_hasPendingEntryChanges = true;
        return;
    }
    updateEntryDisplay();
    // Changes to these fields can alter the height of the body. Other fields touch at most the
    // metadata line, whose height is fixed, so the card is redrawn without a new layout.
    static const QStringList layoutFields { QStringLiteral("richTextJSON"), QStringLiteral("markdownText"),
        QStringLiteral("attachments") };
    for (const QString& field : changedFields) {
        if (layoutFields.contains(field)) {
            // The first call fetches the function, the second runs it. One run is enough even if
            // several of the fields changed.
            invalidateLayout()();
            break;
        }
    }
}

// Made on first use and then kept. The function looks for its collection view each time it runs,
// by climbing the parent widgets, so it holds no pointer to one and does nothing for a card
// outside any list, such as the measuring card.
const std::function<void()>& QMXMultipleEntryViewItem::invalidateLayout()
{
    if (!m_invalidateLayout) {
        QPointer<QMXMultipleEntryViewItem> self(this);
        m_invalidateLayout = [self] {
            if (!self || !self->viewIfLoaded())
                return;
            QMXCollectionView* collection = nullptr;
            for (QWidget* widget = self->viewIfLoaded()->parentWidget(); widget && !collection;
                 widget = widget->parentWidget())
                collection = qobject_cast<QMXCollectionView*>(widget);
            if (!collection)
                return;
            const auto indexPath = collection->indexPathForItem(self);
            if (!indexPath || !collection->collectionViewLayout())
                return;
            QMCollectionViewLayoutInvalidationContext context;
            // Only this card's path is named, so that the layout need not measure all the others
            // again.
            context.invalidateItems({ *indexPath });
            collection->collectionViewLayout()->invalidateLayout(context);
        };
    }
    return m_invalidateLayout;
}

void QMXMultipleEntryViewItem::viewWillAppear()
{
    QMXCollectionViewItem::viewWillAppear();
    if (m_hasPendingEntryChanges)
        updateEntryDisplay();
}

// Like the three accessors below, this loads the view first, because the part is created only
// while loading. A caller may thus set off the whole of viewDidLoad, including the display of an
// entry already set.
QWidget* QMXMultipleEntryViewItem::clippingView()
{
    view();
    return m_clippingView;
}

QMXEntryEditorView* QMXMultipleEntryViewItem::entryView()
{
    view();
    return m_entryView;
}

QMXAttributedLabel* QMXMultipleEntryViewItem::metadataLabel()
{
    view();
    return m_metadataLabel;
}

PlainColorView* QMXMultipleEntryViewItem::concealView()
{
    view();
    return m_concealView;
}
