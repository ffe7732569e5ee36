// Unpacking archives that try to do harm: bombs that would fill the disk and
// links in the destination that would lead entries outside it.

#include "core/foundation/Files/QMZipHelper.h"
#include "core/foundation/Files/tests/ZipTestSupport.h"

#include "platform/testsupport/TestHome.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>

#include <unistd.h>

namespace {

using ziptest::readBytes;
using ziptest::writeArchive;
using ziptest::writeFileCreatingDirectories;

// The fixed seed gives the same bytes on each run. Random bytes do not deflate to anything
// smaller, so members made here stay near 1 to 1 and can only run into the byte limits, not the
// ratio limit.
QByteArray incompressibleBytes(qsizetype size)
{
    QByteArray bytes(size, '\0');
    QRandomGenerator generator(42);
    // fillRange counts 32-bit words, hence the division by 4. A size that is not a multiple of 4
    // would keep up to three zero bytes at the end; the sizes used below are whole multiples of
    // 1024.
    generator.fillRange(reinterpret_cast<quint32*>(bytes.data()), size / 4);
    return bytes;
}

// Makes the first entry of the archive at `path` (a single-entry archive)
// declare `size` uncompressed bytes in both its local and central headers.
void understateFirstEntrySize(const QString& path, quint32 size)
{
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadWrite));
    QByteArray bytes = file.readAll();
    ASSERT_TRUE(bytes.startsWith("PK\x03\x04"));
    // The first central signature is the right one only because the archive has a single entry.
    const qsizetype central = bytes.indexOf("PK\x01\x02");
    ASSERT_GT(central, 0);
    // The uncompressed size sits 22 bytes into a local header and 24 bytes into a central one, low
    // byte first, so 100 becomes 0x64, 0, 0, 0. Both copies change, so the two headers still agree
    // with each other.
    for (const qsizetype offset : { qsizetype(22), central + 24 })
        for (int i = 0; i < 4; ++i)
            bytes[offset + i] = char((size >> (8 * i)) & 0xff);
    // readAll left the position at the end, and writing there would append a second copy. The
    // length is unchanged, so the rewrite covers the old bytes exactly.
    file.seek(0);
    file.write(bytes);
}

QStringList filesBelowDestination(const QString& directory)
{
    // The top level is enough, since anything nested needs a folder there. Hidden names count too,
    // and a directory that was never created gives an empty list.
    return QDir(directory).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden);
}

} // namespace

