// An entry card's height at a column width, measured on one shared sizing card.
#include "Quillmark/MultipleEntries/QMXMultiEntryHeightGenerator.h"

#include "Quillmark/MultipleEntries/QMXMultipleEntryViewItem.h"

#include "QMXKit/EditorView/QMXEntryEditorView.h"

#include "core/entities/Preview/QMEditorTextCache.h"

#include "platform/ui/accessibility/OffscreenWidgets.h"

#include <QCoreApplication>
#include <QWidget>

#include <cmath>

namespace {

int resizeCount = 0;

std::shared_ptr<QMXMultipleEntryViewItem> sharedSizingItem()
{
    // Made once and kept: pages that come and go measure on the same card,
    // already laid out at their column width, instead of building a new one.
    static std::shared_ptr<QMXMultipleEntryViewItem> shared;
    if (shared)
        return shared;
    auto* card = new QMXMultipleEntryViewItem();
    card->setAutoupdates(false);
    card->updateEntryObserver();
    // A height that leaves the editor room, so the fixed parts around it
    // keep their sizes whatever the width.
    card->view()->resize(320, 400);
    // Shown to the widget system but never on a screen (nor read as a
    // window by a screen reader): its parts then get their resize events
    // at once, so the text follows the width.
    platform::offscreenwidgets::keepOffScreen(card->view());
    card->view()->show();
    card->layoutCard();
    shared.reset(card);
    // Its widgets go at quit, while the application object still stands:
    // a widget outliving it crashes the exit.
    if (auto* application = QCoreApplication::instance()) {
        QObject::connect(application, &QCoreApplication::aboutToQuit, application, [] { shared.reset(); });
    }
    return shared;
}

} // namespace

QMXMultiEntryHeightGenerator::QMXMultiEntryHeightGenerator(
    QMXCollectionView* collectionView, std::shared_ptr<QMEditorTextCache> textCache, QString cellIdentifier)
    : m_collectionView(collectionView)
    , m_textCache(std::move(textCache))
    , m_cellIdentifier(std::move(cellIdentifier))
    , m_sizingItem(sharedSizingItem())
{
}

int QMXMultiEntryHeightGenerator::sizingItemResizeCount()
{
    return resizeCount;
}

double QMXMultiEntryHeightGenerator::heightForEntry(QMEntry* entry, double width)
{
    QMXMultipleEntryViewItem& item = sizingItem();
    QWidget* view = item.view();
    QMXEntryEditorView* editor = item.entryView();
    item.setTextCache(m_textCache);

    const int requested = int(std::lround(width));
    if (view->width() != requested) {
        // The margins around the editor stay as they are; the card is never
        // shown, so it gets no resize event and places its parts here.
        view->resize(requested, view->height());
        item.layoutCard();
        ++resizeCount;
    }

    item.setEntry(entry);
    item.updateEntryObserver();
    item.updateEntryDisplay();

    // The parts around the editor as the font of now makes them (the card
    // was laid out last at some width, perhaps in another font).
    const double chrome = QMXMultipleEntryViewItem::editorTopMargin + QMXMultipleEntryViewItem::metadataArea();
    const double height = editor->contentHeight() + chrome;
    // The card shows nothing: it keeps no list's cache alive.
    item.setTextCache(nullptr);
    return height;
}
