#pragma once
// The cell of one entry in the timeline: a date column (weekday and day of
// month) on the first entry of a day, a rich excerpt of up to 500
// characters, a metadata line (the journal when asked, the tags as rounded
// chips, then time, place, locality and weather), pin and favourite marks, a
// media block with counters (photos, videos, audio duration, PDFs, and the
// checklist's progress badge) over the thumbnail of the first photo or
// video, and an overlay over an entry of a concealed journal. A click on a
// tag chip opens the filter of that tag.
//
// The list is virtualised, so a cell is not a widget: displayEntry() reads
// everything the cell shows from the entry once, the timeline's delegate
// keeps the result per entry until the entry changes, and draw() paints it
// into a row. The excerpts themselves live in the timeline's shared
// preview cache. The thumbnail is asked of the shared image cache when the
// cell is filled (only rows being painted are), is made off the main thread
// and lands in the cell later; `thumbnailArrived` then repaints the row.
//
// Main thread only.

#include "Quillmark/Timeline/QMXTimelineMetadataChips.h"

#include "QMXKit/Pickers/QMXRoundedTagsView.h"

#include "platform/objectstore/value/ManagedObjectID.h"
#include "platform/text/AttributedString.h"

#include <QColor>
#include <QDateTime>
#include <QFont>
#include <QImage>
#include <QRectF>
#include <QString>
#include <QTimeZone>
#include <QUrl>

#include <functional>
#include <memory>

class QMEntry;
class QMEntryPreviewCache;
class QPainter;
class QPalette;

class QMXTimeLineEntryView {
public:
    static QString tableCellIdentifier() { return QStringLiteral("QMX-Entry"); }
    // The abbreviated weekday of the date in `zone`, upper-cased.
    static QString dayOfWeekFromDate(const QDateTime& date, const QTimeZone& zone);
    // A one-line entry without photos or videos and an excerpt of at most 80
    // characters.
    static bool shouldUseShortHeightForEntry(QMEntry& entry, qsizetype length);
    static void discardCachedDataForEntry(QMEntry& entry, QMEntryPreviewCache* cache);
    static constexpr int maximumPreviewLength = 500;
    static constexpr int shortContentHeight = 43;
    static constexpr int tallContentHeight = 77;
    static constexpr int concealedHeightReduction = 8;

    // ---- Set by the timeline before each display ----
    bool displayDay = false;
    bool showTimeSinceLastEdit = false;
    bool displayJournalInMetadata = false;
    bool allowsUserInteraction = true;
    bool selected = false;
    QMEntryPreviewCache* entryTextCache = nullptr;
    // Where a tag's filter link goes; the application's link handling when
    // not set.
    std::function<void(const QUrl&)> openProgramLink;
    // Runs on the main thread when a thumbnail arrives after displayEntry()
    // returned (one already in memory is there at once and calls nothing).
    std::function<void()> thumbnailArrived;

    // Fills the cell from the entry; a null or deleted entry clears `entry`
    // and keeps what was shown.
    void displayEntry(QMEntry* entry);
    QMEntry* entry() const { return m_entry; }

    // ---- What the cell shows ----
    const platform::AttributedString& originalText() const { return m_originalText; }
    // Whether the excerpt is the plain text shown for markdown still being
    // parsed in the background (the cell is filled again when its nodes
    // come).
    bool showsProvisionalText() const { return m_provisionalText; }
    // The excerpt without foreground colours: what is drawn.
    const platform::AttributedString& colorStrippedText() const { return m_colorStrippedText; }
    // The metadata line without the journal and the tags.
    const platform::AttributedString& metadataText() const { return m_metadataText; }
    // The font of the metadata line.
    static QFont metadataFont();
    // The journal's name at the head of the line, when asked for.
    const platform::AttributedString& metadataJournalText() const { return m_metadataJournalText; }
    // The tags shown as chips, sorted by name, and their colour (the
    // journal's).
    const QMXTimelineMetadataChips::Tags& tags() const { return m_tags; }
    // The time-only line shown over a concealed entry.
    const platform::AttributedString& concealMetadataText() const { return m_concealMetadataText; }
    const QString& dayOfWeekText() const { return m_dayOfWeekText; }
    const QString& dayOfMonthText() const { return m_dayOfMonthText; }
    bool showsPin() const { return m_pinned; }
    bool showsFavorite() const { return m_starred; }
    bool showsConcealOverlay() const { return m_concealed; }
    int contentHeight() const { return m_contentHeight; }

