#pragma once
// The block style of one line of entry text (header, list item, quote, code
// block, line height, indentation), stored under QMTextAttributes::lineStyle
// on every character of the line.
//
// Line styles are shared by reference and treated as values: an immutable
// style is never changed; a change is made on mutableCopy(), which is then
// set over the line in place of the old style. Styles live in shared
// pointers (create…() or std::make_shared); copy() of an immutable style
// owned by a shared pointer hands out that same object.
//
// Archived form (class names "QMTextLineStyle" / "QMMutableTextLineStyle"):
// "_identifier" (string), "_listStyle", "_listNumber", "_indentLevel",
// "_headerLevel" (integers), "_scalableOffset" (single precision),
// "_isChecked", "_isQuoted", "_isCodeBlock" (booleans). Line height, button
// and symbol cache are not archived.
//
// Thread: the editor's (main) thread.

#include "qmcoreentities_export.h"
#include "core/entities/Editor/Styles/QMTextButtonStyle.h"

#include "platform/text/AttributedString.h"
#include "platform/text/TextAttributeObject.h"

#include <QSet>
#include <QString>

#include <memory>
#include <optional>

namespace platform {
class KeyedUnarchiver;
}

enum QMTextLineListStyle : qint64 {
    QMTextLineListStyleNone = 0,
    QMTextLineListStyleBullet = 1,
    QMTextLineListStyleNumbered = 2,
    QMTextLineListStyleChecked = 3,
};

enum QMTextLineHeightStyle : qint64 {
    QMTextLineHeightStyleNormal = 0,
    QMTextLineHeightStyleSmall = 1,
    QMTextLineHeightStyleTall = 2,
    QMTextLineHeightStyleExtraTall = 3,
};

// The automatic header (the first line taken as a title while it
// qualifies); shown as level 1. Level 0 means "not a header".
inline constexpr qint64 QMTextHeaderStyleAutomatic = -1;
// The highest header level and the deepest indent level the editor gives a
// line. Levels read from stored or pasted text are brought into this range
// before anything is sized by them (the markdown repeats a character per
// level).
inline constexpr qint64 QMTextHeaderLevelMaximum = 6;
inline constexpr qint64 QMTextIndentLevelMaximum = 200;

class QMMutableTextLineStyle;

