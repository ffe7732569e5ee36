// The timeline entry cell: an entry read once into its date column, excerpt, metadata line, marks,
// media counters and thumbnail, then painted.
#include "Quillmark/Timeline/QMXTimeLineEntryView.h"

#include "Quillmark/Timeline/QMXAttributedTextPainter.h"
#include "Quillmark/Timeline/QMXTimelineColors.h"

#include "Quillmark/Links/QMXQuillmarkURLDispatcher.h"
#include "QMXKit/Layout/QMXTextScale.h"

#include "QMXKit/Controls/QMXButtons.h"

#include "QMXKit/Foundation/QMXExportedIdentifiers.h"
#include "QMXKit/Preferences/QMXPrefs.h"

#include "core/foundation/Appearance/QMFont.h"
#include "core/foundation/Appearance/QMPaletteColors.h"
#include "core/entities/Attachments/Records/QMAttachment.h"
#include "core/entities/Attachments/Audio/QMAudio.h"
#include "core/entities/Attachments/ImageCache/QMImageCache.h"
#include "core/entities/Entries/Concealment/QMConcealedJournalsManager.h"
#include "core/entities/Entries/Entry/QMEntry.h"
#include "core/services/Import/QMEntryMetadataFormatter.h"
#include "core/entities/Journals/QMJournal.h"
#include "core/entities/Preview/QMEntryPreviewGenerator.h"
#include "core/entities/Preview/QMPreviewMarkdownNodes.h"

#include "platform/text/TextValues.h"
#include "platform/ui/Contrast.h"

#include <QLocale>
#include <QPainter>
#include <QPainterPath>
#include <QPalette>
#include <QUrlQuery>

#include <map>
#include <memory>

namespace {

platform::TextAttributes excerptAttributes()
{
    platform::ParagraphStyle style;
    style.minimumLineHeight = 18;
    style.maximumLineHeight = 20;
    style.allowsDefaultTighteningForTruncation = false;
    return { { platform::AttributeName::font, QVariant::fromValue(QMXScaledSystemFont(13)) },
        { platform::AttributeName::paragraphStyle, QVariant::fromValue(style) } };
}

// One generator per automatic-header setting: making one sets up a stylist.
// A change of the desktop's font gives it the new excerpt font (the
// timeline drops the previews made in the old one).
QMEntryPreviewGenerator& previewGenerator(bool automaticHeaders)
{
    static std::unique_ptr<QMEntryPreviewGenerator> generators[2];
    static QFont madeIn[2];
    const int which = automaticHeaders ? 1 : 0;
    std::unique_ptr<QMEntryPreviewGenerator>& generator = generators[which];
    const QFont font = QMXScaledSystemFont(13);
    if (generator && madeIn[which] != font) {
        generator->setRichTextAttributes(excerptAttributes());
        madeIn[which] = font;
    }
    if (!generator) {
        madeIn[which] = font;
        generator = std::make_unique<QMEntryPreviewGenerator>();
        generator->setRichTextAttributes(excerptAttributes());
        generator->setMaximumPreviewLength(QMXTimeLineEntryView::maximumPreviewLength);
        generator->setUsesAutomaticHeaders(automaticHeaders);
        // Cells paint text without attachments: list markers as characters.
        generator->setUsesImagesForListItems(false);
        // The list's first screen never waits for the script engine.
        generator->setBackgroundParsing(&QMPreviewMarkdownNodes::shared());
    }
    return *generator;
}

// Formatters by component set and relative-date switch, made once.
QMEntryMetadataFormatter& metadataFormatter(QMEntryMetadataComponents components, bool relative)
{
    static std::map<std::pair<QMEntryMetadataComponents, bool>, std::unique_ptr<QMEntryMetadataFormatter>> formatters;
    auto& formatter = formatters[{ components, relative }];
    if (!formatter) {
        formatter = std::make_unique<QMEntryMetadataFormatter>(components);
        formatter->setLimitTags(false);
        formatter->setShowDateAsRelative(relative);
    }
    // Asked each time: the palette may have turned dark since.
    formatter->setTextColor(QMXTimelineColorNamed(QStringLiteral("MetadataText")));
    return *formatter;
}

platform::AttributedString withoutForegroundColor(const platform::AttributedString& text)
{
    platform::MutableAttributedString stripped(text);
    stripped.removeAttribute(platform::AttributeName::foregroundColor, platform::TextRange(0, text.length()));
    return stripped;
}

QString positionalDuration(double seconds)
{
    const qint64 total = qint64(seconds + 0.5);
    const qint64 hours = total / 3600;
    const qint64 minutes = (total / 60) % 60;
    const qint64 secs = total % 60;
    if (hours > 0)
        return QStringLiteral("%1:%2:%3")
            .arg(hours)
            .arg(minutes, 2, 10, QLatin1Char('0'))
            .arg(secs, 2, 10, QLatin1Char('0'));
    return QStringLiteral("%1:%2").arg(minutes, 2, 10, QLatin1Char('0')).arg(secs, 2, 10, QLatin1Char('0'));
}

} // namespace

