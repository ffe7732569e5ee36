// Attributed text in keyed-archive form: runs with their values, urls and objects encoded,
// registered classes, and decoded back.
#include "platform/text/AttributedStringArchiving.h"

#include "platform/text/TextValues.h"

#include <QBuffer>
#include <QColor>
#include <QDateTime>
#include <QFont>
#include <QUrl>

#include <memory>
#include <mutex>
#include <vector>

namespace platform {

namespace {

// Converts attributed text to keyed-archive bytes and back. Going out, each run of equal
// attributes becomes one object holding its length and three maps: plain values, links as strings,
// and objects, with colors, fonts, paragraph styles, lists and attachments put in small wrapper
// classes. Coming back, the decoding constructors rebuild and check those pieces, and the root
// appends run after run until the string is covered. Constructors cannot return a failure, so they
// report it on the archiver or unarchiver they are given. Class registration has to precede both
// directions, and the two free functions at the end see to that.
const QString kRunClass = QStringLiteral("AttributedStringRun");
// These names are what className() gives the archive and what registerClasses() binds to the
// decoding types. A changed name no longer matches archives written under the old one.
const QString kColorClass = QStringLiteral("Color");
const QString kFontClass = QStringLiteral("Font");
const QString kParagraphStyleClass = QStringLiteral("ParagraphStyle");
const QString kTextListClass = QStringLiteral("TextList");
const QString kTextAttachmentClass = QStringLiteral("TextAttachment");

// Gives the decoding failures in this file one error code and one opening sentence; `description`
// fills the %1, so it should read as the rest of that sentence and end with a full stop.
QMError corrupt(const QString& description)
{
    return QMError::withDescription(QMCocoaErrorDomain, QMCoderReadCorruptError,
        QStringLiteral("The data couldn't be read because it isn't in the correct format: %1").arg(description));
}

// A built-in value wrapped for the archive.
class ValueCodable : public Codable {
public:
    // Lets RunCodable unwrap any built-in kind with a single cast to ValueCodable, without knowing
    // which wrapper it holds.
    virtual QVariant value() const = 0;
};

class ColorCodable : public ValueCodable {
public:
    // Converted to RGB up front, because encode() stores red, green, blue and alpha whatever color
    // model the value came in.
    explicit ColorCodable(const QColor& color)
        : m_color(color.toRgb())
    {
    }
    explicit ColorCodable(KeyedUnarchiver& u)
    {
        const auto component = [&](const QString& key) {
            const double value = u.decodeDouble(key);
            // Written as a negated range test so that NaN fails too: every comparison with NaN is
            // false, so `value < 0 || value > 1` would let it through. Both 0 and 1 are accepted;
            // 1.01 is not.
            if (!(value >= 0 && value <= 1)) {
                u.failWithError(corrupt(QStringLiteral("a color component is outside 0...1.")));
                // The 0.0 only lets the constructor run on to its end; the recorded error is what
                // makes the decoding fail.
                return 0.0;
            }
            return value;
        };
        const double r = component(QStringLiteral("red"));
        const double g = component(QStringLiteral("green"));
        const double b = component(QStringLiteral("blue"));
        const double a = component(QStringLiteral("alpha"));
        m_color = QColor::fromRgbF(float(r), float(g), float(b), float(a));
    }
    QString className() const override { return kColorClass; }
    void encode(KeyedArchiver& a) const override
    {
        a.encode(QStringLiteral("red"), double(m_color.redF()));
        a.encode(QStringLiteral("green"), double(m_color.greenF()));
        a.encode(QStringLiteral("blue"), double(m_color.blueF()));
        a.encode(QStringLiteral("alpha"), double(m_color.alphaF()));
    }
    QVariant value() const override { return m_color; }

private:
    QColor m_color;
};

// Carries family, point size, weight and italic only. Other font settings, such as underline or
// letter spacing, do not survive a round trip.
class FontCodable : public ValueCodable {
public:
    explicit FontCodable(const QFont& font)
        : m_font(font)
    {
    }
    explicit FontCodable(KeyedUnarchiver& u)
    {
        m_font.setFamily(u.decodeString(QStringLiteral("family")));
        const double size = u.decodeDouble(QStringLiteral("pointSize"));
        // Separates a missing size from a bad one. Without the key, the default size of m_font
        // stays; a stored size outside the range, such as 10000.5, or a NaN, is an error. Exactly
        // 10000 is accepted.
        if (size > 0 && size <= 10'000) {
            m_font.setPointSizeF(size);
        } else if (u.containsValue(QStringLiteral("pointSize"))) {
            u.failWithError(corrupt(QStringLiteral("a font size is out of range.")));
        }
        const qint64 weight = u.decodeInt64(QStringLiteral("weight"));
        // The weight is pulled into Qt's 1 to 1000 range instead of being refused, so a stored
        // 1200 becomes 1000. Clamping happens on the 64-bit number, before the cast to the enum.
        m_font.setWeight(QFont::Weight(std::clamp<qint64>(weight, 1, 1000)));
        m_font.setItalic(u.decodeBool(QStringLiteral("italic")));
    }
    QString className() const override { return kFontClass; }
    void encode(KeyedArchiver& a) const override
    {
        a.encode(QStringLiteral("family"), m_font.family());
        a.encode(QStringLiteral("pointSize"), m_font.pointSizeF());
        a.encode(QStringLiteral("weight"), qint64(m_font.weight()));
        a.encode(QStringLiteral("italic"), m_font.italic());
    }
    QVariant value() const override { return m_font; }

private:
    QFont m_font;
};

// Serves two callers: RunCodable, when a list is itself an attribute value, and
// ParagraphStyleCodable, which stores the lists of a style as objects of this class.
class TextListCodable : public ValueCodable {
public:
    explicit TextListCodable(TextList list)
        : m_list(std::move(list))
    {
    }
    explicit TextListCodable(KeyedUnarchiver& u)
    {
        m_list.markerFormat = u.decodeString(QStringLiteral("markerFormat"));
        const qint64 start = u.decodeInt64(QStringLiteral("startingItemNumber"));
        // Checked at 64 bits, before narrowing: 2147483648 does not fit an int and would otherwise
        // come out as a different number.
        if (start < std::numeric_limits<int>::min() || start > std::numeric_limits<int>::max()) {
            u.failWithError(corrupt(QStringLiteral("a list's starting number is out of range.")));
        }
        m_list.startingItemNumber = int(start);
    }
    QString className() const override { return kTextListClass; }
    void encode(KeyedArchiver& a) const override
    {
        a.encode(QStringLiteral("markerFormat"), m_list.markerFormat);
        a.encode(QStringLiteral("startingItemNumber"), qint64(m_list.startingItemNumber));
    }
    QVariant value() const override { return QVariant::fromValue(m_list); }
    const TextList& list() const { return m_list; }

private:
    TextList m_list;
};

class ParagraphStyleCodable : public ValueCodable {
public:
    explicit ParagraphStyleCodable(ParagraphStyle style)
        : m_style(std::move(style))
    {
        // The list wrappers are made here and kept as members, not created in encode(), so they
        // live as long as this object does and their addresses stay distinct while the archive is
        // written.
        for (const TextList& list : m_style.textLists) {
            m_lists.push_back(std::make_shared<TextListCodable>(list));
        }
    }
    explicit ParagraphStyleCodable(KeyedUnarchiver& u)
    {
        ParagraphStyle& s = m_style;
        const qint64 alignment = u.decodeInt64(QStringLiteral("alignment"));
        // A missing key keeps the default alignment of ParagraphStyle. The check takes Natural as
        // the highest value, so an alignment placed after it in the enum would be refused until
        // the bound here and the one for tab stops are moved.
        if (u.containsValue(QStringLiteral("alignment"))) {
            if (alignment < 0 || alignment > int(TextAlignment::Natural)) {
                u.failWithError(corrupt(QStringLiteral("unknown paragraph alignment.")));
            }
            s.alignment = TextAlignment(alignment);
        }
        // These measures are assigned without asking whether the key exists, so what
        // decodeDouble() gives for a missing key replaces the default of ParagraphStyle. encode()
        // writes all of them every time.
        s.firstLineHeadIndent = u.decodeDouble(QStringLiteral("firstLineHeadIndent"));
        s.headIndent = u.decodeDouble(QStringLiteral("headIndent"));
        s.tailIndent = u.decodeDouble(QStringLiteral("tailIndent"));
        s.lineSpacing = u.decodeDouble(QStringLiteral("lineSpacing"));
        s.paragraphSpacing = u.decodeDouble(QStringLiteral("paragraphSpacing"));
        s.paragraphSpacingBefore = u.decodeDouble(QStringLiteral("paragraphSpacingBefore"));
        s.minimumLineHeight = u.decodeDouble(QStringLiteral("minimumLineHeight"));
        s.maximumLineHeight = u.decodeDouble(QStringLiteral("maximumLineHeight"));
        s.lineHeightMultiple = u.decodeDouble(QStringLiteral("lineHeightMultiple"));
        s.defaultTabInterval = u.decodeDouble(QStringLiteral("defaultTabInterval"));
        if (u.containsValue(QStringLiteral("baseWritingDirection"))) {
            const qint64 direction = u.decodeInt64(QStringLiteral("baseWritingDirection"));
            // Unlike the other enums here, this one has a negative member, so the accepted values
            // are -1, 0 and 1.
            if (direction < -1 || direction > 1) {
                u.failWithError(corrupt(QStringLiteral("unknown writing direction.")));
            }
            s.baseWritingDirection = WritingDirection(direction);
        }
        // Absence is the normal case: encode() leaves the key out for word wrapping, and the
        // default of ParagraphStyle then stands. That default has to remain ByWordWrapping for the
        // two sides to agree.
        if (u.containsValue(QStringLiteral("lineBreakMode"))) {
            const qint64 mode = u.decodeInt64(QStringLiteral("lineBreakMode"));
            if (mode < 0 || mode > int(LineBreakMode::ByTruncatingMiddle)) {
                u.failWithError(corrupt(QStringLiteral("unknown line break mode.")));
            }
            s.lineBreakMode = LineBreakMode(mode);
        }
        s.allowsDefaultTighteningForTruncation = u.decodeBool(QStringLiteral("allowsDefaultTighteningForTruncation"));
        // Decoded lists go straight into the style; m_lists stays empty in a decoded object, which
        // is only asked for its value(). Null entries are skipped without an error.
        for (const auto& list : u.decodeObjectsOfClass<TextListCodable>(QStringLiteral("textLists"))) {
            if (list) {
                s.textLists.append(list->list());
            }
        }
        for (const QVariant& tab : u.decodeList(QStringLiteral("tabStops"))) {
            const QVariantMap fields = tab.toMap();
            const QVariant location = fields.value(QStringLiteral("location"));
            const QVariant alignment = fields.value(QStringLiteral("alignment"));
            const qint64 alignmentValue = alignment.toLongLong();
            // The types are tested on the stored variants because conversion hides damage: toMap()
            // on something else gives an empty map, and toLongLong() on a missing alignment gives
            // 0, which would pass as a real alignment. The alignment must therefore be stored as a
            // 64-bit integer; a string "2" is refused although it converts.
            if (tab.metaType().id() != QMetaType::QVariantMap || !location.canConvert<double>()
                || alignment.metaType().id() != QMetaType::LongLong || alignmentValue < 0
                || alignmentValue > int(TextAlignment::Natural)) {
                u.failWithError(corrupt(QStringLiteral("a tab stop is damaged.")));
                // One damaged tab ends the loop, so a long list of bad entries reports a single
                // failure.
                break;
            }
            s.tabStops.append(TextTab { TextAlignment(alignmentValue), location.toDouble() });
        }
    }
    QString className() const override { return kParagraphStyleClass; }
    void encode(KeyedArchiver& a) const override
    {
        const ParagraphStyle& s = m_style;
        a.encode(QStringLiteral("alignment"), qint64(s.alignment));
        a.encode(QStringLiteral("firstLineHeadIndent"), s.firstLineHeadIndent);
        a.encode(QStringLiteral("headIndent"), s.headIndent);
        a.encode(QStringLiteral("tailIndent"), s.tailIndent);
        a.encode(QStringLiteral("lineSpacing"), s.lineSpacing);
        a.encode(QStringLiteral("paragraphSpacing"), s.paragraphSpacing);
        a.encode(QStringLiteral("paragraphSpacingBefore"), s.paragraphSpacingBefore);
        a.encode(QStringLiteral("minimumLineHeight"), s.minimumLineHeight);
        a.encode(QStringLiteral("maximumLineHeight"), s.maximumLineHeight);
        a.encode(QStringLiteral("lineHeightMultiple"), s.lineHeightMultiple);
        a.encode(QStringLiteral("defaultTabInterval"), s.defaultTabInterval);
        a.encode(QStringLiteral("baseWritingDirection"), qint64(s.baseWritingDirection));
        // Written only when set, so the archives of wrapping styles stay as
        // they were.
        if (s.lineBreakMode != LineBreakMode::ByWordWrapping)
            a.encode(QStringLiteral("lineBreakMode"), qint64(s.lineBreakMode));
        // Written only when true, so a missing key has to read as false when decoded.
        if (s.allowsDefaultTighteningForTruncation)
            a.encode(QStringLiteral("allowsDefaultTighteningForTruncation"), true);
        a.encodeObjects(QStringLiteral("textLists"), m_lists);
        QVariantList tabs;
        for (const TextTab& tab : s.tabStops) {
            // Tab stops are plain maps, not archived objects. The cast to qint64 matters: the
            // decoder insists on the LongLong type and would refuse an alignment stored as an int.
            tabs.append(QVariantMap {
                { QStringLiteral("location"), tab.location }, { QStringLiteral("alignment"), qint64(tab.alignment) } });
        }
        a.encode(QStringLiteral("tabStops"), tabs);
    }
    QVariant value() const override { return QVariant::fromValue(m_style); }

private:
    ParagraphStyle m_style;
    // Filled only by the constructor that takes a style, for encode() to hand to the archiver.
    std::vector<std::shared_ptr<TextListCodable>> m_lists;
};

class TextAttachmentCodable : public ValueCodable {
public:
    explicit TextAttachmentCodable(TextAttachment attachment)
        : m_attachment(std::move(attachment))
    {
    }
    explicit TextAttachmentCodable(KeyedUnarchiver& u)
    {
        m_attachment.contents = u.decodeData(QStringLiteral("contents"));
        m_attachment.fileType = u.decodeString(QStringLiteral("fileType"));
        const QByteArray png = u.decodeData(QStringLiteral("image"));
        // No image data means the attachment has none, matching encode(), which leaves the key out
        // for a null image. Data that is present but does not read as PNG is an error.
        if (!png.isEmpty()) {
            m_attachment.image = QImage::fromData(png, "PNG");
            if (m_attachment.image.isNull()) {
                u.failWithError(corrupt(QStringLiteral("an attachment image cannot be read.")));
            }
        }
        const QVariantList bounds = u.decodeList(QStringLiteral("bounds"));
        if (!bounds.isEmpty()) {
            // Empty or missing bounds keep the default rectangle; otherwise exactly four numbers
            // are needed, in the order x, y, width, height. Strings are excluded by name because
            // QVariant counts them as convertible to double, so a list like "a", 0, 10, 10 would
            // otherwise pass with x as 0.
            bool valid = bounds.size() == 4;
            for (const QVariant& value : bounds) {
                valid = valid && value.canConvert<double>() && value.metaType().id() != QMetaType::QString;
            }
            if (!valid) {
                u.failWithError(corrupt(QStringLiteral("attachment bounds are damaged.")));
            } else {
                m_attachment.bounds
                    = QRectF(bounds[0].toDouble(), bounds[1].toDouble(), bounds[2].toDouble(), bounds[3].toDouble());
            }
        }
    }
    QString className() const override { return kTextAttachmentClass; }
    void encode(KeyedArchiver& a) const override
    {
        a.encode(QStringLiteral("contents"), m_attachment.contents);
        a.encode(QStringLiteral("fileType"), m_attachment.fileType);
        if (!m_attachment.image.isNull()) {
            QByteArray png;
            QBuffer buffer(&png);
            buffer.open(QIODevice::WriteOnly);
            // The image is stored as PNG whatever format it was loaded from. On failure the method
            // returns early, leaving out the image and the bounds, and the error goes to the
            // archiver.
            if (!m_attachment.image.save(&buffer, "PNG")) {
                a.failWithError(QMError::withDescription(QMCocoaErrorDomain, kCoderInvalidValueError,
                    QStringLiteral("An attachment image could not be stored.")));
                return;
            }
            a.encode(QStringLiteral("image"), png);
        }
        const QRectF& r = m_attachment.bounds;
        a.encode(QStringLiteral("bounds"), QVariantList { r.x(), r.y(), r.width(), r.height() });
    }
    QVariant value() const override { return QVariant::fromValue(m_attachment); }

private:
    TextAttachment m_attachment;
};

// Used in both directions: it decides which values a run may store as they are, and it is applied
// again to what the archive holds under "values". Lists and maps are not scalars here, so an
// attribute holding one cannot be archived, and one found when decoding is refused. A type added
// here is accepted on both sides at once.
bool isPlainScalar(const QVariant& value)
{
    switch (value.metaType().id()) {
    case QMetaType::Bool:
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Long:
    case QMetaType::ULong:
    case QMetaType::Short:
    case QMetaType::UShort:
    case QMetaType::Double:
    case QMetaType::Float:
    case QMetaType::QString:
    case QMetaType::QByteArray:
    case QMetaType::QDateTime:
        return true;
    default:
        return false;
    }
}

// One run: its length and its attributes sorted by kind.
class RunCodable : public Codable {
public:
    // Wraps values that are not Codable themselves; `keepAlive` owns the
    // wrappers until the whole archive is written, so no address is reused.
    RunCodable(qsizetype length, const TextAttributes& attributes, KeyedArchiver& archiver,
        std::vector<std::shared_ptr<const Codable>>& keepAlive)
        : m_length(length)
    {
        for (auto it = attributes.cbegin(); it != attributes.cend(); ++it) {
            const QVariant& value = it.value();
            std::shared_ptr<const Codable> object;
            // An attribute with an invalid value is dropped silently; the decoder would refuse it,
            // since it takes an invalid value as damage.
            if (!value.isValid()) {
                continue;
            } else if (const TextAttributeObjectRef ref = attributeObjectRef(value)) {
                object = ref;
            } else if (value.metaType() == QMetaType::fromType<QUrl>()) {
                // Links get their own map because, as text under "values", they would come back as
                // ordinary strings. The key "urls" is what tells the decoder to build a QUrl
                // again.
                m_urls.insert(it.key(), value.toUrl().toString(QUrl::FullyEncoded));
                continue;
            } else if (value.metaType() == QMetaType::fromType<QColor>()) {
                object = std::make_shared<ColorCodable>(value.value<QColor>());
            } else if (value.metaType() == QMetaType::fromType<QFont>()) {
                object = std::make_shared<FontCodable>(value.value<QFont>());
            } else if (value.metaType() == QMetaType::fromType<ParagraphStyle>()) {
                object = std::make_shared<ParagraphStyleCodable>(value.value<ParagraphStyle>());
            } else if (value.metaType() == QMetaType::fromType<TextList>()) {
                object = std::make_shared<TextListCodable>(value.value<TextList>());
            } else if (value.metaType() == QMetaType::fromType<TextAttachment>()) {
                object = std::make_shared<TextAttachmentCodable>(value.value<TextAttachment>());
            } else if (isPlainScalar(value)) {
                m_values.insert(it.key(), value);
                continue;
            } else {
                // The error names the attribute and its type. The loop goes on to the remaining
                // attributes, but the failure is already recorded on the archiver.
                archiver.failWithError(QMError::withDescription(QMCocoaErrorDomain, kCoderInvalidValueError,
                    QStringLiteral("The attribute “%1” holds a value of type %2, which cannot be archived.")
                        .arg(it.key(), QString::fromLatin1(value.metaType().name()))));
                continue;
            }
            // The owner is stored first, because m_objects keeps only the raw pointer. This
            // applies to attribute objects as well as to the wrappers made above.
            keepAlive.push_back(object);
            m_objects.insert(it.key(), object.get());
        }
    }