class QMCOREENTITIES_EXPORT QMTextLineStyle : public platform::TextAttributeObject,
                                              public std::enable_shared_from_this<QMTextLineStyle> {
public:
    // The rendered list symbol (bullet, number or checkbox) kept by the
    // list-symbol renderer; cleared whenever list style, number, checked
    // state or indent changes.
    struct SymbolCache {
        std::optional<platform::AttributedString> text;
        bool darkMode = false;
        double fontSize = 0;
    };

    // A new UUID string: 36 characters, upper-case hexadecimal with hyphens.
    static QString generateIdentifier();
    // Class-wide switch (initially on) for setButtonStyle() and
    // uniquifyIdentifier().
    static void setAutomaticIdentifiersEnabled(bool enabled);
    static bool automaticIdentifiersEnabled();
    static constexpr bool supportsSecureCoding() { return true; }
    // Header level -1, a new identifier.
    static std::shared_ptr<QMMutableTextLineStyle> automaticHeaderLineStyle();
    // Header level 0 with its own identifier: marks a first line that must
    // not become an automatic header.
    static std::shared_ptr<QMMutableTextLineStyle> explicitlyNoHeaderLineStyle();

    // Registers both classes with the keyed archive (once per process) and
    // returns the allow-list decoding them needs.
    static QSet<QString> secureCodingClasses();

    // init: all defaults, a generated identifier.
    QMTextLineStyle();
    // initWithIdentifier: all defaults; a null string is "no identifier".
    explicit QMTextLineStyle(const QString& identifier);
    // initWithHeaderLevel:listStyle:listNumber:isChecked:isQuoted:isCodeBlock:indentLevel:identifier:
    // stores the values exactly as passed (no setter rules).
    QMTextLineStyle(qint64 headerLevel, QMTextLineListStyle listStyle, qint64 listNumber, bool isChecked, bool isQuoted,
        bool isCodeBlock, qint64 indentLevel, const QString& identifier);
    ~QMTextLineStyle() override = default;

    // A header level from outside in the editor's range: the automatic level
    // as it is, anything else below 0 is 0, above the maximum the maximum.
    static qint64 clampedHeaderLevel(qint64 level);
    // An indent level from outside in 0 ... QMTextIndentLevelMaximum.
    static qint64 clampedIndentLevel(qint64 level);

    static std::shared_ptr<QMTextLineStyle> create() { return std::make_shared<QMTextLineStyle>(); }
    static std::shared_ptr<QMTextLineStyle> createWithIdentifier(const QString& identifier)
    {
        return std::make_shared<QMTextLineStyle>(identifier);
    }
    static std::shared_ptr<QMTextLineStyle> createWithHeaderLevel(qint64 headerLevel, QMTextLineListStyle listStyle,
        qint64 listNumber, bool isChecked, bool isQuoted, bool isCodeBlock, qint64 indentLevel,
        const QString& identifier)
    {
        return std::make_shared<QMTextLineStyle>(
            headerLevel, listStyle, listNumber, isChecked, isQuoted, isCodeBlock, indentLevel, identifier);
    }

    QMTextLineListStyle listStyle() const { return m_listStyle; }
    const std::shared_ptr<const QMTextButtonStyle>& buttonStyle() const { return m_buttonStyle; }
    QMTextLineHeightStyle lineHeightStyle() const { return m_lineHeightStyle; }
    bool isChecked() const { return m_isChecked; }
    bool isQuoted() const { return m_isQuoted; }
    bool isCodeBlock() const { return m_isCodeBlock; }
    qint64 listNumber() const { return m_listNumber; }
    // Null when the style has none (an archive without "_identifier").
    const QString& identifier() const { return m_identifier; }
    qint64 indentLevel() const { return m_indentLevel; }
    qint64 headerLevel() const { return m_headerLevel; }
    double scalableOffset() const { return m_scalableOffset; }

    // The symbol cache may be filled on any style, immutable ones included.
    const SymbolCache& cachedSymbol() const { return m_symbolCache; }
    void setCachedSymbol(const SymbolCache& cache) const { m_symbolCache = cache; }

    // headerLevel != 0 (the automatic level counts).
    bool isHeader() const { return m_headerLevel != 0; }
    bool isListItem() const { return m_listStyle != QMTextLineListStyleNone; }
    bool hasBlockStyle() const { return m_isQuoted || isHeader() || m_isCodeBlock || isListItem(); }
    bool requiresSurroundingBlankLines() const { return m_isCodeBlock; }
    // 1 for the automatic level, else headerLevel.
    qint64 visibleHeaderLevel() const { return m_headerLevel == QMTextHeaderStyleAutomatic ? 1 : m_headerLevel; }

    // The style for typing attributes: the receiver when its line height is
    // normal and it has no button, else an immutable copy without them.
    virtual std::shared_ptr<const QMTextLineStyle> validStyleForTypingAttributes() const;
    // False for equal identifiers; else true when either is a header or
    // exactly one is a code block.
    bool needBlankLineBetweenMeAndLineStyle(const QMTextLineStyle& other) const;

    // Raw field copies into `target` (no setter rules): identifier, header
    // level, quoted, code block, line height and button, then the list info.
    void copyIntoStyle(QMMutableTextLineStyle& target) const;
    // List style, checked, list number, indent level, scalable offset and
    // the symbol cache.
    void copyOnlyListInfoIntoStyle(QMMutableTextLineStyle& target) const;

    // An immutable style with the same fields: the receiver itself when it
    // is immutable and owned by a shared pointer.
    virtual std::shared_ptr<const QMTextLineStyle> copy() const;
    std::shared_ptr<QMMutableTextLineStyle> mutableCopy() const;

    // Equal for any line style (either class) with the same identifier
    // (both null or equal strings), header level, list style, line height,
    // button (both absent or equal), list number, indent level, scalable
    // offset, checked, quoted and code block.
    bool isEqual(const platform::TextAttributeObject& other) const override;
    size_t hash() const override;
    QString description() const;

    QString className() const override { return QStringLiteral("QMTextLineStyle"); }
    void encode(platform::KeyedArchiver& archiver) const override;

protected:
    // The archive factory of T (either class): a fresh style (generated
    // identifier) filled from the archive.
    template <typename T> static std::shared_ptr<platform::Codable> decodeAs(platform::KeyedUnarchiver& unarchiver);
    // Raw copy of every field into `target`.
    void assignFieldsTo(QMTextLineStyle& target) const;

    QMTextLineListStyle m_listStyle = QMTextLineListStyleNone;
    std::shared_ptr<const QMTextButtonStyle> m_buttonStyle;
    QMTextLineHeightStyle m_lineHeightStyle = QMTextLineHeightStyleNormal;
    bool m_isChecked = false;
    bool m_isQuoted = false;
    bool m_isCodeBlock = false;
    qint64 m_listNumber = 0;
    QString m_identifier;
    qint64 m_indentLevel = 0;
    qint64 m_headerLevel = 0;
    double m_scalableOffset = 0;
    mutable SymbolCache m_symbolCache;

    friend class QMMutableTextLineStyle;
};

