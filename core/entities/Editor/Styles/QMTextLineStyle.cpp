// Line styles: identifiers, automatic and explicitly-no headers, clamped levels, equality, copies
// and the setters' rules.
#include "core/entities/Editor/Styles/QMTextLineStyle.h"

#include "core/model/Store/QMHasher.h"

#include "platform/foundation/Archives/KeyedArchive.h"

#include <QUuid>

#include <algorithm>
#include <atomic>
#include <mutex>

namespace {

const QString kIdentifierKey = QStringLiteral("_identifier");
const QString kListStyleKey = QStringLiteral("_listStyle");
const QString kListNumberKey = QStringLiteral("_listNumber");
const QString kIndentLevelKey = QStringLiteral("_indentLevel");
const QString kHeaderLevelKey = QStringLiteral("_headerLevel");
const QString kScalableOffsetKey = QStringLiteral("_scalableOffset");
const QString kIsCheckedKey = QStringLiteral("_isChecked");
const QString kIsQuotedKey = QStringLiteral("_isQuoted");
const QString kIsCodeBlockKey = QStringLiteral("_isCodeBlock");

// One switch for all styles of the process, read by setButtonStyle() and uniquifyIdentifier(). The
// default constructor and ensuredIdentifier() generate identifiers whatever it says.
std::atomic<bool> gAutomaticIdentifiersEnabled { true };

QString listStyleName(qint64 style)
{
    switch (style) {
    case QMTextLineListStyleNone:
        return QStringLiteral("none");
    case QMTextLineListStyleBullet:
        return QStringLiteral("bullet");
    case QMTextLineListStyleNumbered:
        return QStringLiteral("numbered");
    case QMTextLineListStyleChecked:
        return QStringLiteral("checked");
    }
    return QString();
}

QString lineHeightName(qint64 style)
{
    switch (style) {
    case QMTextLineHeightStyleNormal:
        return QStringLiteral("normal");
    case QMTextLineHeightStyleSmall:
        return QStringLiteral("small");
    case QMTextLineHeightStyleTall:
        return QStringLiteral("tall");
    case QMTextLineHeightStyleExtraTall:
        return QStringLiteral("extra tall");
    }
    return QString();
}

QString yesNo(bool value)
{
    return value ? QStringLiteral("YES") : QStringLiteral("NO");
}

bool identifiersEqual(const QString& a, const QString& b)
{
    // QString's operator== takes a null string and an empty one as equal. Here null means no
    // identifier, so null matches only null, and an empty identifier is a different value.
    if (a.isNull() || b.isNull())
        return a.isNull() && b.isNull();
    return a == b;
}

bool buttonStylesEqual(
    const std::shared_ptr<const QMTextButtonStyle>& a, const std::shared_ptr<const QMTextButtonStyle>& b)
{
    if (!a || !b)
        return !a && !b;
    return a == b || a->isEqual(b.get());
}

} // namespace

QString QMTextLineStyle::generateIdentifier()
{
    // QUuid gives lower-case digits. Identifiers are compared case-sensitively, so the generated
    // ones are all brought to upper case.
    return QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper();
}

void QMTextLineStyle::setAutomaticIdentifiersEnabled(bool enabled)
{
    gAutomaticIdentifiersEnabled = enabled;
}

bool QMTextLineStyle::automaticIdentifiersEnabled()
{
    return gAutomaticIdentifiersEnabled;
}

std::shared_ptr<QMMutableTextLineStyle> QMTextLineStyle::automaticHeaderLineStyle()
{
    auto style = QMMutableTextLineStyle::create();
    style->setHeaderLevel(QMTextHeaderStyleAutomatic);
    return style;
}

std::shared_ptr<QMMutableTextLineStyle> QMTextLineStyle::explicitlyNoHeaderLineStyle()
{
    auto style = QMMutableTextLineStyle::create();
    style->setHeaderLevel(0);
    return style;
}

qint64 QMTextLineStyle::clampedHeaderLevel(qint64 level)
{
    // Tested before the clamp, which would turn -1 into 0 and make an automatic header a plain
    // line. Other values are clamped: -5 gives 0, 3 stays 3, 9 gives 6.
    if (level == QMTextHeaderStyleAutomatic)
        return level;
    return std::clamp<qint64>(level, 0, QMTextHeaderLevelMaximum);
}

qint64 QMTextLineStyle::clampedIndentLevel(qint64 level)
{
    return std::clamp<qint64>(level, 0, QMTextIndentLevelMaximum);
}

QMTextLineStyle::QMTextLineStyle()
    : m_identifier(generateIdentifier())
{
}

