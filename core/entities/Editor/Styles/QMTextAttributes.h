#pragma once
// The editor's own attribute vocabulary: the keys under which entry text
// stores its meaning (emphasis, links, embedded content, line styles...),
// and the product's own attribute set that filtered text keeps.
//
// Values: flags are bool (absent means false); linkURL is a QUrl;
// highlighted is a QColor whose presence means "highlighted"; expansion is a
// double; embeddedContent, protectedContent, atomicUnit and lineStyle hold
// objects (platform::attributeValue of a QMTextEmbeddedContent,
// QMTextProtectedContent, QMTextAtomicUnit, QMTextLineStyle).

#include "qmcoreentities_export.h"
#include "platform/text/AttributedString.h"

#include <QSet>
#include <QString>

class QMCOREENTITIES_EXPORT QMTextAttributes {
public:
    static const QString& bold();
    static const QString& italic();
    static const QString& inlineCode();
    // Declared keys without writer or reader; outside the own set.
    static const QString& listItem();
    static const QString& tableHeader();
    static const QString& linkURL();
    static const QString& embeddedContent();
    static const QString& protectedContent();
    static const QString& atomicUnit();
    static const QString& strikethrough();
    static const QString& autoLinkURL();
    static const QString& horizontalRuleLine();
    static const QString& taskListItem();
    static const QString& lineStyle();
    static const QString& expansion();
    static const QString& cursorPlacement();
    static const QString& highlighted();
    // Outside the own set: filtered text loses its hashtag marks.
    static const QString& hashtag();
    static const QString& linkedReference();
    static const QString& provisional();

    // A flag's value in `attributes` (absent means false).
    static bool flag(const platform::TextAttributes& attributes, const QString& key)
    {
        return attributes.value(key).toBool();
    }

    // The sixteen keys of the product's own attribute set.
    static const QSet<QString>& ownAttributes();
    static bool isAttribute(const QString& key);

    // Removes every own-set key from each run of `range` (clipped to the
    // text). With `perserveProtected` a run carrying protectedContent keeps
    // all its attributes. True when anything was removed.
    static bool removeAllQMTextAttributesFromString(
        platform::MutableAttributedString& string, platform::TextRange range, bool perserveProtected);

    // The placeholder text of a horizontal rule: an embedded content holding
    // the horizontal-rule embedded URL.
    static platform::AttributedString attrStringForHorizontalRule();

    // A copy without the protectedContent, embeddedContent and atomicUnit keys.
    static platform::TextAttributes removeProtectedContentFromTypingAttributes(
        const platform::TextAttributes& attributes);
};

// ---- QMAdditions: attributed-text helpers of the core ----

// {0, length}.
QMCOREENTITIES_EXPORT platform::TextRange fullRange(const platform::AttributedString& text);
// A copy whose runs keep only the keys of the own attribute set; the
// characters are unchanged.
QMCOREENTITIES_EXPORT platform::MutableAttributedString textWithOnlyQuillmarkAttributes(
    const platform::AttributedString& text);
// Styles `range` of `text` with a fresh default stylist (platform fonts,
// colours and paragraph styles from the own attributes) and answers the
// range the stylist touched.
QMCOREENTITIES_EXPORT platform::TextRange applyStylingForQMTextAttributesInRange(
    platform::MutableAttributedString& text, platform::TextRange range);
// Appends `string` carrying exactly `attributes`.
QMCOREENTITIES_EXPORT void qm_appendString(
    platform::MutableAttributedString& text, const QString& string, const platform::TextAttributes& attributes);
