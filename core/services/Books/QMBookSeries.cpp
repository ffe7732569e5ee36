// The book series record: its date selection, the original selection, and creating the next volume
// in the series.
#include "core/services/Books/QMBookSeries.h"

#include "core/services/Books/QMBook.h"

// Keeps a series' whole date range and makes its next volume from the last one. The setter stores
// a null selection as an unset attribute, and seriesDateSelection reports a null one as none, so
// callers test one optional. createNextBookInSeries relies on that range and on where the last
// volume ends.
std::optional<QMBookDateSelection> QMBookSeries::seriesDateSelection()
{
    const QMBookDateSelection selection = originalDateSelection();
    if (selection.isNull())
        return std::nullopt;
    return selection;
}

void QMBookSeries::setOriginalDateSelection(const QMBookDateSelection& value)
{
    if (value.isNull())
        setValueForKey(QMBookSeriesAttributes::originalDateSelection(), QVariant());
    else
        _QMBookSeries::setOriginalDateSelection(value);
}

QMBook* QMBookSeries::createNextBookInSeries()
{
    const QList<QMBook*> volumes = books();
    if (volumes.isEmpty())
        return nullptr;
    QMBook* last = volumes.last();
    const std::optional<QMBookDateSelection> whole = seriesDateSelection();
    const std::optional<QMBookDateSelection> lastSelection = last->bookDateSelection();
    const std::optional<QDateTime> lastEnd = lastSelection ? lastSelection->latestDate() : std::nullopt;
    // Both are needed to know where the next volume starts.
    if (!whole || !lastEnd)
        return nullptr;

    // Copying carries over the settings not reset below, so a new field that describes one
    // volume's content must be cleared here too.
    QMBook* next = last->copyBook();
    if (!next)
        return nullptr;
    // For a range of 2020 to 2023 and a last volume ending in June 2021, the new volume takes the
    // part from there on.
    next->setDateSelection(whole->partialDateSelection(*lastEnd, std::nullopt));
    // Null digests make QMWebPrintOrderParameters::make refuse the volume until new ones are set.
    next->setBodyMD5({});
    next->setCoverMD5({});
    next->setContentsFilePath({});
    next->setCoverFilePath({});
    next->setCoverFileAvailableValue(false);
    next->setContentsFileAvailableValue(false);
    next->setCoverFileUploadedValue(false);
    next->setContentsFileUploadedValue(false);
    next->setCoverImageAvailableValue(false);
    next->setPriceValue(0.0);
    next->setAbbreviatedMonthString({});
    next->setSubtitle({});
    next->setWordCountValue(0);
    next->setDayCountValue(0);
    next->setEntryCountValue(0);
    next->setPhotoCountValue(0);
    next->setCityCountValue(0);
    // Once added, this volume is the last one, so another call continues from its end.
    addBooksObject(next);
    return next;
}
