#pragma once
// A stored "Book" record: a printable volume made from the user's entries.
// Adds to the generated accessors the insertion defaults, the colour over
// colorHex, the list section that follows the status, the default
// visibility of the cover photos and copying. Every operation runs on the
// queue of the book's context; nothing here saves.

#include "qmcoreservices_export.h"
#include "core/sync/WebRecords/Print/QMBookOrderStatus.h"

#include "_QMBook.h"

#include <QColor>
#include <QList>
#include <QString>

#include <optional>

class QMPhoto;

class QMCORESERVICES_EXPORT QMBook : public _QMBook {
public:
    // The section lists of books group a book under.
    static inline const QString draftsSectionName = QStringLiteral("Drafts");
    static inline const QString ordersSectionName = QStringLiteral("Orders");

    // "Book", no predicate, no sort order.
    static platform::FetchRequest createFetchRequest();

    // A new uuid (32 upper-case hexadecimal digits) and equal creation and
    // edit dates, written without change notifications.
    void awakeFromInsert() override;

    // The colour of colorHex (sRGB, alpha 1; unset reads black), made on
    // first use and kept until a colour is set.
    QColor color();
    // Keeps the colour and writes its 0xRRGGBB (components truncated).
    void setColor(const QColor& value) override;

    // Also sets sectionName: "Drafts" for exactly "draft", else "Orders".
    void setStatus(const QString& value) override;

    // The date selection, none when unset. A null selection given to
    // setDateSelection unsets the attribute.
    std::optional<QMBookDateSelection> bookDateSelection();
    void setDateSelection(const QMBookDateSelection& value) override;

    // The back cover shows photos only with four or more, the front cover
    // with one or more; a recorded user choice (true or false alike) keeps
    // the side visible.
    void applyDefaultPhotoVisibility();

    // A new draft in the same context with every attribute of this book, a
    // new uuid, no orders, both print files unavailable, the same journals
    // and tags, and copies of the cover photos. Excluded entries, series and
    // the second journal link are not copied. Not saved.
    QMBook* copyBook();
    // Deep copies of the photos, in order (photos that cannot be copied are
    // left out).
    static QList<QMPhoto*> copyPhotoSet(const QList<QMPhoto*>& photos);
};
