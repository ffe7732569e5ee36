// The rich editor's layout manager: its storage and stylist, text margins, the empty last line and
// mustache mode.
#include "core/entities/TextLayout/QMRichLayoutManager.h"

#include "core/foundation/Appearance/QMFont.h"
#include "core/entities/Editor/Content/QMEditorContentAnalyzer.h"
#include "core/entities/Editor/Storage/QMRichTextStorage.h"
#include "core/entities/Editor/Styles/QMTextAttributes.h"
#include "core/entities/Editor/Styles/QMTextLineStyle.h"
#include "core/entities/Editor/Styles/QMTextStylist.h"
#include "core/entities/Editor/QMWritingDirectionSearch.h"

#include "platform/text/TextContainer.h"
#include "platform/text/TextStorage.h"

#include <QtGlobal>

namespace {

const QString& richLayoutFormFeed()
{
    // Built once and returned by reference, so the test for each control character creates no new
    // string.
    static const QString formFeed(QChar(u'\f'));
    return formFeed;
}

// The font of the empty last line and of measures without a stylist.
QFont richLayoutDefaultFont(const QMRichTextStorage& storage)
{
    return storage.defaultFont().value_or(systemFontOfSize(15));
}

} // namespace

// Blocks handed to the storage hold m_richSelf weakly and find out through it that this object is
// gone.
QMRichLayoutManager::QMRichLayoutManager()
    : m_richSelf(std::make_shared<QMRichLayoutManager*>(this))
{
    setAllowsNonContiguousLayout(false);
}

QMRichLayoutManager::~QMRichLayoutManager()
{
    // Detaches the control views, which would otherwise stay in their superview after the layout
    // manager is gone.
    removeAllTextControls();
}

QMRichTextStorage* QMRichLayoutManager::richStorage() const
{
    return dynamic_cast<QMRichTextStorage*>(textStorage());
}

// For callers that cannot go on without the storage: qFatal ends the process. Where a missing
// storage is legitimate, richStorage() and a null test are used instead.
QMRichTextStorage& QMRichLayoutManager::qmTextStorage() const
{
    QMRichTextStorage* storage = richStorage();
    if (!storage)
        qFatal("QMRichLayoutManager: no QMRichTextStorage attached.");
    return *storage;
}

QMTextStylist* QMRichLayoutManager::stylist() const
{
    // Kept per storage: a stylist belongs to its storage and goes with it.
    if (!m_stylist || m_stylist->first != textStorage()) {
        // A null stylist is cached like any other, so without a rich storage the answer is null
        // until the storage changes. Callers have to test it.
        QMRichTextStorage* storage = richStorage();
        m_stylist = std::make_pair(
            static_cast<const platform::TextStorage*>(textStorage()), storage ? storage->stylist() : nullptr);
    }
    return m_stylist->second;
}

QMTextStylistMetrics QMRichLayoutManager::metrics() const
{
    // The font size comes from the stylist if there is one, then from the storage's default font,
    // and last from the 15 point system font.
    if (const QMTextStylist* textStylist = stylist())
        return QMTextStylist::layoutMetrics(textStylist->baseFontSize());
    const QMRichTextStorage* storage = richStorage();
    const QFont font = storage ? richLayoutDefaultFont(*storage) : systemFontOfSize(15);
    return QMTextStylist::layoutMetrics(font.pointSizeF());
}

// ---- Settings ----

void QMRichLayoutManager::setMustacheModeEnabled(bool enabled)
{
    m_mustacheModeEnabled = enabled;
    // Layout already made does not know about the mode, so the whole text is invalidated, even
    // when the value is the same as before.
    redrawGlyphs();
}

// The margin lives in the stylist as the base paragraph indent, not in the base class's field.
// Handler placement reads it through this override.
double QMRichLayoutManager::textMargin() const
{
    // Read by the embedded-view placement too, which may run between
    // storages; no storage means no margin.
    const QMRichTextStorage* storage = richStorage();
    return storage ? storage->stylist()->defaultIndentForBaseParagraphStyle() : 0;
}