TEST(QMZipExtraction, archives_beyond_the_limits_are_refused)
{
    // 1 << 20 is 1048576, the number the expected messages spell out. Two members of 600 << 10
    // (614400) bytes fit one by one but add up to 1228800, so the second is the one refused.
    QMZipExtractionLimits tight;
    tight.maximumTotalBytes = 1 << 20;
    tight.maximumEntryCount = 3;
    tight.compressionRatioFromBytes = 1 << 20;
    // Only the ceiling of one member: spaces compress far beyond any ratio.
    QMZipExtractionLimits oneMember;
    oneMember.maximumEntryBytes = 1 << 20;
    // With the ratio out of reach, a refusal under these limits can only come from the size of a
    // member.
    oneMember.maximumCompressionRatio = UINT64_MAX;

    struct Case {
        const char* label;
        std::vector<std::pair<QByteArray, QByteArray>> entries;
        QMZipExtractionLimits limits;
        // Such an archive gets past the check of its headers and is caught only once data flows,
        // so these cases leave nothingWritten false.
        bool understate; // the entry's header claims 100 bytes
        QString expectedFailure; // empty: unpacks
        bool nothingWritten; // refused from the headers alone
    };
    // In each refusal that names a member, that member is the last entry, which the check on
    // entries.back() below relies on. The last case holds 4 MiB of one letter, far beyond 200 to 1
    // by itself, and must still unpack: under the default limits the ratio does not count against
    // so small a member.
    const std::vector<Case> cases {
        { "zeros, deflated about 1000 to 1", { { "bomb.bin", QByteArray(16 << 20, '\0') } }, {}, false,
            QStringLiteral("The archive was refused at its member \"bomb.bin\": it is compressed more than 200 to 1."),
            true },
        { "a bomb that understates its size is stopped while writing", { { "bomb.bin", QByteArray(16 << 20, '\0') } },
            {}, true,
            QStringLiteral("The archive was refused at its member \"bomb.bin\": it is compressed more than 200 to 1."),
            false },
        { "many entries each below the ratio threshold",
            { { "a", QByteArray(600 << 10, '\0') }, { "b", QByteArray(600 << 10, '\0') } },
            [] {
                // Each member has 614400 bytes, under the 1048576 from which the ratio counts, but
                // together they reach 1228800. The ratio must therefore also be taken over the
                // running total, and "b" is where it crosses.
                QMZipExtractionLimits l;
                l.compressionRatioFromBytes = 1 << 20;
                return l;
            }(),
            false,
            QStringLiteral(
                "The archive was refused at its member \"b\": the archive is compressed more than 200 to 1."),
            true },
        { "more bytes than allowed",
            { { "one.mov", incompressibleBytes(600 << 10) }, { "two.mov", incompressibleBytes(600 << 10) } }, tight,
            false,
            QStringLiteral(
                "The archive was refused at its member \"two.mov\": the archive unpacks to more than 1048576 bytes."),
            true },
        { "a member larger than one member may be", { { "doc.json", QByteArray(2 << 20, ' ') } }, oneMember, false,
            QStringLiteral(
                "The archive was refused at its member \"doc.json\": it unpacks to more than 1048576 bytes."),
            true },
        { "a member that understates how far it inflates is stopped while writing",
            { { "doc.json", QByteArray(2 << 20, ' ') } }, oneMember, true,
            QStringLiteral(
                "The archive was refused at its member \"doc.json\": it unpacks to more than 1048576 bytes."),
            false },
        { "more entries than allowed", { { "1", "a" }, { "2", "b" }, { "3", "c" }, { "4", "d" } }, tight, false,
            QStringLiteral("The archive was refused: it has more than 3 members."), true },
        { "media and text within the default limits",
            { { "videos/clip.mov", incompressibleBytes(12 << 20) }, { "entries.json", QByteArray(4 << 20, 'j') } }, {},
            false, QString(), false },
    };
    for (const Case& c : cases) {
        const QString root = testsupport::makeScratchDirectory(QStringLiteral("zip-limits"));
        const QString archive = root + QStringLiteral("/in.zip");
        // The test does not create this folder itself, so whatever turns up in it was written by
        // the unpacking.
        const QString destination = root + QStringLiteral("/out");
        writeArchive(archive, c.entries);
        if (c.understate)
            understateFirstEntrySize(archive, 100);

        const QMStatus status = unzipFileAtPath(archive, destination, c.limits);
        if (c.expectedFailure.isEmpty()) {
            ASSERT_TRUE(status.ok()) << c.label << ": " << status.error().description().toStdString();
            for (const auto& [name, content] : c.entries)
                EXPECT_EQ(readBytes(destination + QLatin1Char('/') + QString::fromUtf8(name)), content) << c.label;
            continue;
        }
        ASSERT_FALSE(status.ok()) << c.label;
        EXPECT_TRUE(status.error().is(QMZipHelperErrorDomain, QMZipHelperRefusedArchiveCode)) << c.label;
        EXPECT_EQ(status.error().localizedDescription(), c.expectedFailure) << c.label;
        // The member to blame is named where there is one.
        const QString member = status.error().userInfo().value(QMZipHelperMemberKey).toString();
        // Too many members is a fault of the whole archive, so no member is named there. The
        // quotes in the comparison keep a short name such as b from matching inside "bomb.bin".
        EXPECT_TRUE(member.isEmpty() || c.expectedFailure.contains(QLatin1Char('"') + member + QLatin1Char('"')))
            << c.label;
        // The entry that overran is removed; a refusal from the headers
        // writes nothing at all.
        EXPECT_FALSE(QFileInfo::exists(destination + QLatin1Char('/') + QString::fromUtf8(c.entries.back().first)))
            << c.label;
        if (c.nothingWritten) {
            EXPECT_TRUE(filesBelowDestination(destination).isEmpty()) << c.label;
        }
    }
}

