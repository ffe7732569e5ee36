// Interim fixing of the rich content mutator until the content fixer is
// merged: protected content on the embedded-content runs of the range.

#include "QMCore/Editor/QMEditorRichContentMutator.h"

#include "QMCore/Editor/QMTextAttributes.h"
#include "QMCore/Model/QMUniversallyUniqueAttribute.h"
#include "QMCore/RichText/QMTextEmbeddedContent.h"

#include <vector>

using platform::TextRange;

// Runs the pass over the whole text; an empty text gives the not-found range.
TextRange QMEditorRichContentMutator::fixAttributes()
{
    return fixAttributesWithRange(Range(0, textStorage().length()));
}

// Decides first and writes afterwards, so the storage keeps its runs while they are being
// enumerated. The answer is the clamped range, whether or not anything changed.
TextRange QMEditorRichContentMutator::fixAttributesWithRange(Range range)
{
    QMTextStorage& storage = textStorage();
    if (storage.length() == 0 || range.isNotFound())
        return Range::notFound();
    const Range walk = clampedRange(range);
    const QString& contentKey = QMTextAttributes::embeddedContent();
    const QString& protectedKey = QMTextAttributes::protectedContent();
    struct Fix {
        Range range;
        bool protect;
    };
    std::vector<Fix> fixes;
    storage.enumerateAttribute(contentKey, walk, platform::EnumerationOptions::Forward,
                               [&](const QVariant& value, Range run, bool&) {
        // Runs whose value does not yield an embedded content object are left as they are.
        const auto content = platform::attributeObject<QMTextEmbeddedContent>(value);
        if (!content)
            return;
        Range whole;
        // Fetches the full extent of the run, since the enumeration may deliver only the part
        // inside `walk`.
        storage.attribute(contentKey, run.location, &whole);
        Range protectedRun;
        const bool isProtected = storage.attribute(protectedKey, whole.location, &protectedRun).isValid();
        if (content->needProtection()) {
            // A protected run that starts with the content but ends early does not count: content
            // (2, 4) with protection (2, 1) is queued in full.
            if (!isProtected || !protectedRun.contains(whole))
                fixes.push_back({whole, true});
        } else if (storage.containsAttribute(protectedKey, whole)) {
            fixes.push_back({whole, false});
        }
    });
    for (const Fix& fix : fixes) {
        // Each run to protect gets a newly created protection object, not one shared by all fixes.
        if (fix.protect)
            storage.addAttribute(protectedKey, platform::attributeValue(QMTextProtectedContent::create()), fix.range);
        else
            storage.removeAttribute(protectedKey, fix.range);
    }
    return walk;
}
