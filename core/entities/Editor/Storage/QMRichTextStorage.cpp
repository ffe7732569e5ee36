// The rich text storage: styling every edit, typing attributes at a position, default attributes
// and adjusting inserted text.
#include "core/entities/Editor/Storage/QMRichTextStorage.h"

#include "core/entities/Editor/Content/QMEditorContentSupport.h"
#include "core/entities/Editor/Storage/QMTextStorageMutatorCalls.h"
#include "core/entities/Editor/Styles/QMTextAttributes.h"
#include "core/entities/Editor/Styles/QMTextLineStyle.h"

using platform::AttributedString;
using platform::MutableAttributedString;
using platform::TextAttributes;
using platform::TextRange;

namespace {

// The attributes typed text carries over from a selection it replaces.
const QStringList& inlineStyleKeys()
{
    static const QStringList keys { QMTextAttributes::bold(), QMTextAttributes::italic(),
        QMTextAttributes::strikethrough(), QMTextAttributes::highlighted(), QMTextAttributes::inlineCode() };
    return keys;
}

const QString& dictationMetadataAttribute()
{
    static const QString name = QStringLiteral("_UITextInputDictationResultMetadata");
    return name;
}

bool isSeparatorAt(const QString& string, qsizetype index)
{
    return QMEditorContentSupport::isSeparatorCharacterAtLocation(string, index);
}

} // namespace

QMRichTextStorage::QMRichTextStorage()
    : m_stylist(std::make_unique<QMTextStylist>())
{
    m_stylist->setRichTextMode(true);
}

// Delegating first means a null `stylist` still leaves the storage with a working one.
QMRichTextStorage::QMRichTextStorage(std::unique_ptr<QMTextStylist> stylist)
    : QMRichTextStorage()
{
    if (stylist) {
        stylist->setRichTextMode(true);
        m_stylist = std::move(stylist);
    }
}

QMRichTextStorage::QMRichTextStorage(const QString& string)
    : QMTextStorage(string)
    , m_stylist(std::make_unique<QMTextStylist>())
{
    // Rich-text mode must be on before the edit below is reported, since that edit leads to
    // styling.
    m_stylist->setRichTextMode(true);
    // The text's attributes are fixed (styled) before it is used.
    if (length() > 0)
        edited(platform::EditedAttributes, TextRange(0, length()), 0);
}

QMRichTextStorage::QMRichTextStorage(const AttributedString& attrString)
    : QMTextStorage(attrString)
    , m_stylist(std::make_unique<QMTextStylist>())
{
    // No edit is reported here, so the given attributes stand until a later edit or restyle.
    m_stylist->setRichTextMode(true);
}

// The owned mutator is destroyed before the base class part, which would be left with a dangling
// pointer if it stayed attached. A mutator attached by someone else is not touched.
QMRichTextStorage::~QMRichTextStorage()
{
    if (m_ownedMutator && QMTextStorage::mutator() == m_ownedMutator.get())
        setMutator(nullptr);
}

void QMRichTextStorage::setMakeLinksNonClickable(bool value)
{
    executeNowOrAddProcessingDoneBlock([value](QMTextStorage& storage) {
        auto& rich = static_cast<QMRichTextStorage&>(storage);
        rich.m_stylist->setMakeLinksNonClickable(value);
        // An attribute edit over the whole length with no change in length makes the fixing step
        // restyle all text under the new setting.
        if (rich.length() > 0)
            rich.edited(platform::EditedAttributes, TextRange(0, rich.length()), 0);
    });
}

// Although const, the first call may attach a mutator, and fixAttributesInRange treats a storage
// with an attached mutator differently. Code that only wants to look should use the base class
// version, as replaceCharacters does.
QMEditorRichContentMutator* QMRichTextStorage::mutator() const
{
    if (QMEditorContentMutator* attached = QMTextStorage::mutator())
        return dynamic_cast<QMEditorRichContentMutator*>(attached);
    auto* self = const_cast<QMRichTextStorage*>(this);
    m_ownedMutator = qm_text_storage_mutator::makeMutator(*self);
    self->setMutator(m_ownedMutator.get());
    return m_ownedMutator.get();
}

void QMRichTextStorage::resetEnforcedTypingAttributes()
{
    m_explicitlyRemovedTypingAttributes.clear();
    m_additionalTypingAttributes.clear();
    m_usePlainTextForTypingAttributes = false;
}