void QMRichLayoutManager::setTextMargin(double textMargin)
{
    QMRichTextStorage& storage = qmTextStorage();
    QMTextStylist* textStylist = storage.stylist();
    // An equal value returns early, sparing the whole storage an invalidation.
    if (textStylist->defaultIndentForBaseParagraphStyle() == textMargin)
        return;
    textStylist->setDefaultIndentForBaseParagraphStyle(textMargin);
    // Comes after the stylist has the new indent, so that whatever is recomputed uses it.
    storage.invalidateStorage();
}

void QMRichLayoutManager::setContentMargins(const QMEdgeInsets& margins)
{
    // Set before the base class reacts to the margins, so a sync that runs in between already sees
    // that there is work.
    m_needSyncTextControls = true;
    QMLayoutManager::setContentMargins(margins);
    queueTextControlSync();
}

// ---- Text ----

std::optional<std::pair<platform::TextRange, std::shared_ptr<const QMTextLineStyle>>> QMRichLayoutManager::getLineStyle(
    const QString& identifier) const
{
    // analyzer() ends the process without a storage, so this has to be tested first.
    if (!textStorage())
        return std::nullopt;
    const platform::AttributedString* text = analyzer()->attrString();
    if (!text || text->length() == 0)
        return std::nullopt;
    std::optional<std::pair<platform::TextRange, std::shared_ptr<const QMTextLineStyle>>> found;
    text->enumerateAttribute(QMTextAttributes::lineStyle(), platform::TextRange(0, text->length()),
        platform::EnumerationOptions::Forward, [&](const QVariant& value, platform::TextRange run, bool& stop) {
            auto lineStyle = platform::attributeObject<QMTextLineStyle>(value);
            if (lineStyle && lineStyle->identifier() == identifier) {
                // Only the first matching run is answered. With style a on (0, 5), b on (5, 3) and
                // a again on (8, 4), asking for a gives (0, 5).
                found = std::make_pair(run, std::move(lineStyle));
                stop = true;
            }
        });
    return found;
}

int QMRichLayoutManager::writingDirectionForCharacterRange(platform::TextRange range) const
{
    const platform::TextStorage* storage = textStorage();
    if (!storage)
        return -1;
    return qm_writingDirectionForCharacterRange(storage->string(), range);
}

// ---- Invalidation ----

void QMRichLayoutManager::redrawGlyphs()
{
    if (!textStorage())
        return;
    // Covers the whole text, since layout, glyphs and display are invalidated separately and each
    // call needs the range.
    const platform::TextRange all(0, textStorage()->length());
    invalidateLayoutForCharacterRange(all);
    invalidateGlyphsForCharacterRange(all, 0);
    invalidateDisplayForCharacterRange(all);
}

void QMRichLayoutManager::resetLayout()
{
    QMTextStorage* storage = coreStorage();
    if (!storage)
        return;
    const std::weak_ptr<QMRichLayoutManager*> weakSelf = m_richSelf;
    storage->executeNowOrAddProcessingDoneBlock([weakSelf](QMTextStorage& first) {
        // The length is taken once the current edit is done; measured when resetLayout() is
        // called, it could be outdated.
        const platform::TextRange all(0, first.length());
        // Goes through the storage a second time, so that the layout work also waits for an edit
        // still open when the first block runs.
        first.executeNowOrAddProcessingDoneBlock([weakSelf, all](QMTextStorage&) {
            const auto self = weakSelf.lock();
            if (!self)
                return;
            QMRichLayoutManager& layoutManager = **self;
            // The order matters: old layout is dropped, new layout is made, and only then are the
            // embedded views placed, as their frames come from the line rectangles.
            layoutManager.invalidateLayoutForCharacterRange(all);
            layoutManager.ensureLayoutForCharacterRange(all);
            layoutManager.queueMomentHandlerUpdates();
        });
    });
}

void QMRichLayoutManager::defaultFontChanged()
{
    // Only drops the cached sizes; nothing is laid out or redrawn here.
    m_cachedDotWidth.reset();
    m_cachedSymbolSize.clear();
}

// ---- Text controls ----

void QMRichLayoutManager::removeAllTextControls()
{
    // Taken out first: a view's removal must not see a half-emptied map.
    const auto controls = std::exchange(m_textControls, {});
    for (const auto& [identifier, control] : controls)
        control->removeFromSuperview();
    // The views are gone but the text may still need them, so the next sync has to run.
    m_needSyncTextControls = true;
}

