// Journal items for any menu: visible journals in order, colour-square icons, check marks and
// number shortcuts.
#include "QMXKit/Controls/QMXJournalListMenuPopulator.h"

#include "QMXKit/Logging/QMXLog.h"

#include "core/services/DataModel/QMDataModel.h"
#include "core/entities/Journals/QMJournal.h"
#include "core/foundation/Appearance/QMColor.h"

#include "platform/objectstore/context/ManagedObjectContext.h"
#include "platform/ui/text/Mnemonics.h"

#include <QAction>
#include <QMenu>
#include <QPainter>
#include <QPainterPath>
#include <QPixmap>

namespace {

// The tag and the journal travel as dynamic properties of the QAction itself, so whoever holds the
// action can read them back without a QAction subclass.
const char* const kTagProperty = "QMXMenuItemTag";
const char* const kJournalProperty = "QMXMenuItemJournal";

} // namespace

int QMXMenuItemTag(const QAction* item)
{
    return item ? item->property(kTagProperty).toInt() : 0;
}

void QMXSetMenuItemTag(QAction* item, int tag)
{
    item->setProperty(kTagProperty, tag);
}

// The journal is stored as a void pointer and cast back here, so both sides must agree on
// QMJournal*. An action without the property gives null. The item does not own its journal, so the
// pointer is good only while the journal object lives.
QMJournal* QMXJournalOfMenuItem(const QAction* item)
{
    return item ? static_cast<QMJournal*>(item->property(kJournalProperty).value<void*>()) : nullptr;
}

bool QMXJournalListMenuPopulator::placeJournalItemsInMenu(
    QMenu* menu, QAction* afterItem, platform::ManagedObjectContext* context, const ItemAction& action) const
{
    if (!context) {
        const auto model = QMDataModel::sharedDataModel();
        context = model ? &model->mainContext() : nullptr;
    }
    if (!menu || !context)
        return false;
    platform::FetchRequest request = QMJournal::fetchRequestWithPredicate(std::nullopt);
    // The name decides only between journals with equal sortOrder, which keeps their order stable
    // from one placing to the next.
    request.sortDescriptors = { { QStringLiteral("sortOrder"), true }, { QStringLiteral("name"), true } };
    // The fetch comes before any change to the menu, so returning on failure leaves the earlier
    // items in place.
    const auto fetched = context->executeFetchRequest(request);
    if (!fetched) {
        QMXLogError("Error fetching journals to update the file menu: %@", fetched.error().description());
        return false;
    }
    QList<QMJournal*> journals;
    for (platform::ManagedObject* object : fetched->objects) {
        auto* journal = dynamic_cast<QMJournal*>(object);
        if (journal && !journal->hiddenValue())
            journals.append(journal);
    }

    // actions() returns a copy of the list, so removing from the menu inside the loop is fine.
    // removeAction() does not delete the action, and deleteLater() keeps it alive until control is
    // back in the event loop, in case its own triggered signal led here.
    for (QAction* item : menu->actions()) {
        if (QMXMenuItemTag(item) == QMXJournalListMenuItemTag) {
            menu->removeAction(item);
            item->deleteLater();
        }
    }
    // Selected journals are matched by object ID, not by pointer; null entries are skipped.
    QSet<platform::ManagedObjectID> selectedIDs;
    for (QMJournal* journal : m_selectedJournals) {
        if (journal)
            selectedIDs.insert(journal->objectID());
    }

    // Read again after the removal, so that the index counts only the items that stay. With New,
    // Open, Quit and `afterItem` Open, start is 2 and `before` is Quit. When `afterItem` is last,
    // `before` is null and the items are appended.
    const QList<QAction*> existing = menu->actions();
    const qsizetype start = afterItem && existing.contains(afterItem) ? existing.indexOf(afterItem) + 1 : 0;
    QAction* before = start < existing.size() ? existing.at(start) : nullptr;
    // 0 switches the numbering off, since the test below needs at least 1. With a modifier the
    // count runs from 1 to 9 and stops at 10, so the tenth journal gets no shortcut.
    int shortcut = m_modifiers != Qt::NoModifier ? 1 : 0;
    for (QMJournal* journal : journals) {
        auto* item = new QAction(platform::titleShowing(journal->name()), menu);
        item->setIcon(generateImageIconForJournal(journal));
        QMXSetMenuItemTag(item, QMXJournalListMenuItemTag);
        item->setProperty(kJournalProperty, QVariant::fromValue<void*>(journal));
        item->setCheckable(true);
        item->setChecked(selectedIDs.contains(journal->objectID()));
        if (shortcut >= 1 && shortcut <= 9) {
            item->setShortcut(QKeySequence(QKeyCombination(m_modifiers, Qt::Key(Qt::Key_0 + shortcut))));
            ++shortcut;
        }
        // The menu is the connection's context object, so the connection ends with the menu. An
        // empty `action` connects nothing and leaves the caller free to connect the items itself.
        if (action)
            QObject::connect(item, &QAction::triggered, menu, [action, journal] { action(journal); });
        // Each item goes in front of the same `before`, so the items end up in fetch order.
        menu->insertAction(before, item);
    }
    return !journals.isEmpty();
}

QIcon QMXJournalListMenuPopulator::generateImageIconForJournal(QMJournal* journal)
{
    const QColor colour = journal && journal->colorHex() ? journal->color() : RGBHex(0x363636);
    const qreal ratio = 2.0;
    // 24 x 24 pixels at ratio 2: the painter below still works in 12 x 12 units, and the icon
    // stays sharp on high-density screens.
    QPixmap pixmap(QSize(12, 12) * ratio);
    pixmap.setDevicePixelRatio(ratio);
    // A new pixmap has undefined content, which would show in the corners outside the rounded
    // square.
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath square;
    square.addRoundedRect(QRectF(0, 0, 12, 12), 3, 3);
    painter.fillPath(square, colour);
    // Painting must end before the pixmap is handed to the icon.
    painter.end();
    return QIcon(pixmap);
}