// A font or paragraph style that is not set is left out of the result instead of being added as an
// empty value.
TextAttributes QMRichTextStorage::defaultAttributes() const
{
    TextAttributes attributes;
    if (defaultFont())
        attributes.insert(platform::AttributeName::font, QVariant::fromValue(*defaultFont()));
    if (m_stylist->adjustedBaseParagraphStyle())
        attributes.insert(
            platform::AttributeName::paragraphStyle, QVariant::fromValue(*m_stylist->adjustedBaseParagraphStyle()));
    return attributes;
}

MutableAttributedString QMRichTextStorage::defaultAttrStringWithString(const QString& string) const
{
    return MutableAttributedString(string, defaultAttributes());
}

// Builds the result in layers: defaults, the user's switched-on and switched-off attributes, then
// what a neighbouring character carries, and last a filter for attributes that typed text must not
// inherit.
TextAttributes QMRichTextStorage::suggestedTypingAttributesForInsertionLocation(qsizetype location) const
{
    TextAttributes attributes = defaultAttributes();
    const qsizetype n = length();
    if (n == 0 && autoBoldFirstLine() && m_autoheader)
        attributes.insert(
            QMTextAttributes::lineStyle(), platform::attributeValue(QMTextLineStyle::automaticHeaderLineStyle()));
    // Plain mode leaves before the user's choices and the surrounding text can add anything.
    if (m_usePlainTextForTypingAttributes)
        return attributes;
    for (auto it = m_additionalTypingAttributes.cbegin(); it != m_additionalTypingAttributes.cend(); ++it)
        attributes.insert(it.key(), it.value());
    // Removal comes after the additions, so a key present in both lists ends up off.
    for (const QString& key : m_explicitlyRemovedTypingAttributes)
        attributes.remove(key);
    if (n == 0)
        return attributes;

    const qsizetype p = std::clamp<qsizetype>(location, 0, n);
    // The character before the caret is the source, except at the start, where the first one is.
    // In "abc", location 2 gives index 1 and location 0 gives index 0.
    qsizetype i = p == 0 ? 0 : (p >= n ? n - 1 : p - 1);
    bool copyFromText = true;
    // After a line separator the caret belongs to the next line, so that line's first character is
    // used: in "ab\ncd", location 3 moves from index 2 to 3. At the end of "ab\n" there is no next
    // character and nothing is copied.
    if (isSeparatorAt(string(), i)) {
        if (i + 1 < n && p > 0)
            i = i + 1;
        else if (i == 0 && p != 1)
            i = 0;
        else
            copyFromText = false;
    }
    // Between a space and the start of inline code the source becomes the code character, so typed
    // text joins the code. After any other character it keeps following the text before the caret.
    if (copyFromText && p > 0 && p < n) {
        const bool codeHere = attribute(QMTextAttributes::inlineCode(), p).toBool();
        const bool codeBefore = attribute(QMTextAttributes::inlineCode(), p - 1).toBool();
        if (codeHere && !codeBefore && string().at(p - 1) == QLatin1Char(' '))
            i = p;
    }
    bool copiedFromCharacter = false;
    if (copyFromText) {
        const TextAttributes& source = attributesAt(i);
        // A separator passes on its line style alone, so an empty line keeps its kind without
        // handing over inline styles.
        if (isSeparatorAt(string(), i)) {
            const QVariant lineStyle = source.value(QMTextAttributes::lineStyle());
            if (lineStyle.isValid())
                attributes.insert(QMTextAttributes::lineStyle(), lineStyle);
        } else {
            for (auto it = source.cbegin(); it != source.cend(); ++it) {
                // Other keys of the source are skipped, which leaves the default values for them
                // in place.
                if (QMTextAttributes::isAttribute(it.key()))
                    attributes.insert(it.key(), it.value());
            }
            copiedFromCharacter = true;
        }
    }

    // Text typed beside such content would otherwise become part of it.
    for (const QString& key : { QMTextAttributes::protectedContent(), QMTextAttributes::atomicUnit(),
             QMTextAttributes::embeddedContent(), QMTextAttributes::expansion() })
        attributes.remove(key);
    // The line style is converted to the form meant for typing. The automatic header style set
    // above never gets here, because an empty storage has already returned.
    if (const auto lineStyle
        = platform::attributeObject<QMTextLineStyle>(attributes.value(QMTextAttributes::lineStyle())))
        attributes.insert(
            QMTextAttributes::lineStyle(), platform::attributeValue(lineStyle->validStyleForTypingAttributes()));
    // Copying may have brought back a key the user switched off, such as bold when the caret
    // follows a bold letter, so the removal is repeated.
    if (copiedFromCharacter) {
        for (const QString& key : m_explicitlyRemovedTypingAttributes)
            attributes.remove(key);
    }
    return attributes;
}

