// The words an end keeps when the store refuses them: the recovery file's text and name, which
// files a start still has to name, and the question Quit asks with its answers in order.

#include "Quillmark/Launch/QMXRecoveryRoom.h"
#include "Quillmark/Launch/QMXUnsavedWords.h"

#include "platform/testsupport/TestHome.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QPushButton>
#include <QTimeZone>

namespace {

// ASSERT_TRUE can only be used in a function returning void, and a failure here ends this helper,
// not the test that called it. The file is closed when the function returns, so the bytes are on
// disk before a test lists the folder.
void write(const QString& path)
{
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("words");
}

} // namespace

TEST(QMXUnsavedWords, the_recovery_file_holds_every_entrys_text_under_its_identifier_and_date)
{
    // Built in the system's time zone, so 10:15:30 reads as 10-15-30 in the expected name even
    // where the name is made from local time.
    const QDateTime ended(QDate(2025, 5, 1), QTime(10, 15, 30), QTimeZone::systemTimeZone());
    // The two texts cover both line endings: the first has no line break at its end and must gain
    // one, the second has one already and must stay as it is.
    const QList<QMXUnsavedWords::UnsavedText> texts {
        { QStringLiteral("5C1E0F2A9B7D4E3F8A6B5C4D3E2F1A0B"), ended.addSecs(-3600),
            QStringLiteral("Avocets at low tide\nA second line") },
        { QStringLiteral("0F1E2D3C4B5A69788796A5B4C3D2E1F0"), ended.addDays(-2), QStringLiteral("Godwits\n") },
    };
    const QString text = QMXUnsavedWords::recoveryText(texts, ended);
    // The search for each part begins where the part before it ended, so the loop checks the order
    // as well as the presence.
    qsizetype at = 0;
    for (const QString& part : { QStringLiteral("could save these words"), texts[0].entryID,
             QStringLiteral("Avocets at low tide\nA second line\n"), texts[1].entryID, QStringLiteral("Godwits\n") }) {
        // A missing part gives -1, which is below any value of at and fails the check. The
        // position then stays put, so the remaining parts are still looked for.
        const qsizetype found = text.indexOf(part, at);
        EXPECT_GE(found, at) << part.toStdString() << " not in its place in:\n" << text.toStdString();
        at = found < 0 ? at : found + part.size();
    }
    EXPECT_FALSE(text.contains(QStringLiteral("Godwits\n\n"))) << "a text ending with a line break gets no other";
    EXPECT_EQ(
        QMXUnsavedWords::recoveryFileName(ended), QStringLiteral("Quillmark unsaved words 2025-05-01 10-15-30.txt"));
}

TEST(QMXUnsavedWords, a_start_names_the_recovery_files_of_both_folders_not_named_before_oldest_first)
{
    const QDir store(testsupport::makeScratchDirectory(QStringLiteral("unsaved-words-store")));
    const QDir own(testsupport::makeScratchDirectory(QStringLiteral("unsaved-words-own")));
    const QString older = store.filePath(QStringLiteral("Quillmark unsaved words 2025-05-01 10-15-30.txt"));
    const QString named = store.filePath(QStringLiteral("Quillmark unsaved words 2025-05-02 08-00-00.txt"));
    const QString newer = own.filePath(QStringLiteral("Quillmark unsaved words 2025-05-03 21-45-10.txt"));
    // Written newest first, so a result in age order cannot come from the order of creation. The
    // last two names are decoys: the store itself and a text file without the full prefix.
    for (const QString& path : { newer, older, named, store.filePath(QStringLiteral("Quillmark.sqlite")),
             store.filePath(QStringLiteral("unsaved words.txt")) })
        write(path);

    // The result mixes the folders: older lies in the first, newer in the second, and the one
    // already named drops out between them.
    EXPECT_EQ(QMXUnsavedWords::recoveryFilesToAnnounce({ store.path(), own.path() }, { named }),
        (QStringList { older, newer }));
    EXPECT_EQ(QMXUnsavedWords::recoveryFilesToAnnounce({ store.path(), own.path() }, { older, named, newer }),
        QStringList {});
    // The plain listing takes no account of what was named before, so it returns both files of the
    // one folder asked for.
    EXPECT_EQ(QMXUnsavedWords::recoveryFiles({ store.path() }), (QStringList { older, named }));
}