TEST(QMZipExtraction, links_in_the_destination_are_never_followed)
{
    // dest/link -> elsewhere: an entry below "link" would write elsewhere.
    struct Case {
        const char* entry;
    };
    // The entries cover a file directly below the link, a file and a folder one level deeper, the
    // link itself named as a folder, and a path that treats a link to a file as a folder.
    const std::vector<Case> cases { { "link/pwned.txt" }, { "link/deeper/pwned.txt" }, { "link/" }, { "link/deeper/" },
        { "filelink/pwned.txt" } };
    for (const Case& c : cases) {
        const QString root = testsupport::makeScratchDirectory(QStringLiteral("zip-links"));
        const QString elsewhere = root + QStringLiteral("/elsewhere");
        const QString destination = root + QStringLiteral("/dest");
        QDir().mkpath(elsewhere);
        QDir().mkpath(destination);
        writeFileCreatingDirectories(elsewhere + QStringLiteral("/victim.txt"), "victim");
        ASSERT_EQ(::symlink(QFile::encodeName(elsewhere).constData(),
                      QFile::encodeName(destination + QStringLiteral("/link")).constData()),
            0);
        ASSERT_EQ(::symlink(QFile::encodeName(elsewhere + QStringLiteral("/victim.txt")).constData(),
                      QFile::encodeName(destination + QStringLiteral("/filelink")).constData()),
            0);

        const QString archive = root + QStringLiteral("/evil.zip");
        writeArchive(archive, { { "fine.txt", "fine" }, { c.entry, "evil" } });
        const QMStatus status = unzipFileAtPath(archive, destination);
        EXPECT_FALSE(status.ok()) << c.entry;
        // Comparing the full listing catches a stray file as well as a stray "deeper" folder.
        EXPECT_EQ(QDir(elsewhere).entryList(QDir::AllEntries | QDir::NoDotAndDotDot), QStringList { "victim.txt" })
            << c.entry;
        EXPECT_EQ(readBytes(elsewhere + QStringLiteral("/victim.txt")), QByteArray("victim")) << c.entry;
        // The link must not be swapped for a real folder to make the entry fit. This differs from
        // a link at the exact place where a file entry lands, which unpacking does replace.
        EXPECT_TRUE(QFileInfo(destination + QStringLiteral("/link")).isSymLink()) << c.entry;
    }
}

TEST(QMZipExtraction, real_folders_in_the_destination_are_used)
{
    const QString root = testsupport::makeScratchDirectory(QStringLiteral("zip-folders"));
    const QString destination = root + QStringLiteral("/dest");
    // This makes "photos" a real folder before unpacking, so the "photos/" entry meets something
    // that exists. That must be no error and must leave the files inside alone.
    writeFileCreatingDirectories(destination + QStringLiteral("/photos/keep.jpg"), "keep");
    const QString archive = root + QStringLiteral("/in.zip");
    // The leading "./" is harmless and drops out: the entry lands as b.txt directly in the
    // destination.
    writeArchive(
        archive, { { "photos/", "" }, { "photos/new/", "" }, { "photos/new/a.jpg", "A" }, { "./b.txt", "B" } });
    const QMStatus status = unzipFileAtPath(archive, destination);
    ASSERT_TRUE(status.ok()) << status.error().description().toStdString();
    EXPECT_EQ(readBytes(destination + QStringLiteral("/photos/new/a.jpg")), QByteArray("A"));
    EXPECT_EQ(readBytes(destination + QStringLiteral("/photos/keep.jpg")), QByteArray("keep"));
    EXPECT_EQ(readBytes(destination + QStringLiteral("/b.txt")), QByteArray("B"));
}