QFont QMXTimeLineEntryView::metadataFont()
{
    return QMXScaledSystemFont(11);
}

QString QMXTimeLineEntryView::dayOfWeekFromDate(const QDateTime& date, const QTimeZone& zone)
{
    const QDateTime local = zone.isValid() ? date.toTimeZone(zone) : date.toLocalTime();
    return QLocale().toString(local.date(), QStringLiteral("ddd")).toUpper();
}

bool QMXTimeLineEntryView::shouldUseShortHeightForEntry(QMEntry& entry, qsizetype length)
{
    return entry.photos().isEmpty() && entry.videos().isEmpty() && !entry.markdownText().contains(u'\n')
        && length <= 80;
}

void QMXTimeLineEntryView::discardCachedDataForEntry(QMEntry& entry, QMEntryPreviewCache* cache)
{
    QMEntryPreviewGenerator::discardCachedPreviewsForEntry(entry, cache);
}

void QMXTimeLineEntryView::displayEntry(QMEntry* entry)
{
    // A deleted entry that was saved has left its context.
    if (!entry || entry->isDeleted() || !entry->managedObjectContext()) {
        m_entry = nullptr;
        return;
    }
    m_entry = entry;

    QMEntryPreviewGenerator& generator = previewGenerator(QMXPrefs::sharedPrefs().autoBoldFirstLine());
    generator.setPreviewCache(entryTextCache);
    m_originalText = generator.richTextPreviewForEntry(*entry);
    m_provisionalText = generator.lastPreviewIsProvisional();
    generator.setPreviewCache(nullptr);
    m_colorStrippedText = withoutForegroundColor(m_originalText);

    updateMetadataLabel(*entry);

    const QDateTime date = entry->creationDate();
    if (!date.isValid()) {
        m_dayOfWeekText.clear();
        m_dayOfMonthText.clear();
    } else {
        const QTimeZone zone = entry->timeZone();
        const QDateTime local = zone.isValid() ? date.toTimeZone(zone) : date.toLocalTime();
        m_dayOfWeekText = dayOfWeekFromDate(date, zone);
        m_dayOfMonthText = QString::asprintf("%02lu", static_cast<unsigned long>(local.date().day()));
    }

    updatePhotoContainerWithEntry(*entry);
    m_concealed = !QMConcealedJournalsManager::shared().shouldRevealEntry(entry);
    m_contentHeight
        = shouldUseShortHeightForEntry(*entry, m_originalText.length()) ? shortContentHeight : tallContentHeight;
    if (m_concealed)
        m_contentHeight -= concealedHeightReduction;
}

void QMXTimeLineEntryView::updateMetadataLabel(QMEntry& entry)
{
    m_pinned = entry.isPinnedValue();
    m_starred = entry.starredValue();
    QMJournal* journal = entry.journal();
    QMEntryMetadataComponents components = journal && journal->sortModeValue() == JournalSortMode::editDate
        ? QMEntryMetadataComponentTags | QMEntryMetadataComponentTime
        : QMEntryMetadataComponentTags | QMEntryMetadataComponentTime | QMEntryMetadataComponentPlaceName
            | QMEntryMetadataComponentLocality | QMEntryMetadataComponentWeather;
    if (displayJournalInMetadata)
        components |= QMEntryMetadataComponentJournal;
    // Pinned entries stand out of date order: their line carries the date.
    if (m_pinned)
        components |= QMEntryMetadataComponentDate;
    // The line reads journal, tags, then the rest; the tags are chips.
    const QMEntryMetadataComponents rest
        = components & ~(QMEntryMetadataComponentJournal | QMEntryMetadataComponentTags);
    m_metadataText = metadataFormatter(rest, showTimeSinceLastEdit).metadataString(entry, metadataFont());
    m_metadataJournalText = components & QMEntryMetadataComponentJournal
        ? metadataFormatter(QMEntryMetadataComponentJournal, false).metadataString(entry, metadataFont())
        : platform::AttributedString();
    m_tags = QMXTimelineMetadataChips::Tags();
    if (components & QMEntryMetadataComponentTags) {
        m_tags.names = entry.tagNames();
        if (journal)
            m_tags.color = journal->color();
    }
    m_concealMetadataText = journal && journal->concealValue()
        ? metadataFormatter(QMEntryMetadataComponentTime, false).metadataString(entry, metadataFont())
        : platform::AttributedString();
}

