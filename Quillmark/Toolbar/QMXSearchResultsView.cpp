// The search popover's list: a model paging its entry rows in as it scrolls, and the drawing of
// entry, tag, place and group rows.
#include "Quillmark/Toolbar/QMXSearchResultsView.h"

#include "Quillmark/Toolbar/SearchPopoverViewController.h"

#include "QMXKit/Extensions/QMXEntryAccessibleDetails.h"
#include "QMXKit/Extensions/QMXViewHelpers.h"
#include "QMXKit/Layout/QMXTextScale.h"

#include "core/entities/Entries/Entry/QMEntry.h"
#include "core/entities/Places/Records/QMLocation.h"
#include "core/foundation/Localization/QMLocalizedString.h"
#include "core/entities/Tags/QMTag.h"

#include "platform/objectstore/context/ManagedObjectContext.h"
#include "platform/ui/Contrast.h"

#include <QAbstractItemView>
#include <QFontDatabase>
#include <QLocale>
#include <QPainter>
#include <QScopedValueRollback>
#include <QTextLayout>

// Rows arrive in steps: setResults replaces the list, setWaitingEntries hands over the IDs still
// to show, and canFetchMore and fetchMore turn those into rows page by page. setResults has to
// come first, as it clears the waiting IDs. Rows from appendResult stay behind m_entryEnd, so
// later pages slide in above them. The delegate paints from the controller's searchResults(), not
// from data(), so that list and the model must hold the same rows in the same order.
QMXSearchResultsModel::QMXSearchResultsModel(SearchPopoverViewController* controller, QObject* parent)
    : QAbstractListModel(parent)
    , m_controller(controller)
{
}

// A reader hears what the row shows: the entry's matching words (or its
// title), then its date. The excerpt's lines (a title, then the body) are
// told as sentences of their own, not as one run of words.
QString QMXSearchResultsModel::accessibleTextForEntry(QMEntry* entry) const
{
    // An excerpt of "Trip" and "We left early" on two lines is told as "Trip. We left early",
    // followed by a comma and the date.
    QStringList lines;
    for (const QString& line : m_controller->excerptForEntry(entry, nullptr).split(QLatin1Char('\n'))) {
        const QString words = line.simplified();
        if (words.isEmpty())
            continue;
        // Blank lines are skipped before this, so lines.last() has a last character to look at. A
        // line that already ends in a mark gets no second one.
        if (!lines.isEmpty() && !QStringLiteral(".!?:;\u2026").contains(lines.last().back()))
            lines.last().append(QLatin1Char('.'));
        lines.append(words);
    }
    QString text = lines.join(QLatin1Char(' '));
    // With no words in the excerpt the title stands in, without its heading marks: "## Rome"
    // becomes "Rome".
    if (text.isEmpty()) {
        text = entry->title().trimmed();
        while (text.startsWith(QLatin1Char('#')))
            text.remove(0, 1);
        text = text.trimmed();
    }
    const QString date = SearchPopoverViewController::dateTextForEntry(entry);
    // Both values go into one arg call, so a "%2" written in the entry's own text is not taken for
    // the date's place.
    return text.isEmpty() ? date : QStringLiteral("%1, %2").arg(text, date);
}

int QMXSearchResultsModel::rowCount(const QModelIndex& parent) const
{
    // The list is flat: a valid parent is a row, and rows have no children.
    return parent.isValid() ? 0 : int(m_rows.size());
}

QVariant QMXSearchResultsModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || index.row() >= m_rows.size())
        return {};
    const SearchPopoverResult& result = m_rows.at(index.row());
    // An entry's display text is just its date. The excerpt is built for the accessible role
    // alone, so a view asking for display text does not pay for it.
    if (role == Qt::DisplayRole || role == Qt::AccessibleTextRole) {
        if (result.group)
            return result.group->title;
        if (QMTag* tag = result.tag())
            return tag->name();
        if (QMLocation* location = result.location())
            return location->displayName();
        if (QMEntry* entry = result.entry())
            return role == Qt::AccessibleTextRole ? accessibleTextForEntry(entry)
                                                  : SearchPopoverViewController::dateTextForEntry(entry);
    }
    if (role == Qt::AccessibleDescriptionRole && !result.group) {
        // An entry's row tells its star, tags and journal, as the timeline's does.
        if (QMEntry* entry = result.entry())
            return QMXEntryAccessibleDetails(*entry);
    }
    // The width is left at 0 because the model does not know the view's; the delegate's sizeHint
    // fills it in.
    if (role == Qt::SizeHintRole)
        return QSize(0, SearchPopoverViewController::heightOfRow(result));
    return {};
}

