#pragma once
// The place and weather parts of a PDF entry header, kept apart so that
// they follow the shared formatters as those grow.

#include <QString>

class QMLocation;
class QMLocationFormatter;
class QMWeather;

namespace QMPDFHeaderTexts {

// The named region's name, else the place name, then the locality, the
// non-empty ones joined by ", ".
QString placeText(const QMLocationFormatter& formatter, QMLocation* location);
// The rounded temperature and the conditions, joined by one space.
QString weatherText(QMWeather* weather);

} // namespace QMPDFHeaderTexts