void QMXTimeLineEntryView::updatePhotoContainerWithEntry(QMEntry& entry)
{
    m_media = Media();
    const int photos = int(entry.photos().size());
    const int videos = int(entry.videos().size());
    const QSet<QMAudio*> audios = entry.audios();
    const int pdfs = int(entry.pdfAttachments().size());
    const bool checklist = entry.hasChecklist();
    m_hasVisualMedia = photos + videos > 0;
    const int attachments = photos + videos + int(audios.size()) + pdfs;
    if (attachments == 0 && !checklist) {
        m_thumbnail->image = QImage();
        m_requestedThumbnail = false;
        return;
    }
    m_media.shown = true;
    requestThumbnail(entry);
    if (attachments == 1 && (photos == 1 || pdfs == 1) && !checklist) {
        m_media.bare = true;
        m_media.bareIsPDF = pdfs == 1;
        return;
    }
    m_media.photos = photos;
    m_media.videos = videos;
    m_media.audios = int(audios.size());
    double seconds = 0;
    for (QMAudio* audio : audios)
        seconds += audio->durationValue();
    if (seconds > 0)
        m_media.audioDuration = positionalDuration(seconds);
    m_media.pdfs = pdfs;
    m_media.checklist = checklist;
    if (checklist) {
        const qint64 done = entry.checklistCompletedItemsValue();
        const qint64 total = entry.checklistTotalItemsValue();
        m_media.checklistText = QString::asprintf("%d/%d", int(done), int(total));
        m_media.checklistCompleted = int(done);
        m_media.checklistTotal = int(total);
        m_media.checklistDone = done == total;
    }
    m_media.visualBackdrop = photos > 0 || videos > 0 || pdfs > 0;
}

void QMXTimeLineEntryView::requestThumbnail(QMEntry& entry)
{
    m_requestedThumbnail = false;
    const platform::ManagedObjectID entryID = entry.objectID();
    if (!(m_thumbnail->entryID == entryID))
        m_thumbnail->image = QImage();
    m_thumbnail->entryID = entryID;
    const QList<QMAttachment*> visual = entry.orderedVisualMediaAttachments();
    const std::shared_ptr<QMImageCache> cache = QMImageCache::sharedImageCache();
    if (visual.isEmpty() || !cache) {
        m_thumbnail->image = QImage();
        return;
    }
    m_requestedThumbnail = true;
    // An image from memory is answered inside the call: nothing to repaint.
    auto answering = std::make_shared<bool>(true);
    const std::weak_ptr<ThumbnailSlot> slot = m_thumbnail;
    cache->fetchImageForAttachment(visual.first(), QMCacheImageTypeTimelineThumbnail,
        [slot, entryID, answering, arrived = thumbnailArrived](const QImage& image, bool placeholder, bool) {
            const std::shared_ptr<ThumbnailSlot> target = slot.lock();
            // A placeholder, or a late answer to a cell that shows another
            // entry by now, never lands.
            if (!target || placeholder || image.isNull() || !(target->entryID == entryID))
                return;
            target->image = image;
            if (!*answering && arrived)
                arrived();
        });
    *answering = false;
}

QImage QMXTimeLineEntryView::thumbnail() const
{
    return m_thumbnail->image;
}

QColor QMXTimeLineEntryView::counterColor(bool emphasized) const
{
    if (emphasized || m_hasVisualMedia)
        return Qt::white;
    return qmi_charcoal();
}

QRectF QMXTimeLineEntryView::dateColumnRect(const QRectF& bounds)
{
    return QRectF(bounds.x() + QMXScaled(8), bounds.y() + QMXScaled(10), QMXScaled(44), QMXScaled(44));
}

