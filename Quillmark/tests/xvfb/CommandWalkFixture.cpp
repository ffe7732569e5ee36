// The command walk's store: each kind of entry once, with small media made
// in code (pictures through QImage, the movie and the recording with FFmpeg's
// own encoders, the PDF through QPdfWriter), what users paste (a picture from
// the clipboard, task lists, tables, code in a list, bare addresses as link
// texts), and one template.
#include "Quillmark/tests/xvfb/CommandWalkFixture.h"

#include "core/entities/Attachments/Records/QMAttachment.h"
#include "core/entities/Body/QMEditorRichTextSerialization.h"
#include "core/entities/Body/QMMarkdownToEditorText.h"
#include "core/entities/Entries/Entry/QMEntry.h"
#include "core/entities/Journals/QMJournal.h"
#include "core/entities/Places/Records/QMLocation.h"
#include "core/entities/Places/Weather/QMWeather.h"
#include "core/entities/Tags/QMTag.h"
#include "core/entities/Templates/QMTemplate.h"
#include "core/foundation/Types/QMLoggedMediaSource.h"

#include "platform/av/tests/AVFixtures.h"
#include "platform/uniformtypes/TypeIdentifiers.h"

#include <QBuffer>
#include <QColor>
#include <QDir>
#include <QImage>
#include <QLocale>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
#include <QTimeZone>
#include <QUrl>