QMTextLineStyle::QMTextLineStyle(const QString& identifier)
    : m_identifier(identifier)
{
}

QMTextLineStyle::QMTextLineStyle(qint64 headerLevel, QMTextLineListStyle listStyle, qint64 listNumber, bool isChecked,
    bool isQuoted, bool isCodeBlock, qint64 indentLevel, const QString& identifier)
    : m_listStyle(listStyle)
    , m_isChecked(isChecked)
    , m_isQuoted(isQuoted)
    , m_isCodeBlock(isCodeBlock)
    , m_listNumber(listNumber)
    , m_identifier(identifier)
    , m_indentLevel(indentLevel)
    , m_headerLevel(headerLevel)
{
}

std::shared_ptr<const QMTextLineStyle> QMTextLineStyle::validStyleForTypingAttributes() const
{
    if (m_lineHeightStyle == QMTextLineHeightStyleNormal && !m_buttonStyle)
        return copy();
    // The null string picks the constructor that generates no UUID, as assignFieldsTo() overwrites
    // the identifier anyway. Line height and button are cleared on the new object because the
    // receiver may be shared.
    auto style = std::make_shared<QMTextLineStyle>(QString());
    assignFieldsTo(*style);
    style->m_lineHeightStyle = QMTextLineHeightStyleNormal;
    style->m_buttonStyle.reset();
    return style;
}

bool QMTextLineStyle::needBlankLineBetweenMeAndLineStyle(const QMTextLineStyle& other) const
{
    // Two styles without identifiers count as the same one here, so they get no blank line even if
    // one is a header.
    if (identifiersEqual(m_identifier, other.m_identifier))
        return false;
    if (isHeader() || other.isHeader())
        return true;
    return m_isCodeBlock != other.m_isCodeBlock;
}

void QMTextLineStyle::assignFieldsTo(QMTextLineStyle& target) const
{
    // Direct copies go past the setters, which would clear fields that exclude each other. A new
    // field must be added here and in copyIntoStyle() or copyOnlyListInfoIntoStyle() and, if it is
    // part of the value, in isEqual() and hash().
    target.m_identifier = m_identifier;
    target.m_headerLevel = m_headerLevel;
    target.m_isQuoted = m_isQuoted;
    target.m_isCodeBlock = m_isCodeBlock;
    target.m_lineHeightStyle = m_lineHeightStyle;
    target.m_buttonStyle = m_buttonStyle;
    target.m_listStyle = m_listStyle;
    target.m_isChecked = m_isChecked;
    target.m_listNumber = m_listNumber;
    target.m_indentLevel = m_indentLevel;
    target.m_scalableOffset = m_scalableOffset;
    target.m_symbolCache = m_symbolCache;
}

void QMTextLineStyle::copyIntoStyle(QMMutableTextLineStyle& target) const
{
    target.m_identifier = m_identifier;
    target.m_headerLevel = m_headerLevel;
    target.m_isQuoted = m_isQuoted;
    target.m_isCodeBlock = m_isCodeBlock;
    target.m_lineHeightStyle = m_lineHeightStyle;
    target.m_buttonStyle = m_buttonStyle;
    copyOnlyListInfoIntoStyle(target);
}

void QMTextLineStyle::copyOnlyListInfoIntoStyle(QMMutableTextLineStyle& target) const
{
    target.m_listStyle = m_listStyle;
    target.m_isChecked = m_isChecked;
    target.m_listNumber = m_listNumber;
    target.m_indentLevel = m_indentLevel;
    target.m_scalableOffset = m_scalableOffset;
    target.m_symbolCache = m_symbolCache;
}

std::shared_ptr<const QMTextLineStyle> QMTextLineStyle::copy() const
{
    // The lock succeeds only when a shared pointer owns this object. A style on the stack falls
    // through and is duplicated.
    if (std::shared_ptr<const QMTextLineStyle> self = weak_from_this().lock())
        return self;
    auto style = std::make_shared<QMTextLineStyle>(QString());
    assignFieldsTo(*style);
    return style;
}

std::shared_ptr<QMMutableTextLineStyle> QMTextLineStyle::mutableCopy() const
{
    auto style = std::make_shared<QMMutableTextLineStyle>(QString());
    copyIntoStyle(*style);
    return style;
}

