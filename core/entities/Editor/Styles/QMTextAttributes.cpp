// The editor's attribute keys and own set: names, membership, removal, the horizontal rule text and
// typing-attribute clean-up.
#include "core/entities/Editor/Styles/QMTextAttributes.h"

#include "core/entities/Editor/Embedded/QMEmbeddedURL.h"
#include "core/entities/Editor/Embedded/QMTextEmbeddedContent.h"

#include <vector>

// Defines the attribute keys and the filters built on them. Each key is a static string made on
// the first call of its accessor, so other static initialisers can use it in any order.
// ownAttributes() gathers part of the keys into one set, and isAttribute() tests against it. Two
// filters use that test in opposite ways: removeAllQMTextAttributesFromString() drops the set's
// keys in place, while textWithOnlyQuillmarkAttributes() keeps nothing else in a copy. Both gather
// their changes first and apply them in one editing pass.
#define QM_TEXT_ATTRIBUTE_KEY(name, text)                                                                              \
    const QString& QMTextAttributes::name()                                                                            \
    {                                                                                                                  \
        static const QString key = QStringLiteral(text);                                                               \
        return key;                                                                                                    \
    }

QM_TEXT_ATTRIBUTE_KEY(bold, "QMTextAttributeBold")
QM_TEXT_ATTRIBUTE_KEY(italic, "QMTextAttributeItalic")
QM_TEXT_ATTRIBUTE_KEY(inlineCode, "QMTextAttributeInlineCode")
QM_TEXT_ATTRIBUTE_KEY(listItem, "QMTextAttributeListItem")
QM_TEXT_ATTRIBUTE_KEY(tableHeader, "QMTextAttributeTableHeader")
QM_TEXT_ATTRIBUTE_KEY(linkURL, "QMTextAttributeLinkURL")
QM_TEXT_ATTRIBUTE_KEY(embeddedContent, "QMTextAttributeEmbeddedContent")
QM_TEXT_ATTRIBUTE_KEY(protectedContent, "QMTextAttributeProtectedContent")
QM_TEXT_ATTRIBUTE_KEY(atomicUnit, "QMTextAttributeAtomicUnit")
QM_TEXT_ATTRIBUTE_KEY(strikethrough, "QMTextAttributeStrikethrough")
QM_TEXT_ATTRIBUTE_KEY(autoLinkURL, "QMTextAttributeAutoLinkURL")
QM_TEXT_ATTRIBUTE_KEY(horizontalRuleLine, "QMTextAttributeHorizontalRuleLine")
QM_TEXT_ATTRIBUTE_KEY(taskListItem, "QMTextAttributeTaskListItem")
QM_TEXT_ATTRIBUTE_KEY(lineStyle, "QMTextAttributeLineStyle")
QM_TEXT_ATTRIBUTE_KEY(expansion, "QMTextAttributeExpansion")
QM_TEXT_ATTRIBUTE_KEY(cursorPlacement, "QMTextAttributeCursorPlacement")
QM_TEXT_ATTRIBUTE_KEY(highlighted, "QMTextAttributeHighlighted")
QM_TEXT_ATTRIBUTE_KEY(hashtag, "QMTextAttributeHashtag")
QM_TEXT_ATTRIBUTE_KEY(linkedReference, "QMTextAttributeLinkedReference")
QM_TEXT_ATTRIBUTE_KEY(provisional, "QMTextAttributeProvisional")

#undef QM_TEXT_ATTRIBUTE_KEY

const QSet<QString>& QMTextAttributes::ownAttributes()
{
    static const QSet<QString> keys = [] {
        QSet<QString> set;
        set.reserve(20);
        // Membership here steers both filters: a key added to this list is stripped by one and
        // kept by the other. listItem, tableHeader, taskListItem and hashtag are left out, so the
        // first filter leaves them in place and the second drops them.
        set << bold() << italic() << inlineCode() << linkURL() << embeddedContent() << protectedContent()
            << atomicUnit() << expansion() << autoLinkURL() << horizontalRuleLine() << lineStyle() << strikethrough()
            << cursorPlacement() << highlighted() << linkedReference() << provisional();
        return set;
    }();
    return keys;
}