    struct Media {
        bool shown = false;
        // A single photo or PDF and no checklist: the bare thumbnail or badge.
        bool bare = false;
        bool bareIsPDF = false;
        int photos = 0;
        int videos = 0;
        int audios = 0;
        QString audioDuration; // empty when the recordings last 0 seconds
        int pdfs = 0;
        bool checklist = false;
        QString checklistText; // "%d/%d"
        int checklistCompleted = 0;
        int checklistTotal = 0;
        bool checklistDone = false;
        bool visualBackdrop = false; // photos, videos or PDFs tint the backdrop
    };
    const Media& media() const { return m_media; }
    // The timeline thumbnail of the entry's first photo or video; null
    // until the image cache delivers it, and for entries without one.
    QImage thumbnail() const;
    // Whether the image cache was asked for a thumbnail at the last display.
    bool requestedThumbnail() const { return m_requestedThumbnail; }
    // White over a selected row, a dark appearance or photos and videos;
    // charcoal otherwise.
    QColor counterColor(bool emphasized) const;

    // Paints the cell into `bounds` (the row) with the list's chips.
    // `emphasized`: a selected row of the focused list, drawn in white.
    void draw(QPainter& painter, const QRectF& bounds, const QPalette& palette, bool emphasized,
        QMXTimelineMetadataChips& chips) const;

    // Where the parts of the metadata line lie in a row of `bounds`.
    struct MetadataLine {
        QRectF journal;
        QRectF tags;
        QRectF rest;
    };
    MetadataLine metadataLine(const QRectF& bounds, QMXTimelineMetadataChips& chips) const;
    // Where the checklist badge lies in a row of `bounds`; empty without one.
    QRectF checklistBadgeRect(const QRectF& bounds, QMXTimelineMetadataChips& chips) const;
    // The tag whose chip holds `point` in a row of `bounds`; empty for none.
    QString tagAt(const QRectF& bounds, const QPointF& point, QMXTimelineMetadataChips& chips) const;
    // A click at `point`: on a tag chip it goes through the chip to
    // roundedTagsViewTagClicked (true); elsewhere nothing happens (false).
    bool clickTagAt(const QRectF& bounds, const QPointF& point, QMXTimelineMetadataChips& chips);

    // ---- As the tags view's delegate ----
    QMXRoundedTagsViewDelegate tagsViewDelegate();
    // Opens the filter of the chip's tag.
    void roundedTagsViewTagClicked(QMXRoundedTagsView* view, QMXFlatButton* tag);
    // The program's link to the filter of one tag.
    static QUrl filterURLForTag(const QString& tag);
    // Where the date column lies in a row of `bounds` (clicks on it show the
    // day).
    static QRectF dateColumnRect(const QRectF& bounds);

private:
    void updateMetadataLabel(QMEntry& entry);
    void updatePhotoContainerWithEntry(QMEntry& entry);
    void requestThumbnail(QMEntry& entry);
    void drawMediaBlock(QPainter& painter, const QRectF& block, bool emphasized, QMXTimelineMetadataChips& chips) const;
    // The room of the excerpt and the metadata line, and of the media block.
    QRectF textArea(const QRectF& bounds) const;
    QRectF mediaBlockRect(const QRectF& bounds) const;
    QRectF checklistBadgeRectInBlock(const QRectF& block, QMXTimelineMetadataChips& chips) const;

    // Shared with the image cache's answer, which may come after the cell
    // is gone or has been given another entry.
    struct ThumbnailSlot {
        QImage image;
        platform::ManagedObjectID entryID;
    };

    QMEntry* m_entry = nullptr;
    platform::AttributedString m_originalText;
    bool m_provisionalText = false;
    platform::AttributedString m_colorStrippedText;
    platform::AttributedString m_metadataText;
    platform::AttributedString m_metadataJournalText;
    QMXTimelineMetadataChips::Tags m_tags;
    platform::AttributedString m_concealMetadataText;
    QString m_dayOfWeekText;
    QString m_dayOfMonthText;
    bool m_pinned = false;
    bool m_starred = false;
    bool m_concealed = false;
    bool m_hasVisualMedia = false;
    int m_contentHeight = tallContentHeight;
    Media m_media;
    std::shared_ptr<ThumbnailSlot> m_thumbnail = std::make_shared<ThumbnailSlot>();
    bool m_requestedThumbnail = false;
};
