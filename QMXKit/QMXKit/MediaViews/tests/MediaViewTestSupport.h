/*
 * Each helper writes a media file into the test's scratch folder, inserts an attachment into the
 * main context of the store, ties it to the shared entry and imports the file. The tests can then
 * pass the returned attachments to contentOf(), which turns their moment URLs into embedded
 * content for a view. A failed step is recorded through EXPECT_TRUE without ending the test, so a
 * helper still returns its object after a failed import.
 */
#pragma once
// A store with an entry and real media files for the inline media views:
// photos, a movie, a sound file and a PDF taken in as attachments.

#include "core/entities/Attachments/Audio/QMAudio.h"
#include "core/entities/Attachments/Records/QMPDFAttachment.h"
#include "core/entities/Attachments/Photos/QMPhoto.h"
#include "core/entities/Attachments/Video/QMVideo.h"
#include "core/services/DataModel/tests/QMTestStore.h"
#include "core/entities/Entries/Entry/QMEntry.h"
#include "core/foundation/Preferences/QMPrefs.h"
#include "core/foundation/Preferences/tests/SharedTestPrefs.h"
#include "core/entities/Editor/Embedded/QMTextEmbeddedContent.h"

#include "platform/av/tests/AVFixtures.h"
#include "platform/testsupport/TestHome.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QImage>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>

class MediaViewTest : public ::testing::Test {
protected:
    MediaViewTest()
        : folder(testsupport::makeScratchDirectory(QStringLiteral("media-views")))
    {
        prefs_test::installCorePrefsUnlessInstalled();
        // Runs in the body because it needs the store, a member that is already constructed by
        // then.
        entry = QMEntry::insertInManagedObjectContext(&context());
    }

    platform::ManagedObjectContext& context() { return store.mainContext(); }
    QString path(const QString& name) const { return QDir(folder).filePath(name); }

    // The file format follows the suffix of `name`. A darker ellipse half the image's size sits in
    // the middle: at 400 x 200 it starts at (100, 50) and measures 200 x 100.
    QMPhoto* photo(const QString& name, QSize size, QColor colour)
    {
        QImage image(size, QImage::Format_RGB32);
        image.fill(colour);
        QPainter painter(&image);
        painter.setBrush(colour.darker(160));
        painter.setPen(Qt::NoPen);
        painter.drawEllipse(QRect(QPoint(size.width() / 4, size.height() / 4), size / 2));
        painter.end();
        image.save(path(name));
        QMPhoto* made = QMPhoto::insertInManagedObjectContext(&context());
        made->setEntry(entry);
        EXPECT_TRUE(made->importDataFromURL(QUrl::fromLocalFile(path(name))).ok());
        return made;
    }
    QMVideo* video(const QString& name, int frames = 20)
    {
        EXPECT_TRUE(avfixtures::writeMovie(path(name), avfixtures::movie(64, 36, frames)));
        QMVideo* made = QMVideo::insertInManagedObjectContext(&context());
        made->setEntry(entry);
        EXPECT_TRUE(made->importDataFromURL(QUrl::fromLocalFile(path(name))).ok());
        return made;
    }
    QMPDFAttachment* pdf(const QString& name, QSizeF pageSize)
    {
        {
            // The inner block destroys the painter and then the writer, which finishes the PDF on
            // disk before the import below reads it.
            QPdfWriter writer(path(name));
            writer.setPageSize(QPageSize(pageSize, QPageSize::Point));
            // At 72 dpi one painter unit is one point, so the drawing can use the numbers of
            // `pageSize` directly.
            writer.setResolution(72);
            QPainter painter(&writer);
            painter.setFont(QFont(QStringLiteral("DejaVu Sans"), 18));
            painter.drawText(QRectF(40, 40, pageSize.width() - 80, 60), QStringLiteral("Quarterly report"));
            // Bar widths repeat in threes: a page 600 wide gives 520, 460 and 400. The last bar
            // ends at 120 + 11 * 22 + 8 = 370.
            for (int line = 0; line < 12; ++line)
                painter.fillRect(
                    QRectF(40, 120 + line * 22, pageSize.width() - 80 - (line % 3) * 60, 8), QColor(180, 184, 190));
        }
        QMPDFAttachment* made = QMPDFAttachment::insertInManagedObjectContext(&context());
        made->setEntry(entry);
        EXPECT_TRUE(made->importDataFromURL(QUrl::fromLocalFile(path(name))).ok());
        return made;
    }
    // Keeps the order of the list and any duplicates in it.
    static std::shared_ptr<QMTextEmbeddedContent> contentOf(const QList<QMAttachment*>& attachments)
    {
        QList<QMEmbeddedURLRef> urls;
        for (QMAttachment* attachment : attachments)
            urls << QMEmbeddedURL::createWithMomentURL(attachment->momentURL());
        return QMTextEmbeddedContent::create(urls);
    }

    QString folder;
    QMTestStore store;
    QMEntry* entry = nullptr;
};