TEST(QMXUnsavedWords, the_question_at_quit_offers_keeping_the_window_first_and_names_both_files_in_its_notice)
{
    platform::Alert question;
    QMXUnsavedWords::fillQuitQuestion(question);
    // An ASSERT, because the lines below index into the buttons and must not run with fewer than
    // two.
    ASSERT_EQ(question.buttons().size(), 2);
    // A response is the button's position plus 1000, so 1000 is buttons()[0] and 1001 is
    // buttons()[1]. Looking the label up through the constant ties each answer to the text the
    // user sees.
    EXPECT_EQ(
        question.buttons()[QMXUnsavedWords::keepWindowResponse - 1000]->text(), QStringLiteral("Keep Window Open"));
    EXPECT_EQ(question.buttons()[QMXUnsavedWords::quitWithoutSavingResponse - 1000]->text(),
        QStringLiteral("Quit Without Saving"));
    EXPECT_TRUE(question.returnAnswersFirstButton()) << "Return keeps the window";
    EXPECT_TRUE(question.informativeText().contains(QStringLiteral("every 10 seconds")));

    platform::Alert notice;
    const QStringList files { QStringLiteral("/a/Quillmark unsaved words 1.txt"),
        QStringLiteral("/b/Quillmark unsaved words 2.txt") };
    QMXUnsavedWords::fillRecoveryNotice(notice, files);
    // Each path must appear in full, so that the user can find a file in either folder.
    for (const QString& file : files)
        EXPECT_TRUE(notice.informativeText().contains(file)) << notice.informativeText().toStdString();
}

TEST(QMXUnsavedWords, words_refused_on_a_full_disk_go_into_the_room_kept_since_the_start)
{
    const QDir folder(testsupport::makeScratchDirectory(QStringLiteral("unsaved-words-full-disk")));
    ASSERT_TRUE(QMXRecoveryRoom::reserve({ folder.path() }));
    // Taken now, because path() is empty once the room has been used, and the old path is still
    // needed to check that the file is gone.
    const QString room = QMXRecoveryRoom::path();
    ASSERT_TRUE(QFileInfo(room).isFile());
    EXPECT_EQ(QFileInfo(room).size(), 0) << "an unused room reads as empty";
    EXPECT_TRUE(QMXUnsavedWords::recoveryFiles({ folder.path() }).isEmpty()) << "and is no recovery file";

    // The disk is full: no new file can be written.
    QStringList tried;
    // Every ordinary write fails with ENOSPC and leaves its path in tried, so the reserved room is
    // the one place left for the words.
    QMXUnsavedWords::setFileWriterForTesting([&tried](const QString& path, const QByteArray&) -> QMStatus {
        tried.append(path);
        return QMError::fromErrno(ENOSPC, path);
    });
    const QDateTime ended(QDate(2025, 5, 1), QTime(10, 15, 30), QTimeZone::systemTimeZone());
    const QList<QMXUnsavedWords::UnsavedText> texts {
        { QStringLiteral("5C1E0F2A9B7D4E3F8A6B5C4D3E2F1A0B"), ended.addSecs(-60), QStringLiteral("LOST") },
    };
    const QString kept = QMXUnsavedWords::keepTextsInRecoveryFile(texts, ended, { folder.path() });
    // The fake holds a reference to the local list tried, so it must be taken out before the test
    // ends, and later tests need the real writer.
    QMXUnsavedWords::setFileWriterForTesting({});

    // The ordinary file was tried exactly once, under its final name, before the room was used.
    EXPECT_EQ(tried, QStringList { folder.filePath(QMXUnsavedWords::recoveryFileName(ended)) });
    EXPECT_EQ(kept, folder.filePath(QMXUnsavedWords::recoveryFileName(ended)));
    EXPECT_EQ(QMXUnsavedWords::keptRecoveryFile(), kept);
    QFile file(kept);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly)) << kept.toStdString();
    // The comparison covers the whole file, so nothing of the reserved space may remain after the
    // text.
    EXPECT_EQ(file.readAll(), QMXUnsavedWords::recoveryText(texts, ended).toUtf8());
    EXPECT_FALSE(QFileInfo::exists(room)) << "the room became the recovery file";
    EXPECT_TRUE(QMXRecoveryRoom::path().isEmpty());
    // Under its new name the former room counts as a recovery file, which lets a later start find
    // it.
    EXPECT_EQ(QMXUnsavedWords::recoveryFiles({ folder.path() }), QStringList { kept });
}

TEST(QMXUnsavedWords, an_unused_room_goes_at_the_end_and_a_dead_processs_empty_room_at_the_next_start)
{
    const QDir folder(testsupport::makeScratchDirectory(QStringLiteral("unsaved-words-room")));
    // Left by a process that ended without using it (no such process).
    const QString left = folder.filePath(QStringLiteral(".Quillmark unsaved words room 999999999"));
    // Opening for writing creates the empty file, and the temporary QFile closes it at the end of
    // the statement.
    QFile(left).open(QIODevice::WriteOnly);
    // Without this check the one after reserve() would also pass if the file had never been made.
    ASSERT_TRUE(QFileInfo::exists(left));
    ASSERT_TRUE(QMXRecoveryRoom::reserve({ folder.path() }));
    EXPECT_FALSE(QFileInfo::exists(left));
    // Copied before release(), after which path() no longer tells where the room was.
    const QString room = QMXRecoveryRoom::path();
    EXPECT_TRUE(QFileInfo::exists(room));
    QMXRecoveryRoom::release();
    EXPECT_FALSE(QFileInfo::exists(room));
    EXPECT_TRUE(QMXRecoveryRoom::path().isEmpty());
}