Qt::ItemFlags QMXSearchResultsModel::flags(const QModelIndex& index) const
{
    if (!index.isValid() || index.row() >= m_rows.size())
        return Qt::NoItemFlags;
    // A row that cannot be selected stays enabled, so it is not treated as a disabled item.
    const bool selectable = SearchPopoverViewController::isSelectableRow(m_rows.at(index.row()));
    return selectable ? Qt::ItemIsEnabled | Qt::ItemIsSelectable : Qt::ItemIsEnabled;
}

bool QMXSearchResultsModel::canFetchMore(const QModelIndex& parent) const
{
    // After setResults the context is null, so nothing can be fetched until setWaitingEntries is
    // called.
    return !parent.isValid() && m_context && !m_waiting.isEmpty();
}

void QMXSearchResultsModel::fetchMore(const QModelIndex& parent)
{
    // Whoever follows a change of the rows may ask for more from inside it:
    // the view asks again once the change is over.
    if (!canFetchMore(parent) || m_changing)
        return;
    // The guard puts the flag back on each way out, the early return for an empty page included.
    const QScopedValueRollback<bool> changing(m_changing, true);
    const QList<platform::ManagedObjectID> page = m_waiting.mid(0, m_pageSize);
    // The page leaves the queue before its rows are made, so a page that yields no rows is not
    // tried again. With 120 IDs and a page size of 50 the pages are 50, 50 and 20.
    m_waiting.remove(0, page.size());
    const QList<SearchPopoverResult> rows = entryRows(m_context, page, m_pageSize);
    if (rows.isEmpty())
        return;
    // The range is inclusive, which is why an empty page returned above. With m_entryEnd at 50 and
    // 50 new rows it is 50 to 99, and a group that stood at row 50 moves to 100.
    beginInsertRows({}, m_entryEnd, m_entryEnd + int(rows.size()) - 1);
    for (qsizetype i = 0; i < rows.size(); ++i)
        m_rows.insert(m_entryEnd + i, rows.at(i));
    m_entryEnd += int(rows.size());
    endInsertRows();
}

void QMXSearchResultsModel::setResults(QList<SearchPopoverResult> rows)
{
    // Declared before the reset begins, so it still holds while endResetModel notifies the view.
    const QScopedValueRollback<bool> changing(m_changing, true);
    beginResetModel();
    m_rows = std::move(rows);
    // All rows given here count as lying before the insertion point, whatever their kind. A group
    // that must follow entries still waiting has to come through appendResult.
    m_entryEnd = int(m_rows.size());
    m_waiting.clear();
    m_context = nullptr;
    endResetModel();
}

void QMXSearchResultsModel::setWaitingEntries(
    platform::ManagedObjectContext* context, QList<platform::ManagedObjectID> ids, int pageSize)
{
    // No signal is sent here; the view finds the waiting rows when it next calls canFetchMore. The
    // context is kept as a plain pointer and used by each later fetch, so it must stay alive until
    // setResults clears it.
    m_context = context;
    m_waiting = std::move(ids);
    // A page size of 0 would take no IDs from the queue, and canFetchMore would stay true for
    // good.
    m_pageSize = std::max(1, pageSize);
}

void QMXSearchResultsModel::appendResult(const SearchPopoverResult& row)
{
    // m_entryEnd is left alone, so the new row stays below entries fetched later. The flag stops a
    // view that reacts to the insertion from starting a fetch inside it.
    const QScopedValueRollback<bool> changing(m_changing, true);
    beginInsertRows({}, int(m_rows.size()), int(m_rows.size()));
    m_rows.append(row);
    endInsertRows();
}

void QMXSearchResultsModel::resultChanged(int row)
{
    if (row < 0 || row >= m_rows.size())
        return;
    // No roles are named, which tells views that all of them may have changed.
    emit dataChanged(index(row), index(row));
}

QList<SearchPopoverResult> QMXSearchResultsModel::entryRows(
    platform::ManagedObjectContext* context, const QList<platform::ManagedObjectID>& ids, int batch)
{
    QList<SearchPopoverResult> rows;
    if (!context)
        return rows;
    // One query loads the page's values when the first of them is drawn.
    for (platform::ManagedObject* object : context->faultsForIDs(ids, batch))
        rows.append({ object, nullptr });
    return rows;
}