void QMRichTextStorage::setDefaultParagraphStyle(const platform::ParagraphStyle& style)
{
    QMTextStorage::setDefaultParagraphStyle(style);
    m_stylist->setBaseParagraphStyle(style);
    // The text already present is restyled at once from the new base style.
    m_stylist->style(*this);
}

void QMRichTextStorage::setDefaultFont(const QFont& font)
{
    // The stylist gets the font first, so that whatever the base class call sets off already finds
    // it there.
    m_stylist->setBaseFont(font);
    QMTextStorage::setDefaultFont(font);
}

void QMRichTextStorage::replaceCharactersWithMarkdownString(Range range, const QString& markdown)
{
    qm_text_storage_mutator::replaceContentInWithMarkdownString(mutator(), range, markdown);
}

void QMRichTextStorage::replaceCharacters(Range range, const AttributedString& text)
{
    // The base class version is called on purpose: the override would create and attach a mutator
    // when there is none.
    QMEditorContentMutator* contentMutator = QMTextStorage::mutator();
    // A deletion has no text to adjust, so it goes straight through as well.
    if (!qm_text_storage_mutator::hookedUpToAppleTextView(contentMutator) || text.length() == 0) {
        QMTextStorage::replaceCharacters(range, text);
        return;
    }
    if (length() == 0 && range.location == 0) {
        const bool hasLineFeed = text.string().contains(QLatin1Char('\n'));
        // A single line, or dictated text even with line feeds, loses its own attributes here.
        // Other text of several lines goes on to the line style handling below.
        if (!hasLineFeed || text.containsAttribute(dictationMetadataAttribute())) {
            QMTextStorage::replaceCharacters(
                range, AttributedString(text.string(), suggestedTypingAttributesForInsertionLocation(0)));
            return;
        }
    }
    const AttributedString lined
        = qm_text_storage_mutator::attributedStringFixingLineStyleIn(contentMutator, text, range);
    // The inline styles are worked out before the replacement happens, because they are read from
    // the last character that is about to be replaced.
    QMTextStorage::replaceCharacters(range, replacementAttributedStringHandlingInlineStylesForRange(range, lined));
}

AttributedString QMRichTextStorage::replacementAttributedStringHandlingInlineStylesForRange(
    Range range, const AttributedString& text) const
{
    // A plain insertion replaces nothing, so there is no selection to take styles from.
    if (range.length == 0 || range.end() > length())
        return text;
    const TextAttributes& last = attributesAt(range.end() - 1);
    TextAttributes marked;
    for (const QString& key : inlineStyleKeys()) {
        // The last character alone decides: replacing "ab" where only "a" is bold does not give
        // bold text. A style the user has just switched off is not carried over.
        if (last.contains(key) && !m_explicitlyRemovedTypingAttributes.contains(key))
            marked.insert(key, true);
    }
    if (marked.isEmpty())
        return text;
    MutableAttributedString copy(text);
    copy.addAttributes(marked, TextRange(0, copy.length()));
    return copy;
}

QMRichTextStorage& QMRichTextStorage::appendText(const QString& string)
{
    beginEditing();
    // Calling the base class directly skips the adjustments this class makes to text from a text
    // view.
    QMTextStorage::replaceCharacters(TextRange(length(), 0), AttributedString(string));
    endEditing();
    return *this;
}

QString QMRichTextStorage::debugDescription() const
{
    const MutableAttributedString own = textWithOnlyQuillmarkAttributes(*this);
    QString out;
    for (const auto& run : own.runs()) {
        out += own.string().mid(run.range.location, run.range.length);
        QStringList keys = run.attributes.keys();
        // Sorted so that the output does not depend on the order of the attribute container. A run
        // "Hi" with keys b and a prints as "Hi{a, b}".
        keys.sort();
        out += QStringLiteral("{") + keys.join(QStringLiteral(", ")) + QStringLiteral("}");
    }
    return out;
}