class QMCOREENTITIES_EXPORT QMMutableTextLineStyle : public QMTextLineStyle {
public:
    using QMTextLineStyle::QMTextLineStyle;

    static std::shared_ptr<QMMutableTextLineStyle> create() { return std::make_shared<QMMutableTextLineStyle>(); }

    // The setters keep a style at most one of header (positive level), list
    // item, quote and code block; the automatic level -1 is exempt.
    void setHeaderLevel(qint64 headerLevel);
    void setListStyle(QMTextLineListStyle listStyle);
    void setIsQuoted(bool isQuoted);
    void setIsCodeBlock(bool isCodeBlock);
    // Only while automatic identifiers are enabled.
    void setButtonStyle(std::shared_ptr<const QMTextButtonStyle> buttonStyle);
    void setLineHeightStyle(QMTextLineHeightStyle lineHeightStyle);
    // Only a checked-list style can be checked.
    void setIsChecked(bool isChecked);
    // Only a numbered style keeps a number; others get 0.
    void setListNumber(qint64 listNumber);
    // n <= 0 removes a block style; quotes, headers and code blocks that are
    // not list items stay at 1; a numbered item whose level changes
    // restarts at 1.
    void setIndentLevel(qint64 indentLevel);
    void setScalableOffset(double scalableOffset);
    void setIdentifier(const QString& identifier);
    // The identifier, made now for a style that was created without one.
    const QString& ensuredIdentifier();

    // Quoted, code block, list style, header level and indent level off, in
    // that order, through the setters.
    void removeBlockStyle();
    // For a list item only: no list, indent 0, offset 0, number 1, unchecked.
    void resetListInfo();
    // A new identifier, while automatic identifiers are enabled.
    void uniquifyIdentifier();
    // List style, checked, list number, indent level and scalable offset of
    // `other`, through the setters.
    void copyOnlyListInfoFromStyle(const QMTextLineStyle& other);

    std::shared_ptr<const QMTextLineStyle> validStyleForTypingAttributes() const override;
    // A new immutable style with the same fields.
    std::shared_ptr<const QMTextLineStyle> copy() const override;

    QString className() const override { return QStringLiteral("QMMutableTextLineStyle"); }

private:
    void clearCachedSymbol() { m_symbolCache = SymbolCache {}; }
};

// The line style an attribute value holds, or null.
inline std::shared_ptr<const QMTextLineStyle> lineStyleIn(const QVariant& value)
{
    return platform::attributeObject<QMTextLineStyle>(value);
}