bool QMTextLineStyle::isEqual(const platform::TextAttributeObject& object) const
{
    if (&object == this)
        return true;
    const auto* other = dynamic_cast<const QMTextLineStyle*>(&object);
    if (!other)
        return false;
    // The identifier is part of the value, so two default styles built separately are unequal
    // although they format alike. The symbol cache stays out because it can be filled on a shared
    // immutable style at any time.
    return identifiersEqual(m_identifier, other->m_identifier) && m_headerLevel == other->m_headerLevel
        && m_listStyle == other->m_listStyle && m_lineHeightStyle == other->m_lineHeightStyle
        && buttonStylesEqual(m_buttonStyle, other->m_buttonStyle) && m_listNumber == other->m_listNumber
        && m_indentLevel == other->m_indentLevel && m_scalableOffset == other->m_scalableOffset
        && m_isChecked == other->m_isChecked && m_isQuoted == other->m_isQuoted
        && m_isCodeBlock == other->m_isCodeBlock;
}

size_t QMTextLineStyle::hash() const
{
    QMHasher hasher;
    // The flag keeps apart null and empty identifiers, which isEqual() treats as different. Since
    // setters change the fields hashed here, a mutable style must not be altered while it is a key
    // in a hashed container.
    hasher.combineBool(!m_identifier.isNull());
    hasher.combineString(m_identifier);
    hasher.combineInt(m_headerLevel);
    hasher.combineInt(m_listStyle);
    hasher.combineInt(m_lineHeightStyle);
    hasher.combineObject(m_buttonStyle.get());
    hasher.combineInt(m_listNumber);
    hasher.combineInt(m_indentLevel);
    hasher.combineDouble(m_scalableOffset);
    hasher.combineBool(m_isChecked);
    hasher.combineBool(m_isQuoted);
    hasher.combineBool(m_isCodeBlock);
    return static_cast<size_t>(hasher.finish());
}

QString QMTextLineStyle::description() const
{
    // The first arg() call fills %1 to %9, and the second takes the lowest markers left, %10 to
    // %12. Strings passed in one call are inserted in a single pass, so a percent sign inside the
    // identifier is not expanded.
    return QStringLiteral("{QMTextLineStyle (%1) header:%2 list:%3 listNumber:%4 checked:%5 quoted:%6 "
                          "lineHeightStyle:%7 codeBlock:%8 indentLevel:%9 scalableOffset:%10 identifier:%11, "
                          "buttonStyle: (%12)}")
        .arg(QString::asprintf("%p", static_cast<const void*>(this)), QString::number(m_headerLevel),
            listStyleName(m_listStyle), QString::number(m_listNumber), yesNo(m_isChecked), yesNo(m_isQuoted),
            lineHeightName(m_lineHeightStyle), yesNo(m_isCodeBlock), QString::number(m_indentLevel))
        .arg(QString::asprintf("%f", m_scalableOffset), m_identifier.isNull() ? QStringLiteral("(null)") : m_identifier,
            QString::asprintf("%p", static_cast<const void*>(m_buttonStyle.get())));
}

void QMTextLineStyle::encode(platform::KeyedArchiver& archiver) const
{
    // A null identifier is left out, and decodeAs() turns the missing key back into null. An empty
    // one is written.
    if (!m_identifier.isNull())
        archiver.encode(kIdentifierKey, m_identifier);
    archiver.encode(kListStyleKey, static_cast<qint64>(m_listStyle));
    archiver.encode(kListNumberKey, m_listNumber);
    archiver.encode(kIndentLevelKey, m_indentLevel);
    archiver.encode(kHeaderLevelKey, m_headerLevel);
    // Stored in single precision: a decoded offset is the float-rounded value.
    archiver.encode(kScalableOffsetKey, static_cast<double>(static_cast<float>(m_scalableOffset)));
    archiver.encode(kIsCheckedKey, m_isChecked);
    archiver.encode(kIsQuotedKey, m_isQuoted);
    archiver.encode(kIsCodeBlockKey, m_isCodeBlock);
}

