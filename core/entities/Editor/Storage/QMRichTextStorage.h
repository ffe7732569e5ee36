#pragma once
// The text storage of the rich-text entry editor: a QMTextStorage that owns
// a stylist in rich-text mode and styles every edit as part of attribute
// fixing, decides the attributes typed text takes at a position (typing
// attributes), and adjusts text inserted through the platform text view so
// that line styles and inline styles carry over.
//
// The editor view attaches a rich content mutator; when none is attached,
// mutator() creates one owned by the storage. Attribute fixing runs the
// content fixer of the attached mutator; without one (a storage that only
// converts or renders text) a fixer limited to the repairs that keep the
// text's shape runs (QMEditorContentFixerConversionSteps).
//
// Thread: the editor's (main) thread.

#include "qmcoreentities_export.h"
#include "core/entities/Editor/Content/QMEditorRichContentMutator.h"
#include "core/entities/Editor/Storage/QMTextStorage.h"
#include "core/entities/Editor/Styles/QMTextStylist.h"

#include <QStringList>

#include <memory>

class QMCOREENTITIES_EXPORT QMRichTextStorage : public QMTextStorage {
public:
    // An empty storage with its own stylist in rich-text mode.
    QMRichTextStorage();
    // `stylist` (switched to rich-text mode) replaces the created one.
    explicit QMRichTextStorage(std::unique_ptr<QMTextStylist> stylist);
    // The string, whose attributes are fixed (styled) at once.
    explicit QMRichTextStorage(const QString& string);
    // A copy of the text, taken over without styling.
    explicit QMRichTextStorage(const platform::AttributedString& attrString);
    ~QMRichTextStorage() override;

    QMTextStylist* stylist() const override { return m_stylist.get(); }
    const QMEditorConfiguration& editorConfig() const { return m_stylist->editorConfig(); }
    void setEditorConfig(const QMEditorConfiguration& config) { m_stylist->setEditorConfig(config); }
    bool makeLinksNonClickable() const { return m_stylist->makeLinksNonClickable(); }
    // Deferred until the current edit ends; then the whole text is restyled.
    void setMakeLinksNonClickable(bool value);

    // The attached rich mutator, or, when none is attached, one created,
    // attached and owned here (null when a mutator that is not rich was
    // attached).
    QMEditorRichContentMutator* mutator() const override;
    QMEditorRichContentMutator* richMutator() const { return mutator(); }

    Range currentModifiedRange() const { return m_currentModifiedRange; }
    bool autoStyleMarkdownSyntax() const { return m_autoStyleMarkdownSyntax; }
    void setAutoStyleMarkdownSyntax(bool value) { m_autoStyleMarkdownSyntax = value; }
    bool autoheader() const { return m_autoheader; }
    void setAutoheader(bool value) { m_autoheader = value; }
    bool usePlainTextForTypingAttributes() const { return m_usePlainTextForTypingAttributes; }
    void setUsePlainTextForTypingAttributes(bool value) { m_usePlainTextForTypingAttributes = value; }
    // The attributes the user switched on / off with nothing selected.
    platform::TextAttributes& additionalTypingAttributes() { return m_additionalTypingAttributes; }
    const platform::TextAttributes& additionalTypingAttributes() const { return m_additionalTypingAttributes; }
    QStringList& explicitlyRemovedTypingAttributes() { return m_explicitlyRemovedTypingAttributes; }
    const QStringList& explicitlyRemovedTypingAttributes() const { return m_explicitlyRemovedTypingAttributes; }
    // Forgets the user's typing-attribute choices (the selection moved).
    void resetEnforcedTypingAttributes();
    void resetInternalState() { m_autoheader = true; }

    platform::TextAttributes suggestedTypingAttributesForInsertionLocation(qsizetype location) const override;
    // Font defaultFont() and the stylist's adjusted base paragraph style.
    platform::TextAttributes defaultAttributes() const;
    platform::MutableAttributedString defaultAttrStringWithString(const QString& string) const;

    void setDefaultParagraphStyle(const platform::ParagraphStyle& style) override;
    void setDefaultFont(const QFont& font) override;

    // Renders `markdown` into `range` through the mutator.
    void replaceCharactersWithMarkdownString(Range range, const QString& markdown) override;
    using QMTextStorage::replaceCharacters;
    // While the mutator is hooked up to a platform text view, text typed or
    // pasted there is adjusted first: a first line typed or dictated into an
    // empty editor becomes plain text in the typing attributes; otherwise
    // the insertion point's line style and the inline styles carry over.
    void replaceCharacters(Range range, const platform::AttributedString& text);
    // `text` with bold, italic, strikethrough, highlight and inline code
    // carried over from the last character of `range`.
    platform::AttributedString replacementAttributedStringHandlingInlineStylesForRange(
        Range range, const platform::AttributedString& text) const;

    // Appends plain text without attributes inside one edit.
    QMRichTextStorage& appendText(const QString& string);

    QString debugDescription() const;

protected:
    void fixAttributesInRange(Range range) override;
    void fixParagraphStyleAttributeInRange(Range range) override;

private:
    std::unique_ptr<QMTextStylist> m_stylist;
    Range m_currentModifiedRange { 0, 0 };
    bool m_autoStyleMarkdownSyntax = false;
    bool m_autoheader = true;
    bool m_usePlainTextForTypingAttributes = false;
    platform::TextAttributes m_additionalTypingAttributes;
    QStringList m_explicitlyRemovedTypingAttributes;
    mutable std::shared_ptr<QMEditorRichContentMutator> m_ownedMutator;
    // Fixes the text while no mutator is attached; never attached itself.
    std::shared_ptr<QMEditorRichContentMutator> m_conversionMutator;
};