// Widens the range to neighbouring lines, lets the content fixer repair it, styles the result and
// hands the final range to the base class. Each step can enlarge m_currentModifiedRange, so the
// next one covers what the last one touched.
void QMRichTextStorage::fixAttributesInRange(Range range)
{
    if (!shouldFixAttributes())
        return;
    m_currentModifiedRange = range;
    // The content fixer repairs the text of an editor, whose owner attached
    // a mutator (or asked for one); a storage that only converts or renders
    // text keeps its shape, so stored bodies come back as they were saved.
    auto* contentMutator = dynamic_cast<QMEditorRichContentMutator*>(attachedMutator());
    if (!attachedMutator()) {
        // Made once and kept, but not attached, so later passes still take this branch.
        if (!m_conversionMutator)
            m_conversionMutator = qm_text_storage_mutator::makeConversionMutator(*this);
        contentMutator = m_conversionMutator.get();
    }
    const bool sendsContentDidChange = qm_text_storage_mutator::sendsContentDidChange(contentMutator);
    // Notifications are held back while the fixer works, and the earlier setting is put back at
    // the end. An early return added between the two would leave them off.
    qm_text_storage_mutator::setSendsContentDidChange(contentMutator, false);
    beginEditing();

    const qsizetype n = length();
    const Range edited = editedRange();
    // Neighbouring lines are looked at only when the edit touches neither end of the text.
    if (!edited.isNotFound() && n > 0 && edited.location != 0 && edited.end() != n) {
        m_currentModifiedRange = m_currentModifiedRange.united(edited);
        const Range before = analyzer().rangeOfLineSeparatorAtLocation(edited.location);
        // A separator at (5, 1) adds (4, 1), which pulls in the last character of the line before
        // it.
        if (!before.isNotFound() && before.location > 0)
            m_currentModifiedRange = m_currentModifiedRange.united(Range(before.location - 1, before.length));
        const Range after = analyzer().rangeOfLineSeparatorAtLocation(edited.end());
        // Likewise a separator at (9, 1) adds (10, 1), the first character of the next line; the
        // check above keeps that inside the text.
        if (!after.isNotFound() && after.end() < n - 1)
            m_currentModifiedRange = m_currentModifiedRange.united(Range(after.location + 1, after.length));
    }
    if (length() > 0) {
        const Range fixed = qm_text_storage_mutator::fixAttributesWithRange(contentMutator, m_currentModifiedRange);
        if (!fixed.isNotFound())
            m_currentModifiedRange = m_currentModifiedRange.united(fixed);
        // The length is read again because the fixer may have changed the text. The stylist
        // returns the range it styled, which can be larger than the one it was given.
        m_currentModifiedRange = m_currentModifiedRange.united(
            m_stylist->style(*this, m_currentModifiedRange.intersection(Range(0, length()))));
        // A union can still reach past the end of the text, so the range is cut before the base
        // class gets it.
        m_currentModifiedRange = m_currentModifiedRange.intersection(Range(0, length()));
    } else {
        m_currentModifiedRange = Range(0, 0);
    }
    QMTextStorage::fixAttributesInRange(m_currentModifiedRange);
    endEditing();
    qm_text_storage_mutator::setSendsContentDidChange(contentMutator, sendsContentDidChange);
}

// Gives every line a single paragraph style, that of its first character.
void QMRichTextStorage::fixParagraphStyleAttributeInRange(Range range)
{
    if (length() == 0)
        return;
    // The lines are collected before any attribute changes, so the enumeration does not run over
    // text that is being modified.
    std::vector<Range> lines;
    analyzer().enumerateFullLineTextInRange(range, [&](Range line, const std::shared_ptr<const QMTextLineStyle>&) {
        if (line.length > 0)
            lines.push_back(line);
        return true;
    });
    for (const Range& line : lines) {
        Range effective;
        const QVariant style = attribute(platform::AttributeName::paragraphStyle, line.location, &effective, line);
        // With one style on the first 2 of 5 characters, the run (0, 2) does not contain the line
        // (0, 5), so the first style is spread over all 5. A line that starts without a style is
        // left alone.
        if (style.isValid() && !effective.contains(line))
            MutableAttributedString::addAttribute(platform::AttributeName::paragraphStyle, style, line);
    }
}