    // Merges the three stored maps into m_attributes. Each attribute may appear in only one of
    // them: a name found under both "values" and "urls", say, is treated as damage instead of
    // letting the later one win. Any failure returns at once, with the attributes read so far left
    // in place.
    explicit RunCodable(KeyedUnarchiver& u)
    {
        // Not checked here, since a run does not know its string; ArchivedAttributedString
        // compares it with the characters that remain.
        m_length = u.decodeInt64(QStringLiteral("length"));
        const QVariantMap values = u.decodeMap(QStringLiteral("values"));
        for (auto it = values.cbegin(); it != values.cend(); ++it) {
            if (!isPlainScalar(it.value())) {
                u.failWithError(corrupt(QStringLiteral("the attribute “%1” is not a plain value.").arg(it.key())));
                return;
            }
            m_attributes.insert(it.key(), it.value());
        }
        const QVariantMap urls = u.decodeMap(QStringLiteral("urls"));
        for (auto it = urls.cbegin(); it != urls.cend(); ++it) {
            const QUrl url(it.value().toString(), QUrl::StrictMode);
            // The type test is needed because toString() also turns numbers and other values into
            // text, which could then parse as a relative URL.
            if (it.value().metaType().id() != QMetaType::QString || !url.isValid() || m_attributes.contains(it.key())) {
                u.failWithError(corrupt(QStringLiteral("the link attribute “%1” is damaged.").arg(it.key())));
                return;
            }
            m_attributes.insert(it.key(), url);
        }
        const auto objects = u.decodeObjectMap(QStringLiteral("objects"));
        for (auto it = objects.cbegin(); it != objects.cend(); ++it) {
            QVariant value;
            // Two kinds of object count as attribute values: a built-in wrapper, replaced by what
            // it wraps, and a TextAttributeObject, kept as an object. Anything else, such as a
            // null or another run, leaves `value` invalid and is refused below, even though its
            // class may be allowed in the archive.
            if (const auto wrapped = std::dynamic_pointer_cast<const ValueCodable>(it.value())) {
                value = wrapped->value();
            } else if (auto object = std::dynamic_pointer_cast<const TextAttributeObject>(it.value())) {
                value = attributeValue(std::move(object));
            }
            if (!value.isValid() || m_attributes.contains(it.key())) {
                u.failWithError(corrupt(QStringLiteral("the attribute “%1” holds no attribute value.").arg(it.key())));
                return;
            }
            m_attributes.insert(it.key(), value);
        }
    }

