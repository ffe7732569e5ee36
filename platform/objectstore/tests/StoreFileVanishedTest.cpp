// A store whose file is moved, removed or replaced while open takes no more
// writes: written on, the open file would carry the changes into nowhere
// while the save reported success.

#include "ContextTestSupport.h"

#include "platform/objectstore/store/StoreConstants.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <functional>

using namespace platform;

namespace {

// Saves one entry, takes the store file away from its path while the store is open, and checks
// that the next save is refused without losing the pending change. Each case supplies a function
// that removes the file and, where possible, one that brings it back. With the file back, the same
// context must save successfully. What reached the disk is read by a second coordinator that opens
// the path afresh, because the first still holds the file it opened at the start.
class StoreFileVanished : public contexttest::ContextTest { };

QString folderOf(const QString& path)
{
    return QFileInfo(path).absolutePath();
}

// One way for the file to leave its path. The test calls `vanish` after the first save, and
// `restore` only after two saves have been refused.
struct VanishCase {
    const char* name;
    // Takes the store file at `path` (in `folder`) away from its path.
    std::function<void(const QString& folder, const QString& path)> vanish;
    // Puts it back; null when it cannot come back.
    std::function<void(const QString& folder)> restore;
};

// Opens the path with a coordinator of its own, so it reads the file that is there now. If the
// store cannot be opened, addStore() fails the test and the list is empty.
QStringList titlesStoredAt(const QString& path)
{
    PersistentStoreCoordinator reader(storetest::journalModel());
    if (!storetest::addStore(reader, path))
        return {};
    ManagedObjectContext context(ManagedObjectContextConcurrencyType::MainQueue);
    // The context is declared after the coordinator it points to, so it is destroyed first.
    context.setPersistentStoreCoordinator(&reader);
    FetchRequest request;
    request.entityName = QStringLiteral("Entry");
    QMResult<FetchRequestResult> rows = context.executeFetchRequest(request);
    QStringList titles;
    if (rows) {
        for (ManagedObject* o : rows->objects)
            titles.append(o->valueForKey(QStringLiteral("title")).toString());
    }
    // The fetch asks for no order, so the titles are sorted to make the comparison stable.
    titles.sort();
    return titles;
}

} // namespace

TEST_F(StoreFileVanished, a_save_after_the_file_left_its_path_fails_keeps_the_changes_and_succeeds_once_it_is_back)
{
    const VanishCase cases[] = {
        { "folder moved away and back",
            [](const QString& folder, const QString&) {
                ASSERT_TRUE(QDir().rename(folder, folder + QStringLiteral(".moved")));
            },
            [](const QString& folder) { ASSERT_TRUE(QDir().rename(folder + QStringLiteral(".moved"), folder)); } },
        { "folder removed",
            [](const QString& folder, const QString&) { ASSERT_TRUE(QDir(folder).removeRecursively()); }, nullptr },
        { "file replaced by a copy",
            [](const QString&, const QString& path) {
                // Afterwards a file with the same content stands at the same path, so checking
                // that the path exists would not notice the change; only the file's identity
                // differs.
                ASSERT_TRUE(QFile::copy(path, path + QStringLiteral(".copy")));
                ASSERT_TRUE(QFile::remove(path));
                ASSERT_TRUE(QFile::rename(path + QStringLiteral(".copy"), path));
            },
            nullptr },
    };
    for (const VanishCase& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case gets a coordinator and a scratch path of its own, so a folder moved or removed
        // in one does not affect the next.
        PersistentStoreCoordinator own(storetest::journalModel());
        const QString path = storetest::newStorePath(QStringLiteral("vanished"));
        const QString folder = folderOf(path);
        ASSERT_TRUE(storetest::addStore(own, path));
        ManagedObjectContext context(ManagedObjectContextConcurrencyType::MainQueue);
        context.setPersistentStoreCoordinator(&own);
        // This first save shows that the store works, and gives the row that must still be there
        // later.
        context.insertNewObjectForEntityForName(QStringLiteral("Entry"))
            ->setValueForKey(QStringLiteral("title"), QStringLiteral("before"));
        saveOrFail(context);

        c.vanish(folder, path);
        context.insertNewObjectForEntityForName(QStringLiteral("Entry"))
            ->setValueForKey(QStringLiteral("title"), QStringLiteral("after"));
        const QMStatus refused = context.save();
        ASSERT_FALSE(refused.ok()) << "a save into a file that left its path reported success";
        EXPECT_EQ(refused.error().code(), NSPersistentStoreSaveError);
        // The key in the user info tells this cause apart from other failures that share the
        // general save error code.
        EXPECT_TRUE(refused.error().userInfo().value(StoreFileVanishedKey).toBool());
        EXPECT_EQ(refused.error().userInfo().value(QMFilePathErrorKey).toString(), path);
        EXPECT_TRUE(context.hasChanges()) << "the refused changes are kept for the next save";
        // Nothing has been put back yet, so the first refusal must not have cleared the condition.
        EXPECT_FALSE(context.save().ok()) << "a second try is refused as well";

        if (c.restore) {
            c.restore(folder);
            // Nothing is inserted again here: the entry "after" is still pending from the refused
            // saves.
            const QMStatus saved = context.save();
            ASSERT_TRUE(saved.ok()) << saved.error().description().toStdString();
            EXPECT_FALSE(context.hasChanges());
            EXPECT_EQ(titlesStoredAt(path), (QStringList { QStringLiteral("after"), QStringLiteral("before") }));
        } else if (QFileInfo::exists(path)) {
            // Reached only for the replaced file, since the removed folder leaves nothing at the
            // path. The copy was made before "after" was inserted, so that title could only have
            // come from a refused save.
            EXPECT_EQ(titlesStoredAt(path), QStringList { QStringLiteral("before") })
                << "nothing of the refused save reached the file now at the path";
        }
    }
}