bool QMTextAttributes::isAttribute(const QString& key)
{
    return ownAttributes().contains(key);
}

bool QMTextAttributes::removeAllQMTextAttributesFromString(
    platform::MutableAttributedString& string, platform::TextRange range, bool perserveProtected)
{
    // With 10 characters, a range of {8, 5} becomes {8, 2}.
    const platform::TextRange clipped = range.intersection(fullRange(string));
    if (clipped.isEmpty())
        return false;
    // Collect first: the string must not change while its runs are walked.
    struct Removal {
        QString key;
        platform::TextRange range;
    };
    std::vector<Removal> removals;
    string.enumerateAttributes(clipped, platform::EnumerationOptions::Forward,
        [&](const platform::TextAttributes& attributes, platform::TextRange runRange, bool&) {
            // Protection works per run: a protected run is skipped whole, its bold or link
            // included, while unprotected neighbours in the same range are still stripped.
            if (perserveProtected && attributes.contains(protectedContent()))
                return;
            for (auto it = attributes.cbegin(); it != attributes.cend(); ++it) {
                // One entry per key and run: a run with bold, italic and a foreign key yields two
                // removals, and the foreign key stays.
                if (isAttribute(it.key()))
                    removals.push_back({ it.key(), runRange });
            }
        });
    // Without matches no editing pass is opened, and the caller learns that nothing changed.
    if (removals.empty())
        return false;
    string.beginEditing();
    // Removing attributes leaves the characters alone, so the ranges collected earlier still fit
    // after each removal.
    for (const Removal& removal : removals)
        string.removeAttribute(removal.key, removal.range);
    string.endEditing();
    return true;
}

platform::AttributedString QMTextAttributes::attrStringForHorizontalRule()
{
    // The rule's characters and attributes both come from the embedded content object; nothing is
    // added to them here.
    return QMTextEmbeddedContent::create({ QMEmbeddedURL::embeddedURLForHorizonalRuleLine() })
        ->embeddableAttributedText();
}

platform::TextAttributes QMTextAttributes::removeProtectedContentFromTypingAttributes(
    const platform::TextAttributes& attributes)
{
    // Works on a copy, so the caller's attributes stay as they were. The three keys tie text to
    // one particular object, and newly typed characters would otherwise carry them too; keys such
    // as bold or lineStyle stay.
    platform::TextAttributes result = attributes;
    result.remove(protectedContent());
    result.remove(embeddedContent());
    result.remove(atomicUnit());
    return result;
}

platform::TextRange fullRange(const platform::AttributedString& text)
{
    return platform::TextRange(0, text.length());
}

platform::MutableAttributedString textWithOnlyQuillmarkAttributes(const platform::AttributedString& text)
{
    platform::MutableAttributedString copy(text);
    struct Filtered {
        platform::TextAttributes attributes;
        platform::TextRange range;
    };
    std::vector<Filtered> filtered;
    // Walks the runs of the source, not of the copy, which is edited only after the loop.
    for (const platform::AttributedString::Run& run : text.runs()) {
        platform::TextAttributes kept;
        for (auto it = run.attributes.cbegin(); it != run.attributes.cend(); ++it) {
            if (QMTextAttributes::isAttribute(it.key()))
                kept.insert(it.key(), it.value());
        }
        // The kept keys are a subset of the run's keys, so equal sizes mean nothing was dropped. A
        // run with three keys, two of them own, is listed; a run with own keys only, or with none,
        // is not.
        if (kept.size() != run.attributes.size())
            filtered.push_back({ kept, run.range });
    }
    if (filtered.empty())
        return copy;
    copy.beginEditing();
    // Replaces the run's whole attribute set, which is how foreign keys disappear; a run with no
    // own key ends up with no attributes.
    for (const Filtered& run : filtered)
        copy.setAttributes(run.attributes, run.range);
    copy.endEditing();
    return copy;
}

void qm_appendString(
    platform::MutableAttributedString& text, const QString& string, const platform::TextAttributes& attributes)
{
    // The new piece brings its own attributes, so it takes none from the text before it.
    text.append(platform::AttributedString(string, attributes));
}