// ---- Platform overrides ----

void QMRichLayoutManager::setTextStorage(platform::TextStorage* storage)
{
    // Null is accepted and detaches the storage; any other kind of storage ends the process.
    if (storage && !dynamic_cast<QMRichTextStorage*>(storage))
        qFatal("Must use QMRichTextStorage or subclass with QMRichLayoutManager.");
    QMLayoutManager::setTextStorage(storage);
    // The controls belong to the former storage's text, so none is carried over.
    removeAllTextControls();
}

void QMRichLayoutManager::addTextContainer(std::shared_ptr<platform::TextContainer> container)
{
    // Controls were placed for the present containers, so they go before the set of containers
    // changes. Inserting and removing a container follow the same order.
    removeAllTextControls();
    QMLayoutManager::addTextContainer(std::move(container));
}

void QMRichLayoutManager::insertTextContainer(std::shared_ptr<platform::TextContainer> container, qsizetype index)
{
    removeAllTextControls();
    QMLayoutManager::insertTextContainer(std::move(container), index);
}

void QMRichLayoutManager::removeTextContainerAtIndex(qsizetype index)
{
    removeAllTextControls();
    QMLayoutManager::removeTextContainerAtIndex(index);
}

void QMRichLayoutManager::processEditing(platform::TextStorage& storage, unsigned editMask,
    platform::TextRange newCharRange, qsizetype delta, platform::TextRange invalidatedCharRange)
{
    QMLayoutManager::processEditing(storage, editMask, newCharRange, delta, invalidatedCharRange);
    if (auto* rich = dynamic_cast<QMRichTextStorage*>(&storage)) {
        const std::weak_ptr<QMRichLayoutManager*> weakSelf = m_richSelf;
        // The sync waits until the storage has finished processing, because the layout is still
        // being brought up to date at this point.
        rich->addProcessingDoneBlock([weakSelf](QMTextStorage&) {
            if (const auto self = weakSelf.lock())
                (*self)->syncTextControls();
        });
    }
}

void QMRichLayoutManager::textContainerChangedGeometry(platform::TextContainer& container)
{
    // Needs an attached rich storage: qmTextStorage() below ends the process without one.
    m_needSyncTextControls = true;
    // No content-did-change notification may leave the storage meanwhile.
    qmTextStorage().performBlockNotifyingOfChanges(
        false, [&] { QMLayoutManager::textContainerChangedGeometry(container); });
    queueTextControlSync();
}

void QMRichLayoutManager::setExtraLineFragmentRect(
    QRectF fragmentRect, QRectF usedRect, platform::TextContainer* container)
{
    // Called with no container when there is no empty last line: nothing
    // to size then.
    if (container) {
        const QMRichTextStorage& storage = qmTextStorage();
        const double lineSpacing = storage.defaultParagraphStyle() ? storage.defaultParagraphStyle()->lineSpacing : 0;
        // The empty last line has no characters to take a height from, so it is computed: a
        // default font with line height 18 and a line spacing of 4 give 22. Position and width
        // stay as passed in.
        const double height = defaultLineHeightForFont(richLayoutDefaultFont(storage)) + lineSpacing;
        fragmentRect.setHeight(height);
        usedRect.setHeight(height);
    }
    QMLayoutManager::setExtraLineFragmentRect(fragmentRect, usedRect, container);
}

// Left empty on purpose of the override: the base class is not called, so no underline is painted
// through this path.
void QMRichLayoutManager::drawUnderlineForGlyphRange(
    QPainter&, platform::TextRange, int, double, QRectF, platform::TextRange, QPointF)
{
}

unsigned QMRichLayoutManager::actionForControlCharacterAtIndex(qsizetype charIndex, unsigned proposedAction)
{
    // A form feed also ends its paragraph. The bit is added to the proposed action, whose other
    // bits stay; other characters keep the proposal as it is.
    if (analyzer()->characterExistsForString(richLayoutFormFeed(), charIndex))
        return proposedAction | platform::ControlCharacterParagraphBreak;
    return proposedAction;
}