QMXSearchResultsItemDelegate::QMXSearchResultsItemDelegate(SearchPopoverViewController* controller, QObject* parent)
    : QStyledItemDelegate(parent)
    , m_controller(controller)
{
}

QFont QMXSearchResultsItemDelegate::excerptFont(bool bold)
{
    QFont font(QStringLiteral("Lato"));
    font.setPointSizeF(13 * QMXFontScale());
    font.setBold(bold);
    return font;
}

// The translated text carries a "%lu" mark, which arg would not fill, so it is replaced by hand. A
// complete group of 12 reads "Apply Filter (12)"; one still being counted shows an ellipsis for
// the number.
QString QMXSearchResultsItemDelegate::applyFilterText(const QMXSearchPopoverGroupResult& group)
{
    return QMMainLocalizedString(QStringLiteral("Apply Filter (%lu)"))
        .replace(
            QStringLiteral("%lu"), group.complete() ? QLocale().toString(group.resultCount) : QStringLiteral("\u2026"));
}

QRect QMXSearchResultsItemDelegate::applyFilterRect(
    const QRect& row, const QFont& font, const QMXSearchPopoverGroupResult& group)
{
    // paint draws the link at the same 0.9 of the row's font. The two factors must change
    // together, or the words no longer fit the measured width.
    QFont small = font;
    small.setPointSizeF(font.pointSizeF() * 0.9);
    const int width = QFontMetrics(small).horizontalAdvance(applyFilterText(group));
    // The left edge depends on the count's width, so the rectangle must be worked out again when
    // the count changes. For a row from 0 to 299, an inset of 12 and words 80 wide, it starts at
    // 207.
    return QRect(row.right() - QMXScaled(12) - width, row.top(), width, row.height());
}

QSize QMXSearchResultsItemDelegate::sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    const QSize size = index.data(Qt::SizeHintRole).toSize();
    return QSize(option.rect.width(), size.height());
}

void QMXSearchResultsItemDelegate::paintRowBackground(QPainter* painter, const QStyleOptionViewItem& option) const
{
    const QRect row = option.rect;
    if (option.state & QStyle::State_Selected) {
        // The gradient is given two points and no rectangle, so the clip keeps it inside the row.
        painter->setClipRect(row);
        QMXDrawSelectionGradient(
            *painter, QPointF(row.center().x(), row.top()), QPointF(row.center().x(), row.bottom()), Qt::white);
        painter->setClipping(false);
        return;
    }
    painter->fillRect(row, option.palette.color(QPalette::Base));
    // A rule along the row's top edge.
    painter->fillRect(QRect(row.left(), row.top(), row.width(), 1), option.palette.color(QPalette::Midlight));
}