namespace commandwalk {

namespace {

// Fills a store from a table of entry kinds and turns the result into tab-separated text.
// fillStore goes through the table once: it makes an entry, sets its body, writes and attaches its
// media files, adds what its kind calls for, and records what a reader of the manifest needs to
// find it. The entries are saved together before one of them moves to the Trash, and the template
// follows with a save of its own. The first failure ends the work with an empty list and a message
// in `problem`.
QString richJSON(const QString& markdown)
{
    return QMEditorRichTextSerialization::JSONString(*QMMarkdownToEditorText::textStorageString(markdown));
}

// The darker block keeps the picture from being one flat colour; painting ends before the image is
// encoded.
bool writePicture(const QString& path, const QColor& colour)
{
    QImage image(48, 32, QImage::Format_RGB32);
    image.fill(colour);
    QPainter painter(&image);
    painter.fillRect(QRect(8, 8, 16, 12), colour.darker(160));
    painter.end();
    return image.save(path, "JPEG");
}

bool writePdf(const QString& path)
{
    QPdfWriter writer(path);
    writer.setPageSize(QPageSize(QPageSize::A6));
    QPainter painter(&writer);
    painter.drawText(QPointF(100, 400), QStringLiteral("Ferry timetable"));
    // Ending the painter completes the document. If the writer could not open the path, the
    // painter never became active and this returns false, so one result covers both failures.
    return painter.end();
}

// The file's attachment, its data handed to the program's pending media as
// the command line does (the program imports it when it starts); null when
// either failed.
QMAttachment* attachmentOf(const QString& path, QMManagedObjectContext& context)
{
    QMAttachment* attachment = QMAttachment::createFromURL(QUrl::fromLocalFile(path), context);
    if (attachment && !attachment->addPendingMediaAtURL(QUrl::fromLocalFile(path)))
        return nullptr;
    return attachment;
}

// A picture pasted from another program's copy: PNG bytes without a file,
// imported as the editor's paste imports them.
QMAttachment* pastedPicture(QMManagedObjectContext& context)
{
    QImage image(40, 30, QImage::Format_RGB32);
    image.fill(QColor(0xd9, 0x5d, 0x39));
    QByteArray png;
    QBuffer buffer(&png);
    if (!buffer.open(QIODevice::WriteOnly) || !image.save(&buffer, "PNG"))
        return nullptr;
    QMAttachment* attachment = QMAttachment::createFromData(png, platform::TypeIdentifier::PNG, context);
    if (!attachment)
        return nullptr;
    attachment->setMediaSource(QMLoggedMediaSource::pasteboard());
    if (!attachment->importData(png)) {
        // The record exists before its data is imported, so a failed import has to remove it or an
        // attachment without media would stay in the context.
        context.deleteObject(attachment);
        return nullptr;
    }
    return attachment;
}

} // namespace

// `mediaFolder` must exist already, since it is not created here: without it the first picture
// fails with "could not write". On success `problem` is left as it was, so callers should judge by
// the returned list.
QList<FixtureEntry> fillStore(QMManagedObjectContext& context, const QString& mediaFolder, QString& problem)
{
    const QDir media(mediaFolder);
    QMJournal* main = QMJournal::defaultJournalInContext(context);
    QMJournal* garden = QMJournal::insertInManagedObjectContext(&context);
    garden->setName(QStringLiteral("Garden"));
    // One above the default journal's order, so Garden sorts after it.
    garden->setSortOrderValue(main->sortOrderValue() + 1);

    struct Made {
        const char* kind;
        const char* markdown;
        QStringList files;
    };
    const QString jpeg = QStringLiteral(".jpg");
    // The order of the rows matters, because a row's index sets its entry's date. A file's ending
    // picks the writer that makes it, with PDF for whatever is not a picture, movie or sound.
    // "pasted" names no file because its picture comes from memory.
    const QList<Made> kinds {
        { "plain", "Plain kettle morning\nThe kettle sang while the rain kept on.", {} },
        { "rich",
            "# Rich harbour heading\n\n- first rope\n- second rope\n\nRead [the harbour "
            "notes](https://example.org/harbour).\n\n"
            "- [ ] check the moorings\n- [x] coil the ropes\n\n"
            "1. Start the engine\n2. Run the check:\n\n   ```\n   engine --check\n   ```\n\n3. Cast off\n\n"
            "| Tide | Time |\n| --- | --- |\n| High | 06:10 |\n| Low | 12:25 |\n\n"
            "Timetables at [example.com/y](https://example.com/y), [www.example.net](https://www.example.net) "
            "and [the ferry office](https://example.org/ferry).",
            {} },
        { "photo", "Photo of the pier", { QStringLiteral("pier") + jpeg } },
        { "pasted", "Pasted picture of the buoy", {} },
        { "gallery", "Gallery of the shore",
            { QStringLiteral("shore-1") + jpeg, QStringLiteral("shore-2") + jpeg, QStringLiteral("shore-3") + jpeg } },
        { "video", "Video of the waves", { QStringLiteral("waves.mp4") } },
        { "audio", "Audio of the gulls", { QStringLiteral("gulls.wav") } },
        { "pdf", "PDF of the timetable", { QStringLiteral("timetable.pdf") } },
        { "place", "Place and weather at the lighthouse", {} },
        { "tagged", "Tagged and starred evening", {} },
        { "journal", "Second journal beans", {} },
        { "trash", "Trashed shopping list", {} },
        { "unreadable", "Unreadable damaged document", {} },
    };
    const QList<QColor> colours { QColor(0x3f, 0x8f, 0x4f), QColor(0x8e, 0xc5, 0xfc), QColor(0xfb, 0xc2, 0x7b),
        QColor(0x6b, 0x3a, 0x5c) };

    QList<FixtureEntry> entries;
    QMEntry* trashed = nullptr;
    // Each index goes one day further back: "plain" at 0 gets 20 June 2024, "rich" at 1 gets 19
    // June and "unreadable" at 12 gets 8 June. A row put in the middle moves all later ones back a
    // day.
    for (int index = 0; index < kinds.size(); ++index) {
        const Made& made = kinds[index];
        const QString kind = QString::fromLatin1(made.kind);
        const QString markdown = QString::fromUtf8(made.markdown);
        QMEntry* entry = QMEntry::insertInManagedObjectContext(&context);
        entry->setJournal(kind == QLatin1String("journal") ? garden : main);
        // A day each, the first kind newest, so the timeline lists them in order.
        entry->setCreationDate(
            QDateTime(QDate(2024, 6, 20).addDays(-index), QTime(9, 30), QTimeZone::utc()), QTimeZone::utc());
        if (kind == QLatin1String("unreadable")) {
            // A document cut off in the middle, as a failed write leaves it.
            const QString whole = richJSON(markdown + QStringLiteral("\n\nThe second paragraph."));
            // Half of a JSON text leaves its outer bracket open, so it cannot be parsed. The
            // markdown is therefore given separately, as it could not be derived from this
            // document.
            entry->setRichTextJSON(whole.left(whole.size() / 2), markdown);
        } else {
            // The markdown as the program derives it from the document, so
            // that showing the entry has nothing to bring up to date.
            entry->setRichTextJSON(richJSON(markdown));
        }
        QList<QMAttachment*> attachments;
        for (const QString& name : made.files) {
            const QString path = media.filePath(name);
            bool written = false;
            // The colour follows the number of attachments the entry has so far, so the gallery's
            // three pictures take colours 0, 1 and 2, and the single photo takes 0 again. The
            // remainder keeps the index in range beyond four pictures.
            if (name.endsWith(jpeg))
                written = writePicture(path, colours[attachments.size() % colours.size()]);
            else if (name.endsWith(QLatin1String(".mp4")))
                written = avfixtures::writeMovie(path, avfixtures::movie(64, 48, 10));
            else if (name.endsWith(QLatin1String(".wav")))
                written = avfixtures::writeSound(path, avfixtures::tone(1.5, 22050, 1));
            else
                written = writePdf(path);
            // An unwritten file is never imported, and `written` then tells the two failures apart
            // in the message.
            QMAttachment* attachment = written ? attachmentOf(path, context) : nullptr;
            if (!attachment) {
                problem = (written ? QStringLiteral("could not import ") : QStringLiteral("could not write ")) + path;
                return {};
            }
            attachments.append(attachment);
        }
        if (kind == QLatin1String("pasted")) {
            QMAttachment* attachment = pastedPicture(context);
            if (!attachment) {
                problem = QStringLiteral("could not import the pasted picture");
                return {};
            }
            attachments.append(attachment);
        }
        // Called for every entry, with an empty list for kinds without media; files keep the order
        // of the table.
        entry->appendAttachments(attachments);
        if (kind == QLatin1String("place")) {
            auto* location = QMLocation::insertInManagedObjectContext(&context);
            location->setPlaceName(QStringLiteral("Old Lighthouse"));
            location->setLocalityName(QStringLiteral("Porto"));
            location->setLatitude(41.14);
            location->setLongitude(-8.61);
            entry->setLocation(location);
            auto* weather = QMWeather::insertInManagedObjectContext(&context);
            weather->setTemperatureCelsius(17.5f);
            weather->setConditionsDescription(QStringLiteral("Partly Cloudy"));
            entry->setWeather(weather);
        }
        if (kind == QLatin1String("tagged")) {
            for (const char* name : { "harbour", "evening" })
                entry->addTagsObject(QMTag::tagWithName(QString::fromLatin1(name), context));
            entry->setStarredValue(true);
        }
        // Only remembered here, since the move has to wait until the entry has been saved.
        if (kind == QLatin1String("trash"))
            trashed = entry;
        const QDateTime created = entry->creationDate();
        // The title is the first line without its heading marks: "# Rich harbour heading" becomes
        // "Rich harbour heading". The journal name is read before the move to the Trash. The day
        // is taken in the system zone, not UTC: 09:30 UTC on 20 June is still 19 June in a zone
        // ten hours behind.
        entries.append(
            { kind, entry->uuid(), markdown.section(QLatin1Char('\n'), 0, 0).remove(QLatin1Char('#')).trimmed(),
                entry->journal()->name(), kind == QLatin1String("trash"),
                QLocale().toString(created.toTimeZone(QTimeZone::systemTimeZone()).date(), QLocale::LongFormat) });
    }
    // Saved once in its journal before it goes, as a user's entry would be.
    if (!context.save().ok() || !trashed || !trashed->moveToTrash()) {
        problem = QStringLiteral("could not save the entries or move one to the Trash");
        return {};
    }

    // Made after the entries were saved, so it needs the second save below to reach the store.
    QMTemplate* walkTemplate = QMTemplate::createUserCreatedTemplateWithOrder(context);
    walkTemplate->setTitle(QStringLiteral("Tide log"));
    walkTemplate->setRichTextJSON(richJSON(QStringLiteral("# Tide log\n\nHigh water at:\n- morning\n- evening")));
    if (!context.save().ok()) {
        problem = QStringLiteral("could not save the template");
        return {};
    }
    return entries;
}

// Each entry gives six fields and a closing line break, and an empty list gives an empty string.
// Tabs separate the fields because titles and days contain spaces. Nothing is escaped, so a tab in
// a title would shift the fields after it; the table's first lines have none.
QString manifest(const QList<FixtureEntry>& entries)
{
    QString lines;
    for (const FixtureEntry& entry : entries) {
        lines += QStringList { entry.kind, entry.uuid, entry.title, entry.journal,
            entry.trashed ? QStringLiteral("1") : QStringLiteral("0"), entry.day }
                     .join(QLatin1Char('\t'))
            + QLatin1Char('\n');
    }
    return lines;
}

} // namespace commandwalk
