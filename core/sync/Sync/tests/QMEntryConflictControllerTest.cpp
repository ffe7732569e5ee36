// The conflict controller: what is a conflict, no store stack, taking either version, and switching
// entries.
#include "core/services/DataModel/tests/QMTestStoreStack.h"
#include "core/entities/Entries/Entry/QMEntry.h"
#include "core/entities/Journals/QMJournal.h"
#include "core/entities/ModelExtensions/QMDeviceName.h"
#include "core/foundation/BuildAndDevice/QMSystemInfo.h"
#include "core/model/Store/QMContextMarks.h"
#include "core/sync/Sync/QMEntryConflictController.h"

#include <gtest/gtest.h>

#include <functional>

namespace {

// Drives QMEntryConflictController over a test store: the main context plays the editor with an
// open entry, and a private context saves a competing version behind it. A test reports the
// conflict through handleVersionConflict, then plays the user by calling the restore or dismiss
// closure of the recorded alert. The outcome is read from the entry, the editor context's unsaved
// changes, the presenter's record and the delegate's events. Where the choice between versions
// matters, the remote version is stored first and the local edit is made afterwards without a
// save, so that both exist when the conflict is reported.
class RecordingPresenter : public QMEntryConflictAlertPresenting {
public:
    bool isPresenting() const override { return presenting; }
    void presentAlert(const Alert& alert) override
    {
        presenting = true;
        // The copy keeps the alert's closures, so a test can press a button later by calling
        // restore() or dismiss().
        alerts.push_back(alert);
    }
    void removeAlert() override
    {
        // The alerts list is not cleared here, so its size stays the number of presentations,
        // whatever was removed since.
        presenting = false;
        ++removed;
    }
    bool presenting = false;
    std::vector<Alert> alerts;
    int removed = 0;
};

// Puts both callbacks into one list, so that a test checks their order along with their number.
class RecordingConflictDelegate : public QMEntryConflictControllerDelegate {
public:
    void didPresentConflictAlert() override { events.append(QStringLiteral("present")); }
    void didDismissConflictAlert() override { events.append(QStringLiteral("dismiss")); }
    QStringList events;
};

class QMEntryConflictControllerTest : public ::testing::Test {
protected:
    // The name is set through a static call and would outlast the fixture; the destructor resets
    // it so that later tests do not run as "This Laptop".
    QMEntryConflictControllerTest() { QMDeviceName::setCurrent(QStringLiteral("This Laptop")); }
    ~QMEntryConflictControllerTest() override { QMDeviceName::setCurrent(std::nullopt); }

    QMSharedTestStoreStack shared;
    platform::ManagedObjectContext& editorContext() { return shared.stack->store.mainContext(); }

    // An entry saved as last edited on `device`, open in the editor's context.
    QMEntry* entryEditedOn(const QString& device, const QString& deviceID = QStringLiteral("OTHER-DEVICE"))
    {
        QMEntry* entry = QMEntry::insertInManagedObjectContext(&editorContext());
        entry->setJournal(QMJournal::journalWithName(QStringLiteral("Travel"), editorContext()));
        entry->setMarkdownText(QStringLiteral("local"));
        // Saved first, because storeRemoteVersion looks the entry up by its object ID from another
        // context and needs it in the store.
        QMTestStore::save(editorContext());
        // The text stays the same; this second save is there for the device name and identifier,
        // which a sync save keeps as given.
        storeRemoteVersion(entry, QStringLiteral("local"), device, deviceID);
        // The editor's object is older than that save. Refreshing it without merging drops its
        // values, so the stored device details are read again.
        editorContext().refreshObject(entry, false);
        return entry;
    }
    // Another device's version arrives through sync (whose saves keep the
    // device details they are given): stored behind the editor's back.
    void storeRemoteVersion(QMEntry* entry, const QString& markdown,
        const QString& device = QStringLiteral("Other Mac"), const QString& deviceID = QStringLiteral("OTHER-DEVICE"))
    {
        auto sync = shared.stack->store.newPrivateContext();
        // Marked before the save below, so that the save counts as one of sync's and leaves the
        // device fields alone.
        setMakesAutomatedChanges(*sync, true);
        // The block has finished when performAndWait returns, so it can capture the parameters by
        // reference and the save can follow directly.
        sync->performAndWait([&] {
            // A managed object belongs to its context, so the entry is looked up again by ID and
            // the editor's object is not touched.
            auto* stored = static_cast<QMEntry*>(sync->objectWithID(entry->objectID()));
            stored->setMarkdownText(markdown);
            stored->setLastEditingDeviceName(device);
            stored->setLastEditingDeviceID(deviceID);
        });
        QMTestStore::save(*sync);
    }