    QString className() const override { return kRunClass; }
    void encode(KeyedArchiver& a) const override
    {
        a.encode(QStringLiteral("length"), qint64(m_length));
        if (!m_values.isEmpty()) {
            a.encode(QStringLiteral("values"), m_values);
        }
        if (!m_urls.isEmpty()) {
            a.encode(QStringLiteral("urls"), m_urls);
        }
        if (!m_objects.isEmpty()) {
            a.encodeObjectMap(QStringLiteral("objects"), m_objects);
        }
    }

    qint64 length() const { return m_length; }
    const TextAttributes& attributes() const { return m_attributes; }

private:
    // Counted in UTF-16 units, like the ranges of AttributedString.
    qint64 m_length = 0;
    // This map and the two after it are filled only when archiving and read by encode(); decoding
    // fills m_attributes instead.
    QVariantMap m_values;
    QVariantMap m_urls;
    // Not owned: the objects are held by the `keepAlive` vector passed to the constructor, which
    // must outlive the call to encode().
    QMap<QString, const Codable*> m_objects;
    TextAttributes m_attributes; // decoded
};

} // namespace

// Rebuilds the text from the string and its runs, which must be non-empty and together cover the
// string exactly. m_string is assigned only at the very end, so on any failure it stays empty
// instead of holding part of the text.
ArchivedAttributedString::ArchivedAttributedString(KeyedUnarchiver& unarchiver)
{
    const QString string = unarchiver.decodeString(QStringLiteral("string"));
    const auto runs = unarchiver.decodeObjectsOfClass<RunCodable>(QStringLiteral("runs"));
    // The run constructors report their failures only through the unarchiver, so it has to be
    // asked before their lengths and attributes are used.
    if (unarchiver.error()) {
        return;
    }
    MutableAttributedString result;
    qsizetype position = 0;
    for (const auto& run : runs) {
        // Compares against what is left instead of adding to `position`, which a huge stored
        // length could overflow. With 5 characters and two runs of 3, the second finds 3 > 2 and
        // fails.
        if (!run || run->length() <= 0 || run->length() > string.size() - position) {
            unarchiver.failWithError(corrupt(QStringLiteral("the runs do not match the string.")));
            return;
        }
        result.append(AttributedString(string.mid(position, run->length()), run->attributes()));
        position += run->length();
    }
    // Catches runs that stop short: 5 characters with a single run of 3 end at position 3. An
    // empty string with no runs passes, as both are 0.
    if (position != string.size()) {
        unarchiver.failWithError(corrupt(QStringLiteral("the runs do not cover the string.")));
        return;
    }
    m_string = std::move(result);
}

void ArchivedAttributedString::encode(KeyedArchiver& archiver) const
{
    archiver.encode(QStringLiteral("string"), m_string.string());
    // Shared by all the runs and declared before them, so the objects they point to exist
    // throughout encodeObjects() and are released after the runs.
    std::vector<std::shared_ptr<const Codable>> keepAlive;
    std::vector<std::shared_ptr<RunCodable>> runs;
    for (const AttributedString::Run& run : m_string.runs()) {
        // Building a run already sorts and wraps its attributes, so a value that cannot be
        // archived is reported here, before any run is written.
        runs.push_back(std::make_shared<RunCodable>(run.range.length, run.attributes, archiver, keepAlive));
    }
    archiver.encodeObjects(QStringLiteral("runs"), runs);
}

// Runs its body once per process, also when several threads arrive together, so calling it again
// costs little. A new wrapper class has to be added both here and in builtInClassNames():
// registration ties the name to a type, the other list permits it when decoding.
void ArchivedAttributedString::registerClasses()
{
    static std::once_flag once;
    std::call_once(once, [] {
        KeyedArchive::registerClass<ArchivedAttributedString>(ClassName);
        KeyedArchive::registerClass<RunCodable>(kRunClass);
        KeyedArchive::registerClass<ColorCodable>(kColorClass);
        KeyedArchive::registerClass<FontCodable>(kFontClass);
        KeyedArchive::registerClass<ParagraphStyleCodable>(kParagraphStyleClass);
        KeyedArchive::registerClass<TextListCodable>(kTextListClass);
        KeyedArchive::registerClass<TextAttachmentCodable>(kTextAttachmentClass);
    });
}

QSet<QString> ArchivedAttributedString::builtInClassNames()
{
    return { ClassName, kRunClass, kColorClass, kFontClass, kParagraphStyleClass, kTextListClass,
        kTextAttachmentClass };
}

QMResult<QByteArray> archivedData(const AttributedString& string)
{
    ArchivedAttributedString::registerClasses();
    return KeyedArchive::encode(ArchivedAttributedString(string));
}

// The caller names only the classes of its own attribute objects; the built-in ones are added
// here, so an empty set still reads text with colors, fonts and the other wrapped values. Errors
// from the archive are handed on unchanged.
QMResult<AttributedString> unarchivedAttributedString(
    const QByteArray& data, const QSet<QString>& allowedAttributeClasses, const KeyedArchiveLimits& limits)
{
    ArchivedAttributedString::registerClasses();
    QMResult<std::shared_ptr<ArchivedAttributedString>> root
        = KeyedArchive::decodeObjectOfClass<ArchivedAttributedString>(
            data, allowedAttributeClasses | ArchivedAttributedString::builtInClassNames(), limits);
    if (!root) {
        return root.error();
    }
    return (*root)->attributedString();
}

} // namespace platform