QRectF QMXTimeLineEntryView::mediaBlockRect(const QRectF& bounds) const
{
    if (!m_media.shown)
        return {};
    const double side = QMXScaled(60);
    const double right = bounds.right() - QMXScaled(12);
    return QRectF(right - side, bounds.y() + (bounds.height() - side) / 2, side, side);
}

QRectF QMXTimeLineEntryView::textArea(const QRectF& bounds) const
{
    const QRectF block = mediaBlockRect(bounds);
    const double right = block.isEmpty() ? bounds.right() - QMXScaled(12) : block.left() - QMXScaled(10);
    // The design's room, grown with the desktop's font.
    const double contentHeight = m_contentHeight * QMXLayoutScale();
    const double left = bounds.x() + QMXScaled(60);
    const double top = bounds.y() + std::max(2.0, (bounds.height() - contentHeight) / 2);
    return QRectF(left, top, std::max(0.0, right - left), contentHeight);
}

QMXTimeLineEntryView::MetadataLine QMXTimeLineEntryView::metadataLine(
    const QRectF& bounds, QMXTimelineMetadataChips& chips) const
{
    const QRectF area = textArea(bounds);
    const double height = QMXScaled(16);
    const QRectF line(area.left(), area.bottom() - height, area.width(), height);
    const double gap = QMXScaled(6);
    MetadataLine parts;
    double x = line.left();
    if (!m_metadataJournalText.string().isEmpty()) {
        const double wanted
            = std::ceil(QFontMetricsF(metadataFont()).horizontalAdvance(m_metadataJournalText.string())) + 1;
        parts.journal = QRectF(x, line.top(), std::min(wanted, line.width()), height);
        x = parts.journal.right() + gap;
    }
    if (!m_tags.names.isEmpty() && x < line.right()) {
        // The time and the rest keep their room, up to half the line: the
        // tags give way to their count ("+N") rather than crowd the time out.
        const double restWanted = m_metadataText.string().isEmpty()
            ? 0.0
            : std::ceil(QFontMetricsF(metadataFont()).horizontalAdvance(m_metadataText.string())) + 1 + gap;
        const double room = std::max(1.0, line.right() - x - std::min(restWanted, line.width() / 2));
        const QSizeF size = chips.tagsSize(m_tags, room);
        parts.tags = QRectF(QPointF(x, line.center().y() - size.height() / 2), size);
        x = parts.tags.right() + gap;
    }
    parts.rest = QRectF(x, line.top(), std::max(0.0, line.right() - x), height);
    return parts;
}

QRectF QMXTimeLineEntryView::checklistBadgeRect(const QRectF& bounds, QMXTimelineMetadataChips& chips) const
{
    return checklistBadgeRectInBlock(mediaBlockRect(bounds), chips);
}

QRectF QMXTimeLineEntryView::checklistBadgeRectInBlock(const QRectF& block, QMXTimelineMetadataChips& chips) const
{
    if (!m_media.shown || m_media.bare || !m_media.checklist)
        return {};
    const QSizeF size = chips.checklistBadgeSize(m_media.checklistCompleted, m_media.checklistTotal);
    return QRectF(QPointF(block.center().x() - size.width() / 2, block.bottom() - 4 - size.height()), size);
}

QString QMXTimeLineEntryView::tagAt(const QRectF& bounds, const QPointF& point, QMXTimelineMetadataChips& chips) const
{
    if (m_concealed || m_tags.names.isEmpty())
        return {};
    const QRectF tags = metadataLine(bounds, chips).tags;
    if (!tags.contains(point))
        return {};
    return chips.tagAt(m_tags, tags.width(), point - tags.topLeft());
}

bool QMXTimeLineEntryView::clickTagAt(const QRectF& bounds, const QPointF& point, QMXTimelineMetadataChips& chips)
{
    if (m_concealed || m_tags.names.isEmpty())
        return false;
    const QRectF tags = metadataLine(bounds, chips).tags;
    if (!tags.contains(point))
        return false;
    return chips.clickTagAt(m_tags, tags.width(), point - tags.topLeft(), tagsViewDelegate());
}

QMXRoundedTagsViewDelegate QMXTimeLineEntryView::tagsViewDelegate()
{
    QMXRoundedTagsViewDelegate delegate;
    delegate.roundedTagsViewTagClicked
        = [this](QMXRoundedTagsView* view, QMXFlatButton* tag) { roundedTagsViewTagClicked(view, tag); };
    return delegate;
}

