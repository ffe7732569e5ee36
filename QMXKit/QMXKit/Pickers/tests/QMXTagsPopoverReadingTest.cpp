// The tag picker as it is read: by a screen reader (the search field, both
// lists and every row have names, a row the texts it shows) and by eye in a
// light and a dark desktop palette and in the toolkit's own (the search field's placeholder and the
// rows' texts, an already chosen tag included, reach 4.5:1 on the pixels).

#include "QMXKit/Pickers/QMXTagsPopoverViewController.h"

#include "core/services/DataModel/tests/QMTestStore.h"
#include "core/entities/Entries/Entry/QMEntry.h"
#include "core/entities/Journals/QMJournal.h"
#include "core/entities/Tags/QMTag.h"

#include "platform/ui/testing/PalettedTest.h"
#include "platform/ui/testing/TextContrast.h"

#include <QAccessible>
#include <QApplication>
#include <QLineEdit>
#include <QListWidget>
#include <QTest>

#include <gtest/gtest.h>

#include <memory>

using namespace platform::uitest;

namespace {

QString accessibleName(QObject* object)
{
    QAccessibleInterface* face = QAccessible::queryAccessibleInterface(object);
    return face ? face->text(QAccessible::Name) : QString();
}

// What a reader reads for each row of a list.
QStringList rowReadings(QListWidget* list)
{
    QStringList readings;
    QAccessibleInterface* face = QAccessible::queryAccessibleInterface(list);
    if (!face)
        return readings;
    for (int index = 0; index < face->childCount(); ++index) {
        QAccessibleInterface* child = face->child(index);
        if (child && child->role() == QAccessible::ListItem)
            readings.append(child->text(QAccessible::Name));
    }
    return readings;
}

struct PickerFixture {
    PickerFixture()
    {
        platform::ManagedObjectContext& context = store.mainContext();
        QMJournal* journal = QMJournal::insertInManagedObjectContext(&context);
        journal->setName(QStringLiteral("Work"));
        const auto entryWith = [&](const QStringList& names) {
            QMEntry* entry = QMEntry::insertInManagedObjectContext(&context);
            entry->setJournal(journal);
            for (const QString& name : names) {
                QMTag* tag = QMTag::existingTagWithName(name, context);
                entry->addTagsObject(tag ? tag : QMTag::createTagWithName(name, context));
            }
            QMTestStore::save(context);
            return entry;
        };
        QMEntry* edited = entryWith({ QStringLiteral("harbour") });
        entryWith({ QStringLiteral("harbour"), QStringLiteral("market") });
        entryWith({ QStringLiteral("rain") });
        controller = std::make_unique<QMXTagsPopoverViewController>(&context, nullptr);
        controller->setAllowsCreatingTags(true);
        controller->configureForTagsFromEntries({ edited });
        QWidget* view = controller->view();
        view->resize(320, 420);
        view->show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(view));
        QCoreApplication::processEvents();
    }
    ~PickerFixture() { controller.reset(); }

    QMTestStore store;
    std::unique_ptr<QMXTagsPopoverViewController> controller;
};

TEST(QMXTagsPopoverReading, the_field_the_lists_and_every_row_have_names)
{
    PickerFixture picker;
    QMXTagsPopoverViewController& controller = *picker.controller;
    EXPECT_EQ(accessibleName(controller.searchTextField()), QStringLiteral("Search / Add"));
    EXPECT_EQ(accessibleName(controller.selectedTagsTableView()), QStringLiteral("Chosen Tags"));
    EXPECT_EQ(accessibleName(controller.allTagsTableView()), QStringLiteral("All Tags"));
    EXPECT_EQ(rowReadings(controller.selectedTagsTableView()), QStringList { QStringLiteral("harbour, 2") });
    EXPECT_EQ(rowReadings(controller.allTagsTableView()),
        (QStringList { QStringLiteral("harbour, 2"), QStringLiteral("market, 1"), QStringLiteral("rain, 1") }));
}

class QMXTagsPopoverContrast : public platform::uitest::PalettedTest { };

TEST_P(QMXTagsPopoverContrast, the_placeholder_and_the_rows_reach_four_and_a_half_to_one)
{
    PickerFixture picker;
    QMXTagsPopoverViewController& controller = *picker.controller;
    QWidget* view = controller.view();
    ASSERT_TRUE(controller.searchTextField()->text().isEmpty()) << "the placeholder shows";
    // Without the caret, whose black would count as the placeholder's.
    controller.searchTextField()->clearFocus();
    QCoreApplication::processEvents();
    const QImage picture = view->grab().toImage();
    const auto areaOf = [&](QWidget* widget) {
        const qreal ratio = picture.devicePixelRatio();
        const QRect area(widget->mapTo(view, QPoint(0, 0)), widget->size());
        return QRect((area.topLeft() * ratio), area.size() * ratio);
    };
    QStringList weak;
    int runs = 0;
    for (QWidget* part : { static_cast<QWidget*>(controller.searchTextField()),
             static_cast<QWidget*>(controller.selectedTagsTableView()),
             static_cast<QWidget*>(controller.allTagsTableView()) }) {
        const QList<TextRun> found = textRunsIn(picture, areaOf(part));
        EXPECT_FALSE(found.isEmpty()) << part->metaObject()->className() << " shows its texts";
        runs += int(found.size());
        for (const TextRun& run : found) {
            if (run.ratio < 4.5)
                weak.append(QStringLiteral("%1: %2").arg(accessibleName(part), describeRun(run)));
        }
    }
    EXPECT_GE(runs, 5);
    EXPECT_TRUE(weak.isEmpty()) << weak.join(QLatin1Char('\n')).toStdString();
}

INSTANTIATE_TEST_SUITE_P(Palettes, QMXTagsPopoverContrast,
    testing::Values(platform::uitest::PaletteChoice { "light", &lightDesktopPalette },
        platform::uitest::PaletteChoice { "dark", &darkDesktopPalette },
        platform::uitest::PaletteChoice { "toolkit_default", &toolkitDefaultPalette }),
    platform::uitest::paletteCaseName);

} // namespace
