#pragma once
// The value types that text attributes carry (paragraph styles, lists, tab
// stops, attachments) and the names of the attributes the text system
// itself understands. All are plain values: copyable, compared with ==, and
// stored in an attribute map as they are (QVariant::fromValue).

#include "platform_text_export.h"
#include <QByteArray>
#include <QChar>
#include <QImage>
#include <QList>
#include <QMetaType>
#include <QRectF>
#include <QString>

namespace platform {

// Stands in the text for an attachment (the attachment attribute carries it).
inline constexpr QChar AttachmentCharacter { char16_t(0xFFFC) };

namespace AttributeName {
inline const QString font = QStringLiteral("font"); // QFont
inline const QString paragraphStyle = QStringLiteral("paragraphStyle"); // ParagraphStyle
inline const QString foregroundColor = QStringLiteral("foregroundColor"); // QColor
inline const QString backgroundColor = QStringLiteral("backgroundColor"); // QColor
inline const QString link = QStringLiteral("link"); // QUrl or QString
inline const QString underlineStyle = QStringLiteral("underlineStyle"); // int (UnderlineStyle bits)
inline const QString strikethroughStyle = QStringLiteral("strikethroughStyle"); // int (UnderlineStyle bits)
inline const QString strikethroughColor = QStringLiteral("strikethroughColor"); // QColor
inline const QString baselineOffset = QStringLiteral("baselineOffset"); // double, points
inline const QString attachment = QStringLiteral("attachment"); // TextAttachment
inline const QString kern = QStringLiteral("kern"); // double, points
inline const QString writingDirection = QStringLiteral("writingDirection"); // QList<int>
inline const QString toolTip = QStringLiteral("toolTip"); // QString
inline const QString cursor = QStringLiteral("cursor"); // int (Qt::CursorShape)
} // namespace AttributeName

// Values of the underline and strikethrough attributes (bits may combine).
enum UnderlineStyle : int {
    UnderlineStyleNone = 0x00,
    UnderlineStyleSingle = 0x01,
    UnderlineStyleThick = 0x02,
    UnderlineStyleDouble = 0x09,
};

enum class TextAlignment : int {
    Left = 0,
    Center = 1,
    Right = 2,
    Justified = 3,
    Natural = 4,
};

enum class WritingDirection : int {
    Natural = -1,
    LeftToRight = 0,
    RightToLeft = 1,
};

// A tab stop: where it is (points from the paragraph's leading edge) and
// how text aligns on it.
struct TextTab {
    TextAlignment alignment = TextAlignment::Left;
    double location = 0;

    bool operator==(const TextTab&) const = default;
};

// A list a paragraph belongs to; paragraphs hold the lists they are in,
// outermost first.
struct PLATFORM_TEXT_EXPORT TextList {
    // The marker text: one of the tokens "{disc}", "{hyphen}", "{decimal}",
    // "{lower-alpha}", "{upper-alpha}", "{lower-roman}", "{upper-roman}",
    // "{check}", "{box}", possibly with text around it ("({decimal})").
    QString markerFormat;
    int startingItemNumber = 1;

    TextList() = default;
    explicit TextList(QString markerFormat, int startingItemNumber = 1)
        : markerFormat(std::move(markerFormat))
        , startingItemNumber(startingItemNumber)
    {
    }

    // The marker of item number `itemNumber` (not offset by
    // startingItemNumber): the format with its token replaced. Numbers the
    // alphabetic or roman styles cannot write (below 1; roman above 3999)
    // are written in decimal. A format without a known token is returned
    // as it is.
    QString markerForItemNumber(int itemNumber) const;

    bool operator==(const TextList&) const = default;
};

// How a line too long for its width ends: wrapped, clipped, or cut with an
// ellipsis at one end or in the middle (for views that show one line).
enum class LineBreakMode : int {
    ByWordWrapping = 0,
    ByCharWrapping = 1,
    ByClipping = 2,
    ByTruncatingHead = 3,
    ByTruncatingTail = 4,
    ByTruncatingMiddle = 5,
};

struct ParagraphStyle {
    TextAlignment alignment = TextAlignment::Natural;
    LineBreakMode lineBreakMode = LineBreakMode::ByWordWrapping;
    // Whether a truncating line may first tighten its letter spacing.
    bool allowsDefaultTighteningForTruncation = false;
    double firstLineHeadIndent = 0;
    double headIndent = 0;
    // Positive: from the leading margin; zero or negative: from the trailing one.
    double tailIndent = 0;
    double lineSpacing = 0;
    double paragraphSpacing = 0;
    double paragraphSpacingBefore = 0;
    double minimumLineHeight = 0;
    double maximumLineHeight = 0; // 0: no limit
    double lineHeightMultiple = 0; // 0: natural
    WritingDirection baseWritingDirection = WritingDirection::Natural;
    QList<TextList> textLists;
    QList<TextTab> tabStops;
    double defaultTabInterval = 0; // 0: the layout's own

    bool operator==(const ParagraphStyle&) const = default;
};

// Content shown in place of an AttachmentCharacter: the file's bytes and
// type (a MIME type or file extension), an image to draw, and the bounds
// to draw it in (an empty rect: the image's own size).
struct TextAttachment {
    QByteArray contents;
    QString fileType;
    QImage image;
    QRectF bounds;

    bool operator==(const TextAttachment& other) const
    {
        return contents == other.contents && fileType == other.fileType && bounds == other.bounds
            && image == other.image;
    }
};

} // namespace platform

Q_DECLARE_METATYPE(platform::TextTab)
Q_DECLARE_METATYPE(platform::TextList)
Q_DECLARE_METATYPE(platform::ParagraphStyle)
Q_DECLARE_METATYPE(platform::TextAttachment)