QUrl QMXTimeLineEntryView::filterURLForTag(const QString& tag)
{
    QUrl url;
    url.setScheme(QStringLiteral("quillmark2"));
    url.setHost(QStringLiteral("filter"));
    QUrlQuery query;
    query.addQueryItem(QStringLiteral("tag"), tag);
    url.setQuery(query);
    return url;
}

void QMXTimeLineEntryView::roundedTagsViewTagClicked(QMXRoundedTagsView*, QMXFlatButton* tag)
{
    if (!tag)
        return;
    const QUrl url = filterURLForTag(tag->title());
    if (openProgramLink) {
        openProgramLink(url);
        return;
    }
    QMXQuillmarkURLDispatcher(QMXQuillmarkURLDispatcher::applicationEnvironment())
        .handleQuillmarkURL(url.toString(QUrl::FullyEncoded));
}

void QMXTimeLineEntryView::draw(QPainter& painter, const QRectF& bounds, const QPalette& palette, bool emphasized,
    QMXTimelineMetadataChips& chips) const
{
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    const QColor textColor = emphasized ? QColor(Qt::white) : palette.color(QPalette::Text);
    const QColor secondary
        = emphasized ? QColor(Qt::white) : QMXTimelineColorNamed(QStringLiteral("TimelineSecondaryText"));

    // Date column.
    if (displayDay) {
        const QRectF column = dateColumnRect(bounds);
        QFont weekday = QMXScaledSystemFont(10);
        weekday.setWeight(QFont::DemiBold);
        painter.setFont(weekday);
        painter.setPen(secondary);
        painter.drawText(QRectF(column.x(), column.y(), column.width(), QMXScaled(14)), Qt::AlignHCenter | Qt::AlignTop,
            m_dayOfWeekText);
        QFont day = QMXScaledSystemFont(22);
        day.setWeight(QFont::Medium);
        painter.setFont(day);
        painter.setPen(textColor);
        painter.drawText(QRectF(column.x(), column.y() + QMXScaled(12), column.width(), QMXScaled(30)),
            Qt::AlignHCenter | Qt::AlignTop, m_dayOfMonthText);
    }

    // Media block at the right.
    if (m_media.shown)
        drawMediaBlock(painter, mediaBlockRect(bounds), emphasized, chips);

    // Excerpt and metadata line, centred in the row.
    const QRectF area = textArea(bounds);
    const double left = area.left();
    const double top = area.top();
    const double width = area.width();
    const double contentHeight = area.height();
    const double metadataHeight = QMXScaled(16);
    if (!m_concealed) {
        QMXAttributedTextStyle excerpt;
        excerpt.font = QMXScaledSystemFont(13);
        excerpt.color = textColor;
        if (emphasized)
            excerpt.overrideColor = Qt::white;
        excerpt.minimumLineHeight = QMXScaled(18);
        excerpt.maximumLines = m_contentHeight == shortContentHeight ? 1 : 3;
        const double marks = (m_pinned ? QMXScaled(16) : 0) + (m_starred ? QMXScaled(16) : 0);
        QMXDrawAttributedText(painter, m_colorStrippedText,
            QRectF(left, top, std::max(0.0, width - marks), contentHeight - metadataHeight - 2), excerpt);
        // Marks at the end of the first line.
        double x = left + width - QMXScaled(12);
        painter.setFont(QMXScaledSystemFont(12));
        if (m_starred) {
            // A mark, not text: 3:1 on the row's base.
            painter.setPen(emphasized
                    ? QColor(Qt::white)
                    : platform::readableOn(QColor(0xF5, 0xA6, 0x23), { palette.color(QPalette::Base) }, 3.0));
            painter.drawText(QRectF(x - 2, top, QMXScaled(14), QMXScaled(18)), Qt::AlignCenter, QStringLiteral("★"));
            x -= QMXScaled(16);
        }
        if (m_pinned) {
            painter.setPen(emphasized ? QColor(Qt::white) : secondary);
            painter.drawText(QRectF(x - 2, top, QMXScaled(14), QMXScaled(18)), Qt::AlignCenter, QStringLiteral("⚲"));
        }
        QMXAttributedTextStyle metadata;
        metadata.font = metadataFont();
        metadata.color = QMXTimelineColorNamed(QStringLiteral("MetadataText"));
        // The journal's name comes in its own colour, made to read on the row.
        metadata.ground = palette.color(QPalette::Base);
        if (emphasized)
            metadata.overrideColor = Qt::white;
        const MetadataLine line = metadataLine(bounds, chips);
        if (!line.journal.isEmpty())
            QMXDrawAttributedText(painter, m_metadataJournalText, line.journal, metadata);
        if (!line.tags.isEmpty()) {
            QMXTimelineMetadataChips::Tags tags = m_tags;
            tags.emphasized = emphasized;
            chips.drawTags(painter, line.tags.topLeft(), tags, line.tags.width());
        }
        if (!line.rest.isEmpty())
            QMXDrawAttributedText(painter, m_metadataText, line.rest, metadata);
    } else {
        painter.fillRect(bounds.adjusted(QMXScaled(56), 4, -4, -4),
            QMXTimelineColorNamed(QStringLiteral("TimelineConcealBackground")));
        painter.setFont(QMXScaledSystemFont(12));
        painter.setPen(secondary);
        painter.drawText(
            QRectF(left, top, width, QMXScaled(20)), Qt::AlignLeft | Qt::AlignVCenter, QStringLiteral("🔒"));
        QMXAttributedTextStyle metadata;
        metadata.font = metadataFont();
        metadata.color = secondary;
        QMXDrawAttributedText(painter, m_concealMetadataText,
            QRectF(left + QMXScaled(20), top + 2, width - QMXScaled(20), metadataHeight), metadata);
    }
    painter.restore();
}