template <typename T>
std::shared_ptr<platform::Codable> QMTextLineStyle::decodeAs(platform::KeyedUnarchiver& unarchiver)
{
    auto style = std::make_shared<T>();
    // Only a string may replace the generated identifier; anything else in
    // its place fails the whole decode.
    if (unarchiver.containsValue(kIdentifierKey))
        style->m_identifier = unarchiver.decodeString(kIdentifierKey);
    else
        style->m_identifier = QString();
    // Fields are stored directly, since the setters would change the archived combination:
    // setListStyle(), for example, can drop a header or a quote.
    style->m_listStyle = static_cast<QMTextLineListStyle>(unarchiver.decodeInt64(kListStyleKey));
    style->m_listNumber = unarchiver.decodeInt64(kListNumberKey);
    // Pasted or stored archives come from outside: levels size the markdown.
    style->m_indentLevel = clampedIndentLevel(unarchiver.decodeInt64(kIndentLevelKey));
    style->m_headerLevel = clampedHeaderLevel(unarchiver.decodeInt64(kHeaderLevelKey));
    // Rounds the same way as encode(). An offset of 0.1 comes back as the nearest float, so the
    // decoded style no longer compares equal to the one that was encoded.
    style->m_scalableOffset = static_cast<float>(unarchiver.decodeDouble(kScalableOffsetKey));
    style->m_isChecked = unarchiver.decodeBool(kIsCheckedKey);
    style->m_isQuoted = unarchiver.decodeBool(kIsQuotedKey);
    style->m_isCodeBlock = unarchiver.decodeBool(kIsCodeBlockKey);
    if (unarchiver.error())
        return nullptr;
    return style;
}

QSet<QString> QMTextLineStyle::secureCodingClasses()
{
    static std::once_flag once;
    // The first call registers the factories, so this method has to run before an archive relies
    // on them. Concurrent callers wait in call_once until registration is done.
    std::call_once(once, [] {
        platform::KeyedArchive::registerClass(QStringLiteral("QMTextLineStyle"), &decodeAs<QMTextLineStyle>);
        platform::KeyedArchive::registerClass(
            QStringLiteral("QMMutableTextLineStyle"), &decodeAs<QMMutableTextLineStyle>);
    });
    return { QStringLiteral("QMTextLineStyle"), QStringLiteral("QMMutableTextLineStyle") };
}

// ---- QMMutableTextLineStyle ----

void QMMutableTextLineStyle::setHeaderLevel(qint64 headerLevel)
{
    if (headerLevel == m_headerLevel)
        return;
    m_headerLevel = headerLevel;
    // Only a positive level excludes the other block styles. Levels -1 and 0 skip this: an
    // automatic header keeps its list or code block, and going from 2 to 0 leaves the other fields
    // alone.
    if (headerLevel > 0) {
        resetListInfo();
        m_isQuoted = false;
        m_isCodeBlock = false;
        m_indentLevel = 0;
        m_scalableOffset = 0;
        m_lineHeightStyle = QMTextLineHeightStyleNormal;
    }
}

void QMMutableTextLineStyle::setListStyle(QMTextLineListStyle listStyle)
{
    if (listStyle == m_listStyle)
        return;
    clearCachedSymbol();
    if (listStyle != QMTextLineListStyleNone) {
        m_headerLevel = 0;
        m_isQuoted = false;
        m_isCodeBlock = false;
        m_lineHeightStyle = QMTextLineHeightStyleNormal;
        // A list item starts at indent 1 or deeper: a plain line goes from 0 to 1, while a quote
        // turned into a bullet keeps the 1 it had.
        if (m_indentLevel == 0)
            m_indentLevel = 1;
        if (listStyle == QMTextLineListStyleNumbered && m_listNumber == 0)
            m_listNumber = 1;
    } else if (isListItem()) {
        resetListInfo();
    }
    m_listStyle = listStyle;
}

void QMMutableTextLineStyle::setIsQuoted(bool isQuoted)
{
    if (isQuoted == m_isQuoted)
        return;
    // Runs only when a quote ends, because the check above returns first for a line that was not
    // quoted. The indent of a list item is thus untouched by setIsQuoted(false).
    if (!isQuoted) {
        m_indentLevel = 0;
        m_scalableOffset = 0;
    }
    m_isQuoted = isQuoted;
    if (isQuoted) {
        resetListInfo();
        // Must follow resetListInfo(), which sets the indent of a former list item to 0.
        m_indentLevel = 1;
        m_headerLevel = 0;
        m_isCodeBlock = false;
        m_lineHeightStyle = QMTextLineHeightStyleNormal;
    }
}

void QMMutableTextLineStyle::setIsCodeBlock(bool isCodeBlock)
{
    if (isCodeBlock == m_isCodeBlock)
        return;
    m_isCodeBlock = isCodeBlock;
    if (isCodeBlock) {
        resetListInfo();
        m_headerLevel = 0;
        m_isQuoted = false;
        m_lineHeightStyle = QMTextLineHeightStyleNormal;
    }
}

void QMMutableTextLineStyle::setButtonStyle(std::shared_ptr<const QMTextButtonStyle> buttonStyle)
{
    // With the switch off the call is dropped, even one that passes null, so an existing button
    // stays.
    if (!automaticIdentifiersEnabled())
        return;
    m_buttonStyle = std::move(buttonStyle);
    if (m_buttonStyle) {
        // The code block flag is left as it is, so a button can sit on a code block line.
        resetListInfo();
        m_headerLevel = 0;
        m_isQuoted = false;
    }
}