    std::shared_ptr<RecordingPresenter> presenter = std::make_shared<RecordingPresenter>();
};

TEST_F(QMEntryConflictControllerTest, only_a_version_from_another_device_of_an_editable_entry_is_a_conflict)
{
    // The first row is a conflict, and each later row has something that rules it out. Name and
    // identifier each suffice: "Renamed" with this device's own identifier is no conflict, as when
    // a device got a new name after the edit.
    const struct {
        const char* name;
        QString device;
        QString deviceID;
        bool revision;
        bool expected;
    } cases[] = {
        { "another device", QStringLiteral("Other Mac"), QStringLiteral("OTHER-DEVICE"), false, true },
        { "this device's name", QStringLiteral("This Laptop"), QStringLiteral("OTHER-DEVICE"), false, false },
        { "this device's identifier", QStringLiteral("Renamed"), QMDeviceIdentifier(), false, false },
        { "a revision in the editor", QStringLiteral("Other Mac"), QStringLiteral("OTHER-DEVICE"), true, false },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        QMEntry* entry = entryEditedOn(c.device, c.deviceID);
        // The flag is set on the editor's object and not saved, so the last row has the same
        // stored values as the first and differs by the flag alone.
        entry->isEntryRevision = c.revision;
        QMEntryConflictController controller(entry, presenter);
        EXPECT_EQ(controller.shouldPresentConflict(entry->objectID()), c.expected);
    }

    // An object that is no entry.
    QMJournal* journal = QMJournal::journalWithName(QStringLiteral("Work"), editorContext());
    QMTestStore::save(editorContext());
    QMEntryConflictController controller(nullptr, presenter);
    EXPECT_FALSE(controller.shouldPresentConflict(journal->objectID()));
}

TEST_F(QMEntryConflictControllerTest, without_a_store_stack_nothing_is_shown)
{
    QMEntry* entry = entryEditedOn(QStringLiteral("Other Mac"));
    // Taken out once the entry exists, and kept in `saved` so that the last line can put it back.
    const auto saved = QMStoreStack::exchangeShared(nullptr);
    QMEntryConflictController controller(entry, presenter);
    controller.handleVersionConflict(entry->objectID());
    // These checks are EXPECTs because a failed ASSERT would leave the test before the shared
    // stack is put back.
    EXPECT_TRUE(presenter->alerts.empty());
    EXPECT_EQ(controller.context(), nullptr);
    QMStoreStack::exchangeShared(saved);
}

TEST_F(QMEntryConflictControllerTest, taking_the_other_version_saves_it_as_newest_and_drops_the_local_edits)
{
    QMEntry* entry = entryEditedOn(QStringLiteral("Other Mac"));
    storeRemoteVersion(entry, QStringLiteral("remote"));
    entry->setMarkdownText(QStringLiteral("unsaved local edit"));

    RecordingConflictDelegate delegate;
    QMEntryConflictController controller(entry, presenter);
    controller.setDelegate(&delegate);
    int restores = 0;
    controller.onRestore = [&] { ++restores; };

    controller.handleVersionConflict(entry->objectID());
    // An ASSERT, since the lines below index alerts[0].
    ASSERT_EQ(presenter->alerts.size(), 1u);
    EXPECT_EQ(presenter->alerts[0].previousDeviceName, QStringLiteral("Other Mac"));
    EXPECT_TRUE(presenter->alerts[0].previousEditDate.has_value());
    ASSERT_NE(controller.remoteEntry(), nullptr);
    // The other version is a separate object, so it can show the stored values while `entry` still
    // holds the unsaved edit.
    EXPECT_NE(controller.remoteEntry(), entry);

    // A second update keeps the alert but follows the newest stored version.
    storeRemoteVersion(entry, QStringLiteral("remote, newer"));
    controller.handleVersionConflict(entry->objectID());
    EXPECT_EQ(presenter->alerts.size(), 1u);

    const QString before = entry->changeID();
    // This closure dates from the first conflict, when the store held "remote". It has to apply
    // the version stored since then, "remote, newer".
    presenter->alerts[0].restore();
    EXPECT_FALSE(presenter->presenting);
    EXPECT_EQ(restores, 1);
    EXPECT_EQ(delegate.events, (QStringList { "present", "dismiss" }));
    EXPECT_EQ(entry->markdownText(), QStringLiteral("remote, newer"));
    EXPECT_FALSE(editorContext().hasChanges());
    EXPECT_NE(entry->changeID(), before) << "the kept version carries a new change identifier";
    // A restore leaves the remote entry in place, whereas dismissing the alert clears it, as the
    // next test expects.
    EXPECT_NE(controller.remoteEntry(), nullptr);
}

TEST_F(QMEntryConflictControllerTest, staying_with_this_version_saves_it_with_a_new_change_identifier)
{
    QMEntry* entry = entryEditedOn(QStringLiteral("Other Mac"));
    storeRemoteVersion(entry, QStringLiteral("remote"));
    entry->setMarkdownText(QStringLiteral("mine"));
    RecordingConflictDelegate delegate;
    QMEntryConflictController controller(entry, presenter);
    controller.setDelegate(&delegate);
    controller.handleVersionConflict(entry->objectID());
    ASSERT_EQ(presenter->alerts.size(), 1u);

    // Read after the text was edited, so the difference checked below comes from the dismissal and
    // not from the edit.
    const QString before = entry->changeID();
    presenter->alerts[0].dismiss();
    EXPECT_FALSE(presenter->presenting);
    EXPECT_EQ(controller.remoteEntry(), nullptr);
    EXPECT_EQ(delegate.events, (QStringList { "present", "dismiss" }));
    EXPECT_FALSE(editorContext().hasChanges());
    EXPECT_NE(entry->changeID(), before);
    EXPECT_EQ(entry->markdownText(), QStringLiteral("mine"));
}

TEST_F(QMEntryConflictControllerTest, showing_another_entry_removes_the_alert_and_keeps_the_previous_local_version)
{
    QMEntry* first = entryEditedOn(QStringLiteral("Other Mac"));
    QMEntry* second = entryEditedOn(QStringLiteral("Other Mac"));
    storeRemoteVersion(first, QStringLiteral("remote"));
    first->setMarkdownText(QStringLiteral("mine"));
    QMEntryConflictController controller(first, presenter);
    controller.handleVersionConflict(first->objectID());
    ASSERT_TRUE(presenter->presenting);

    // Switching with the alert up settles the conflict for `first` in favour of its local text:
    // "mine" stays and is saved, as hasChanges() shows.
    controller.setLocalEntry(second);
    EXPECT_FALSE(presenter->presenting);
    EXPECT_EQ(presenter->removed, 1);
    EXPECT_EQ(controller.localEntry(), second);
    EXPECT_EQ(first->markdownText(), QStringLiteral("mine"));
    EXPECT_FALSE(editorContext().hasChanges());

    // Without an alert, switching changes nothing else.
    controller.setLocalEntry(first);
    // Still 1, because no alert is up at the second switch and removeAlert is not called again.
    EXPECT_EQ(presenter->removed, 1);
}

TEST(QMEntryVersionConflictTexts, the_restore_button_names_the_other_device_when_known)
{
    EXPECT_EQ(
        QMEntryVersionConflictRestoreTitle(QStringLiteral("Work Mac")), QStringLiteral("Use Version from Work Mac"));
    EXPECT_EQ(QMEntryVersionConflictRestoreTitle(std::nullopt), QStringLiteral("Use Other Version"));
    // A null string inside a set optional counts as no name, so the title never ends in a bare
    // "from".
    EXPECT_EQ(QMEntryVersionConflictRestoreTitle(QString()), QStringLiteral("Use Other Version"));
}

} // namespace
