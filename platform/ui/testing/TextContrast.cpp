// Text contrast measured on rendered pixels: lines and runs found, each run's strongest pixel
// against its own background.
#include "platform/ui/testing/TextContrast.h"

#include "platform/ui/Contrast.h"

#include <QHash>
#include <QStyle>
#include <QStyleFactory>

#include <algorithm>
#include <memory>

namespace platform::uitest {

namespace {

// Measures the contrast of text from pixels alone, without knowing where text was drawn. The
// picture is cut into bands of rows that hold ink, each band is cut into runs at wide gaps, and a
// run's strongest pixel is compared with the colour around it. The background is the most common
// colour, taken anew for the row, the band and the run, so that each step adapts to local fills.
// The scanning helpers read scan lines as QRgb, so they need the RGB32 copy made at the entry
// point. The palettes below give windows known colours to be measured in.
double ratioOf(QRgb a, QRgb b)
{
    return platform::contrastRatio(QColor(a), QColor(b));
}

// Pixels within this distance of the background are background (noise of
// gradients and hairlines).
bool differs(QRgb pixel, QRgb background)
{
    // The three channel distances are added: 250,250,250 against 253,253,253 gives 9 and is still
    // background, while one step more in any channel gives 10 and is ink.
    return std::abs(qRed(pixel) - qRed(background)) + std::abs(qGreen(pixel) - qGreen(background))
        + std::abs(qBlue(pixel) - qBlue(background))
        > 9;
}

// Counts the colours in one pass, with `box` required to lie inside the image because rows are
// read unchecked. On a tie the colour that reached the top count first stays: for a row A B B A, B
// gets to 2 first and wins. An empty box returns 0.
QRgb mostCommon(const QImage& image, const QRect& box)
{
    QHash<QRgb, int> counts;
    QRgb best = 0;
    int most = 0;
    for (int y = box.top(); y <= box.bottom(); ++y) {
        const auto* line = reinterpret_cast<const QRgb*>(image.constScanLine(y));
        for (int x = box.left(); x <= box.right(); ++x) {
            const int count = ++counts[line[x]];
            if (count > most) {
                most = count;
                best = line[x];
            }
        }
    }
    return best;
}

// The runs of one line (rows top ... bottom of `area`).
void runsOfLine(const QImage& image, const QRect& area, int top, int bottom, QList<TextRun>& runs)
{
    const QRect lineBox(area.left(), top, area.width(), bottom - top + 1);
    const QRgb background = mostCommon(image, lineBox);
    const int gap = std::max(4, bottom - top + 1);
    int start = -1;
    int last = -1;
    // Closes the open run: measures it, keeps it if it looks like text, and marks that none is
    // open. With no open run it does nothing, so the last call is harmless on a line without ink.
    const auto flush = [&] {
        if (start < 0)
            return;
        const QRect box(start, top, last - start + 1, bottom - top + 1);
        // The margin of two pixels brings in the colour around tightly boxed glyphs, which may
        // differ from the line's background. Cutting it to the area keeps the box inside the
        // image.
        const QRgb local = mostCommon(image, box.adjusted(-2, -2, 2, 2).intersected(area));
        int marked = 0;
        QRgb strongest = local;
        double best = 1;
        for (int y = box.top(); y <= box.bottom(); ++y) {
            const auto* line = reinterpret_cast<const QRgb*>(image.constScanLine(y));
            for (int x = box.left(); x <= box.right(); ++x) {
                // Coverage is counted against the line's background, but contrast against the
                // run's own. A solid block of another colour therefore comes out nearly full and
                // is dropped below.
                if (differs(line[x], background))
                    ++marked;
                if (!differs(line[x], local))
                    continue;
                const double ratio = ratioOf(line[x], local);
                // Smoothed glyph edges are blends with the background and score lower than the
                // core of a stroke, so the maximum comes closest to the real text colour. If no
                // pixel differs from the local colour, the ratio stays 1.
                if (ratio > best) {
                    best = ratio;
                    strongest = line[x];
                }
            }
        }
        // In a 40x10 box, 120 marked pixels give 0.3 and pass, while 300 give 0.75 and are
        // dropped.
        const double fill = double(marked) / (qint64(box.width()) * box.height());
        // Glyphs cover well under two thirds of their box; thin boxes are
        // rules and separators.
        if (fill < 0.62 && box.height() >= 5 && box.width() >= 3)
            runs.append({ box, QColor(strongest), QColor(local), best });
        start = -1;
    };
    for (int x = area.left(); x <= area.right(); ++x) {
        bool ink = false;
        for (int y = top; y <= bottom && !ink; ++y)
            ink = differs(reinterpret_cast<const QRgb*>(image.constScanLine(y))[x], background);
        if (!ink)
            continue;
        // The old run must be closed before the next check, because closing it resets `start` and
        // so lets this column open the new run.
        if (start >= 0 && x - last > gap)
            flush();
        if (start < 0)
            start = x;
        last = x;
    }
    // The last run has no gap after it that would close it.
    flush();
}

} // namespace

QList<TextRun> textRunsIn(const QImage& picture, const QRect& wanted)
{
    const QImage image = picture.convertToFormat(QImage::Format_RGB32);
    // An empty `wanted` means the whole picture, but one that lies wholly outside the picture
    // leaves an empty area and gives no runs.
    const QRect area = wanted.isEmpty() ? image.rect() : wanted.intersected(image.rect());
    QList<TextRun> runs;
    if (area.isEmpty())
        return runs;
    // Lines are found against the area's own background, row by row against
    // each row's most common colour so that row fills (selection, headers)
    // do not count as ink.
    int top = -1;
    // The loop goes one row past the area, where `ink` stays false, so that a line touching the
    // bottom edge is closed too. With rows 0 to 9 and ink in 8 and 9, row 10 hands over rows 8 to
    // 9.
    for (int y = area.top(); y <= area.bottom() + 1; ++y) {
        bool ink = false;
        if (y <= area.bottom()) {
            const QRgb rowBackground = mostCommon(image, QRect(area.left(), y, area.width(), 1));
            const auto* line = reinterpret_cast<const QRgb*>(image.constScanLine(y));
            for (int x = area.left(); x <= area.right() && !ink; ++x)
                ink = differs(line[x], rowBackground);
        }
        if (ink && top < 0)
            top = y;
        if (!ink && top >= 0) {
            runsOfLine(image, area, top, y - 1, runs);
            top = -1;
        }
    }
    return runs;
}

// Samples every second pixel of every second row, so a 10x10 area costs 25 reads. An area outside
// the image gives black, and which colour wins a tie depends on the hash order.
QColor mostCommonColourIn(const QImage& image, const QRect& area)
{
    const QRect inside = area.intersected(image.rect());
    QHash<QRgb, int> counts;
    for (int y = inside.top(); y <= inside.bottom(); y += 2) {
        for (int x = inside.left(); x <= inside.right(); x += 2)
            ++counts[image.pixel(x, y)];
    }
    QRgb common = 0;
    int most = -1;
    for (auto count = counts.cbegin(); count != counts.cend(); ++count) {
        if (count.value() > most) {
            most = count.value();
            common = count.key();
        }
    }
    return QColor::fromRgb(common);
}

QString describeRun(const TextRun& run)
{
    // The two colour names go in through one arg() call, and the numbers then fill the remaining
    // places in order. A ratio of 4.5 reads "4.50:1".
    return QStringLiteral("%1 on %2 (%3:1) at %4,%5 %6x%7")
        .arg(run.text.name(), run.background.name())
        .arg(run.ratio, 0, 'f', 2)
        .arg(run.box.x())
        .arg(run.box.y())
        .arg(run.box.width())
        .arg(run.box.height());
}

QPalette lightDesktopPalette()
{
    // The constructor derives a full set of roles from the button and window colours; the calls
    // below replace those that matter here.
    QPalette palette(QColor(0xEF, 0xF0, 0xF1), QColor(0xFC, 0xFC, 0xFC));
    palette.setColor(QPalette::Window, QColor(0xEF, 0xF0, 0xF1));
    palette.setColor(QPalette::WindowText, QColor(0x23, 0x26, 0x27));
    palette.setColor(QPalette::Base, QColor(0xFF, 0xFF, 0xFF));
    palette.setColor(QPalette::AlternateBase, QColor(0xF7, 0xF7, 0xF7));
    palette.setColor(QPalette::Text, QColor(0x23, 0x26, 0x27));
    palette.setColor(QPalette::Button, QColor(0xFC, 0xFC, 0xFC));
    palette.setColor(QPalette::ButtonText, QColor(0x23, 0x26, 0x27));
    palette.setColor(QPalette::Highlight, QColor(0x2A, 0x6F, 0xB5));
    palette.setColor(QPalette::HighlightedText, QColor(0xFF, 0xFF, 0xFF));
    palette.setColor(QPalette::PlaceholderText, QColor(0x5E, 0x63, 0x66));
    palette.setColor(QPalette::ToolTipBase, QColor(0xF7, 0xF7, 0xF7));
    palette.setColor(QPalette::ToolTipText, QColor(0x23, 0x26, 0x27));
    palette.setColor(QPalette::Link, QColor(0x1D, 0x5F, 0xA6));
    // Calls without a group write the colour for all groups, so the disabled colours must be set
    // after the general ones or they would be overwritten.
    palette.setColor(QPalette::Disabled, QPalette::Text, QColor(0xA0, 0xA2, 0xA4));
    palette.setColor(QPalette::Disabled, QPalette::WindowText, QColor(0xA0, 0xA2, 0xA4));
    palette.setColor(QPalette::Disabled, QPalette::ButtonText, QColor(0xA0, 0xA2, 0xA4));
    return palette;
}

QPalette toolkitDefaultPalette()
{
    // The caller owns the style that create() returns. The palette is returned by value, so it
    // outlives the style, and a missing Fusion style falls back to a default palette.
    const std::unique_ptr<QStyle> fusion(QStyleFactory::create(QStringLiteral("Fusion")));
    return fusion ? fusion->standardPalette() : QPalette();
}

QPalette darkDesktopPalette()
{
    QPalette palette(QColor(0x35, 0x35, 0x35), QColor(0x2E, 0x2E, 0x2E));
    palette.setColor(QPalette::Window, QColor(0x2E, 0x2E, 0x2E));
    palette.setColor(QPalette::WindowText, QColor(0xE6, 0xE6, 0xE6));
    palette.setColor(QPalette::Base, QColor(0x3D, 0x3D, 0x3D));
    palette.setColor(QPalette::AlternateBase, QColor(0x45, 0x45, 0x45));
    palette.setColor(QPalette::Text, QColor(0xEE, 0xEE, 0xEE));
    palette.setColor(QPalette::Button, QColor(0x45, 0x45, 0x45));
    palette.setColor(QPalette::ButtonText, QColor(0xE6, 0xE6, 0xE6));
    palette.setColor(QPalette::Highlight, QColor(0x2A, 0x6F, 0xB5));
    palette.setColor(QPalette::HighlightedText, QColor(0xFF, 0xFF, 0xFF));
    palette.setColor(QPalette::PlaceholderText, QColor(0xB4, 0xB4, 0xB4));
    palette.setColor(QPalette::ToolTipBase, QColor(0x45, 0x45, 0x45));
    palette.setColor(QPalette::ToolTipText, QColor(0xE6, 0xE6, 0xE6));
    palette.setColor(QPalette::Link, QColor(0x8A, 0xB8, 0xF0));
    // The shades for bevels and frames are set by hand in place of the derived ones, running from
    // lighter than the window colour down to nearly black.
    palette.setColor(QPalette::Light, QColor(0x5A, 0x5A, 0x5A));
    palette.setColor(QPalette::Midlight, QColor(0x4A, 0x4A, 0x4A));
    palette.setColor(QPalette::Mid, QColor(0x25, 0x25, 0x25));
    palette.setColor(QPalette::Dark, QColor(0x1E, 0x1E, 0x1E));
    palette.setColor(QPalette::Shadow, QColor(0x10, 0x10, 0x10));
    palette.setColor(QPalette::Disabled, QPalette::Text, QColor(0x80, 0x80, 0x80));
    palette.setColor(QPalette::Disabled, QPalette::WindowText, QColor(0x80, 0x80, 0x80));
    palette.setColor(QPalette::Disabled, QPalette::ButtonText, QColor(0x80, 0x80, 0x80));
    return palette;
}

QPalette adwaitaDarkPalette()
{
    QPalette palette(QColor(0x32, 0x32, 0x32), QColor(0x32, 0x32, 0x32));
    const struct {
        QPalette::ColorRole role;
        QRgb colour;
    } roles[] = {
        { QPalette::WindowText, 0xfff0f0f0 },
        { QPalette::Button, 0xff323232 },
        { QPalette::Light, 0xff4b4b4b },
        { QPalette::Midlight, 0xff2a2a2a },
        { QPalette::Dark, 0xff212121 },
        { QPalette::Mid, 0xff262626 },
        { QPalette::Text, 0xfff0f0f0 },
        { QPalette::BrightText, 0xff4b4b4b },
        { QPalette::ButtonText, 0xfff0f0f0 },
        { QPalette::Base, 0xff242424 },
        { QPalette::Window, 0xff323232 },
        { QPalette::Shadow, 0xff191919 },
        { QPalette::Highlight, 0xff308cc6 },
        { QPalette::HighlightedText, 0xfff0f0f0 },
        { QPalette::Link, 0xff308cc6 },
        { QPalette::AlternateBase, 0xff2b2b2b },
        { QPalette::ToolTipBase, 0xffffffdc },
        { QPalette::ToolTipText, 0xff000000 },
        { QPalette::PlaceholderText, 0x80f0f0f0 },
    };
    // fromRgba keeps the alpha, which the plain QRgb constructor of QColor would drop. The
    // placeholder's 0x80 makes it about half opaque, so the colour seen depends on what is below
    // it.
    for (const auto& r : roles)
        palette.setColor(r.role, QColor::fromRgba(r.colour));
    for (const QPalette::ColorRole role : { QPalette::WindowText, QPalette::Text, QPalette::ButtonText })
        palette.setColor(QPalette::Disabled, role, QColor(0x82, 0x82, 0x82));
    // Disabled fields take the window's colour instead of the darker base. Like the disabled
    // texts, this must follow the loop, which writes all groups.
    palette.setColor(QPalette::Disabled, QPalette::Base, QColor(0x32, 0x32, 0x32));
    return palette;
}

} // namespace platform::uitest