void QMXSearchResultsItemDelegate::paint(
    QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    // An index beyond the controller's list draws nothing, not even a background. This return
    // comes before save(), so save and restore stay paired.
    if (!index.isValid() || index.row() >= m_controller->searchResults().size())
        return;
    const SearchPopoverResult& result = m_controller->searchResults().at(index.row());
    painter->save();
    paintRowBackground(painter, option);
    const bool selected = option.state & QStyle::State_Selected;
    // Rows are drawn on the base colour: the dimmer texts and the link are
    // moved until they read there; on the selection everything is white,
    // which the selection's blue is made dark enough for.
    const QColor ground = option.palette.color(QPalette::Base);
    const QColor text = selected ? QColor(Qt::white) : option.palette.color(QPalette::Text);
    const QColor secondary = selected
        ? QColor(Qt::white)
        : platform::readableOn(option.palette.color(QPalette::PlaceholderText), { ground });
    // Only the contents are inset; the background and applyFilterRect work from the full row.
    const QRect row = option.rect.adjusted(QMXScaled(12), 0, -QMXScaled(12), 0);

    if (result.group) {
        QFont title = option.font;
        title.setBold(true);
        title.setPointSizeF(option.font.pointSizeF() * 0.9);
        painter->setFont(title);
        painter->setPen(secondary);
        painter->drawText(row, Qt::AlignLeft | Qt::AlignVCenter, result.group->title);
        // The list puts a button there, which the keys reach; without one
        // the words are drawn.
        const auto* list = qobject_cast<const QAbstractItemView*>(option.widget);
        if (!list || !list->indexWidget(index)) {
            QFont link = option.font;
            link.setPointSizeF(option.font.pointSizeF() * 0.9);
            painter->setFont(link);
            painter->setPen(platform::readableOn(option.palette.color(QPalette::Link), { ground }));
            painter->drawText(applyFilterRect(option.rect, option.font, *result.group),
                Qt::AlignLeft | Qt::AlignVCenter, applyFilterText(*result.group));
        }
    } else if (QMEntry* entry = result.entry()) {
        // Excerpt and date share this rectangle, one from its top and the other at its bottom. The
        // height from heightOfRow must therefore leave room for the date below two excerpt lines.
        QRect textRect = row.adjusted(0, QMXScaled(8), 0, -QMXScaled(6));
        if (entry->hasPhotos()) {
            const QImage thumbnail = m_controller->thumbnailForEntry(entry);
            const int side = QMXScaled(48);
            const QRect imageRect(row.left(), row.top() + QMXScaled(8), side, side);
            if (!thumbnail.isNull())
                painter->drawImage(imageRect,
                    thumbnail.scaled(imageRect.size(), Qt::KeepAspectRatioByExpanding, Qt::SmoothTransformation));
            else
                painter->fillRect(imageRect, option.palette.color(QPalette::Midlight));
            // The text moves over even when the thumbnail is null, so it does not jump once the
            // picture is there. With the row's left at 12 and a side of 48, the image ends at 59
            // and the text starts at 69.
            textRect.setLeft(imageRect.right() + QMXScaled(10));
        }
        QList<std::pair<int, int>> highlights;
        QString excerpt = m_controller->excerptForEntry(entry, &highlights);
        // Line breaks become spaces one for one, so the matched runs keep their places.
        for (QChar& character : excerpt) {
            if (character == QLatin1Char('\n') || character == QLatin1Char('\t') || character == QLatin1Char('\r'))
                character = QLatin1Char(' ');
        }
        QTextLayout layout(excerpt, excerptFont(false));
        QList<QTextLayout::FormatRange> formats;
        for (const auto& [start, length] : highlights) {
            QTextLayout::FormatRange range;
            range.start = start;
            range.length = length;
            range.format.setFont(excerptFont(true));
            formats.append(range);
        }
        // The bold runs have to be set before the lines are made, since bold words are wider and
        // change where a line breaks.
        layout.setFormats(formats);
        layout.beginLayout();
        // At most two lines of 17 points, as the excerpt's paragraph style
        // allows, grown with the font as the excerpt's face is.
        const int lineHeight = QMXScaled(17);
        qreal y = 0;
        for (int line = 0; line < 2; ++line) {
            QTextLine textLine = layout.createLine();
            // A short excerpt runs out of text here and leaves the second line unused. Text beyond
            // the second line is never laid out.
            if (!textLine.isValid())
                break;
            textLine.setLineWidth(textRect.width());
            textLine.setPosition(QPointF(0, y));
            y += lineHeight;
        }
        layout.endLayout();
        painter->setPen(text);
        // Clipped to the two line heights, 34 when unscaled, so tall glyphs cannot run into the
        // date.
        painter->setClipRect(QRect(textRect.topLeft(), QSize(textRect.width(), 2 * lineHeight)));
        layout.draw(painter, textRect.topLeft());
        painter->setClipping(false);
        QFont dateFont = option.font;
        dateFont.setPointSizeF(option.font.pointSizeF() * 0.85);
        painter->setFont(dateFont);
        painter->setPen(secondary);
        painter->drawText(
            textRect, Qt::AlignLeft | Qt::AlignBottom, SearchPopoverViewController::dateTextForEntry(entry));
    } else if (result.tag() || result.location()) {
        // Reaching this branch means one of the two is set, so the place is read only when there
        // is no tag.
        const QString name = result.tag() ? result.tag()->name() : result.location()->displayName();
        const qint64 count = result.tag() ? result.tag()->entries().size() : result.location()->entries().size();
        painter->setFont(option.font);
        painter->setPen(text);
        const QString symbol = result.tag() ? QStringLiteral("# ") : QStringLiteral("\u2316 ");
        painter->drawText(row, Qt::AlignLeft | Qt::AlignVCenter, symbol + name);
        painter->setPen(secondary);
        painter->drawText(row, Qt::AlignRight | Qt::AlignVCenter, QLocale().toString(count));
    }
    painter->restore();
}