void QMMutableTextLineStyle::setLineHeightStyle(QMTextLineHeightStyle lineHeightStyle)
{
    if (lineHeightStyle == m_lineHeightStyle)
        return;
    m_lineHeightStyle = lineHeightStyle;
    // None of the setters removeBlockStyle() calls to turn styles off touches the line height, so
    // the value just stored survives.
    if (lineHeightStyle != QMTextLineHeightStyleNormal)
        removeBlockStyle();
}

void QMMutableTextLineStyle::removeBlockStyle()
{
    // The block styles go first because setIndentLevel(0) calls this method again while one of
    // them is set. By the last line hasBlockStyle() is false, so that call only stores indent 0
    // and the recursion ends.
    setIsQuoted(false);
    setIsCodeBlock(false);
    setListStyle(QMTextLineListStyleNone);
    setHeaderLevel(0);
    setIndentLevel(0);
}

void QMMutableTextLineStyle::setIsChecked(bool isChecked)
{
    clearCachedSymbol();
    m_isChecked = m_listStyle == QMTextLineListStyleChecked ? isChecked : false;
}

void QMMutableTextLineStyle::setListNumber(qint64 listNumber)
{
    clearCachedSymbol();
    m_listNumber = m_listStyle == QMTextLineListStyleNumbered ? listNumber : 0;
}

void QMMutableTextLineStyle::setIndentLevel(qint64 indentLevel)
{
    clearCachedSymbol();
    if (indentLevel <= 0) {
        if (hasBlockStyle()) {
            removeBlockStyle();
            return;
        }
        indentLevel = 0;
    }
    // A quote, header or code block gets 1 for any positive level, so 3 becomes 1. The list test
    // matters because setHeaderLevel(-1) keeps a list: such a line is both, and it indents as a
    // list item.
    if ((m_isQuoted || isHeader() || m_isCodeBlock) && !isListItem()) {
        m_indentLevel = 1;
        return;
    }
    if (indentLevel != m_indentLevel) {
        m_indentLevel = indentLevel;
        // Item 4 at level 1 moved to level 2 becomes number 1; setting level 1 again would keep
        // the 4.
        if (m_listStyle == QMTextLineListStyleNumbered)
            setListNumber(1);
    }
}

void QMMutableTextLineStyle::setScalableOffset(double scalableOffset)
{
    m_scalableOffset = scalableOffset;
}

void QMMutableTextLineStyle::setIdentifier(const QString& identifier)
{
    m_identifier = identifier;
}

const QString& QMMutableTextLineStyle::ensuredIdentifier()
{
    if (m_identifier.isNull())
        m_identifier = generateIdentifier();
    return m_identifier;
}

void QMMutableTextLineStyle::resetListInfo()
{
    // The guard protects the indent of quotes and code blocks, which share m_indentLevel with list
    // items.
    if (!isListItem())
        return;
    m_listStyle = QMTextLineListStyleNone;
    m_indentLevel = 0;
    m_scalableOffset = 0;
    m_listNumber = 1;
    m_isChecked = false;
}

void QMMutableTextLineStyle::uniquifyIdentifier()
{
    if (automaticIdentifiersEnabled())
        m_identifier = generateIdentifier();
}

void QMMutableTextLineStyle::copyOnlyListInfoFromStyle(const QMTextLineStyle& other)
{
    // The list style goes first because setIsChecked() and setListNumber() look at it: on a line
    // not yet checked or numbered they would store false and 0. A source with indent 0 also
    // removes the receiver's header, quote or code block, through setIndentLevel().
    setListStyle(other.listStyle());
    setIsChecked(other.isChecked());
    setListNumber(other.listNumber());
    setIndentLevel(other.indentLevel());
    setScalableOffset(other.scalableOffset());
}

std::shared_ptr<const QMTextLineStyle> QMMutableTextLineStyle::validStyleForTypingAttributes() const
{
    // The base method already returns a new immutable style here. copy() on that one hands back
    // the same object, so the fields are not copied twice.
    return QMTextLineStyle::validStyleForTypingAttributes()->copy();
}

std::shared_ptr<const QMTextLineStyle> QMMutableTextLineStyle::copy() const
{
    auto style = std::make_shared<QMTextLineStyle>(QString());
    assignFieldsTo(*style);
    return style;
}