void QMXTimeLineEntryView::drawMediaBlock(
    QPainter& painter, const QRectF& block, bool emphasized, QMXTimelineMetadataChips& chips) const
{
    painter.save();
    QPainterPath rounded;
    rounded.addRoundedRect(block, 10, 10);
    painter.setClipPath(rounded);
    const QImage photo = m_thumbnail->image;
    if (!photo.isNull()) {
        // Filled and centred: the thumbnail is cropped, never squeezed.
        const QSizeF scaled = QSizeF(photo.size()).scaled(block.size(), Qt::KeepAspectRatioByExpanding);
        const QRectF target(block.center().x() - scaled.width() / 2, block.center().y() - scaled.height() / 2,
            scaled.width(), scaled.height());
        painter.setRenderHint(QPainter::SmoothPixmapTransform);
        painter.drawImage(target, photo);
    }
    // A single photo is the bare thumbnail (grey until it arrives); a
    // single PDF a bare badge.
    if (m_media.bare) {
        if (m_media.bareIsPDF)
            painter.fillPath(rounded, QColor(0xE8, 0x4E, 0x3C));
        else if (photo.isNull())
            painter.fillPath(rounded, QColor(0xA9, 0xB4, 0xBA));
    } else {
        QColor backdrop = m_media.visualBackdrop ? QColor(0, 0, 0) : qmi_charcoal();
        // Over a picture the counters need a darker veil to stay readable.
        backdrop.setAlphaF(m_media.visualBackdrop ? (photo.isNull() ? 0.35f : 0.45f) : 0.05f);
        painter.fillPath(rounded, backdrop);
    }
    QStringList counters;
    if (m_media.bare && m_media.bareIsPDF)
        counters << QStringLiteral("PDF");
    if (m_media.photos > 0)
        counters << QStringLiteral("▣ %1").arg(m_media.photos);
    if (m_media.videos > 0)
        counters << QStringLiteral("▶ %1").arg(m_media.videos);
    if (m_media.audios > 0)
        counters << (m_media.audioDuration.isEmpty() ? QStringLiteral("♪")
                                                     : QStringLiteral("♪ %1").arg(m_media.audioDuration));
    if (m_media.pdfs > 0)
        counters << QStringLiteral("PDF %1").arg(m_media.pdfs);
    // The checklist's progress is its badge at the foot of the block.
    QRectF counterRoom = block.adjusted(4, 4, -4, -4);
    const QRectF badge = checklistBadgeRectInBlock(block, chips);
    if (!badge.isEmpty()) {
        chips.drawChecklistBadge(painter, badge.topLeft(), m_media.checklistCompleted, m_media.checklistTotal);
        counterRoom.setBottom(badge.top() - 2);
    }
    if (!counters.isEmpty()) {
        painter.setFont(QMXScaledSystemFont(10));
        painter.setPen(m_media.bare ? QColor(Qt::white) : counterColor(emphasized));
        painter.drawText(counterRoom, Qt::AlignCenter | Qt::TextWordWrap, counters.join(u'\n'));
    }
    painter.restore();
}
