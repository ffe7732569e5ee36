// The base text storage: nested-edit counting, processing-done blocks, undo bracketing and
// attribute fixing.
#include "core/entities/Editor/Storage/QMTextStorage.h"

#include "core/entities/Editor/Content/QMEditorContentSupport.h"
#include "core/entities/Editor/Storage/QMTextStorageMutatorCalls.h"
#include "core/entities/Editor/Styles/QMTextAttributes.h"
#include "core/entities/Editor/Styles/QMTextLineStyle.h"
#include "core/foundation/Logging/QMLog.h"
#include "core/model/Model/QMUniversallyUniqueAttribute.h"
#include "core/model/ManagedObjects/QMUndoRegistration.h"
#include "core/entities/Editor/Embedded/QMTextEmbeddedContent.h"

#include "platform/foundation/Notifications/NotificationCenter.h"
#include "platform/text/AttributedStringArchiving.h"

#include <QtGlobal>

#include <algorithm>

using platform::AttributedString;
using platform::TextAttributes;
using platform::TextRange;
using platform::TextStorage;

namespace {

QString rangeString(TextRange range)
{
    return QStringLiteral("{%1, %2}").arg(range.location).arg(range.length);
}

// Lists the attribute names without their values, sorted so that equal sets read the same in the
// log whatever order keys() returns.
QString attributesString(const TextAttributes& attributes)
{
    QStringList keys = attributes.keys();
    keys.sort();
    return QStringLiteral("{") + keys.join(QStringLiteral(", ")) + QStringLiteral("}");
}

// Filters the text through textWithOnlyQuillmarkAttributes() first, then writes each run's
// characters directly followed by its attribute names. A run "ab" with keys y and x comes out as
// ab{x, y}.
QString textDescription(const AttributedString& text)
{
    const platform::MutableAttributedString own = textWithOnlyQuillmarkAttributes(text);
    QString out;
    for (const auto& run : own.runs()) {
        out += own.string().mid(run.range.location, run.range.length);
        out += attributesString(run.attributes);
    }
    return out;
}

} // namespace

// ---- QMTextStorageUndoOpenHelper ----

QMTextStorageUndoOpenHelper::QMTextStorageUndoOpenHelper(QMTextStorage& textStorage)
    : m_storage(textStorage.m_self)
{
}

// There are two ways to be gone: the token has expired, or it is still held somewhere but the
// storage's destructor has set the pointer inside it to null. Both give null here.
QMTextStorage* QMTextStorageUndoOpenHelper::ts() const
{
    const auto self = m_storage.lock();
    return self ? *self : nullptr;
}

QString QMTextStorageUndoOpenHelper::description() const
{
    return QStringLiteral("<QMTextStorageUndoOpenHelper: %1>").arg(quintptr(this), 0, 16);
}

QMUndoManager* QMTextStorageUndoOpenHelper::undoManager() const
{
    QMTextStorage* storage = ts();
    return storage ? storage->undoManager() : nullptr;
}

// Prefixes the helper's own address, so that lines from different helpers can be told apart in the
// level 4 log.
void QMTextStorageUndoOpenHelper::logAtLevel(qint64 level, const QString& message) const
{
    if (QMTextStorage* storage = ts())
        storage->logAtLevel(level, [&] { return QStringLiteral("%1: %2").arg(description(), message); });
}

// Registered when the group opens, before the undo actions of its edits. Undo runs actions in
// reverse order, so this one closes the edit after the others have been reverted.
void QMTextStorageUndoOpenHelper::registerEndEditUndo()
{
    if (alreadyRegisteredEnd)
        return;
    alreadyRegisteredEnd = true;
    logAtLevel(4, QStringLiteral("UNDO - adding end editing block"));
    QMUndoManager* manager = undoManager();
    if (!manager)
        return;
    // The action holds the helper strongly. It therefore outlives m_lastUndoOpenHelper, which is
    // reset long before the user may undo, and both actions of the pair keep sharing its flags.
    manager->registerUndo([helper = shared_from_this()] {
        // Set before the checks below: once the end action has run, the begin action must refuse,
        // or it would open an edit that no later action of this pair closes.
        helper->alreadyExecutedEndEditingBlock = true;
        QMTextStorage* storage = helper->ts();
        if (!storage)
            return;
        helper->logAtLevel(4, QStringLiteral("Looking to see if we need to do an endEditing..."));
        if (!helper->doUndoActions) {
            helper->logAtLevel(4, QStringLiteral("UNDO - prevented doing END EDITING due to doUndoActions == NO"));
        } else if (helper->didBeginEdit) {
            // Ends just what the begin action has opened. Without this test, an undo in which the
            // begin action held back would lower the count of somebody else's edit.
            helper->logAtLevel(4, QStringLiteral("Doing an endEditing....?"));
            storage->endEditing();
        } else {
            helper->logAtLevel(4, QStringLiteral("UNDO - prevented doing END EDITING due to didBeginEdit == NO"));
        }
    });
}

void QMTextStorageUndoOpenHelper::registerBeginEditUndo()
{
    if (alreadyRegisteredBegin)
        return;
    alreadyRegisteredBegin = true;
    // Arms both actions of the pair, because the end action tests the same flag.
    // removedAllUndoActions() clears it again to disarm them together.
    doUndoActions = true;
    logAtLevel(4, QStringLiteral("creating beginEditing processing done block."));
    QMUndoManager* manager = undoManager();
    if (!manager)
        return;
    manager->registerUndo([helper = shared_from_this()] {
        QMTextStorage* storage = helper->ts();
        if (!storage)
            return;
        helper->logAtLevel(4, QStringLiteral("Looking to see if we need to do a beginEditing..."));
        if (helper->alreadyExecutedEndEditingBlock) {
            helper->logAtLevel(
                4, QStringLiteral("prevented doing BEGIN EDITING due to alreadyExecutedEndEditingBlock == YES"));
        } else if (!helper->alreadyRegisteredEnd) {
            // Without a registered end action nothing would close the edit, so it isn't opened.
            helper->logAtLevel(4, QStringLiteral("prevented doing BEGIN EDITING due to alreadyRegisteredEnd == NO"));
        } else if (!helper->doUndoActions) {
            helper->logAtLevel(4, QStringLiteral("prevented doing BEGIN EDITING due to doUndoActions == NO"));
        } else {
            helper->logAtLevel(4, QStringLiteral("doing beginEditing"));
            // Tells the end action, which runs later in the same undo, that there is an edit to
            // close.
            helper->didBeginEdit = true;
            storage->beginEditing();
        }
    });
}

// ---- QMTextStorage: creation ----

QMTextStorage::QMTextStorage()
    : m_analyzer(static_cast<const AttributedString&>(*this))
    , m_self(std::make_shared<QMTextStorage*>(this))
{
    // Placeholders and line styles sit on few runs of a long text, and every
    // key press walks them (repairs, embedded views, controls).
    indexAttribute(QMTextAttributes::embeddedContent());
    indexAttribute(QMTextAttributes::lineStyle());
    // The handlers take a weak reference to m_self, so the token has to exist by now; the
    // initializer list has made it.
    observeUndoNotifications();
}

// The constructors delegate down to the default one, so the attribute indexes and undo observers
// are set up whichever is used.
QMTextStorage::QMTextStorage(const QString& string)
    : QMTextStorage(AttributedString(string))
{
}

QMTextStorage::QMTextStorage(const AttributedString& attrString)
    : QMTextStorage()
{
    // Taken over as the initial text: no edit notification.
    static_cast<AttributedString&>(*this) = attrString;
}

QMTextStorage::~QMTextStorage()
{
    // Undo actions still registered see the storage as gone.
    *m_self = nullptr;
    // Gives up the observer tokens here, after the pointer is nulled: a handler still reached in
    // between finds null and returns.
    m_observers.clear();
}

// Called for its side effect as well as its result: archivedAttributedStringInRange() ignores the
// returned set and needs just the registration of the decoders.
QSet<QString> QMTextStorage::secureCodingClasses()
{
    QSet<QString> classes = platform::ArchivedAttributedString::builtInClassNames();
    classes.unite(QMTextLineStyle::secureCodingClasses());
    classes.unite(QMUniversallyUniqueAttribute::secureCodingClasses());
    classes.unite(QMTextEmbeddedContent::secureCodingClasses());
    return classes;
}

platform::KeyedArchiveLimits QMTextStorage::pasteboardArchiveLimits()
{
    platform::KeyedArchiveLimits limits;
    // 16 * 1024 * 1024 is 16,777,216. The size, object count and nesting depth are bounded
    // separately, since a small archive can still hold very many or very deeply nested objects.
    limits.maxInputSize = 16 * 1024 * 1024;
    limits.maxObjectCount = 200'000;
    limits.maxDepth = 64;
    return limits;
}

QMResult<platform::AttributedString> QMTextStorage::attributedStringFromPasteboardArchive(const QByteArray& data)
{
    // The class set is built as an argument, so the decoders are registered before the archive is
    // read. Failure is passed on in the result.
    return platform::unarchivedAttributedString(data, secureCodingClasses(), pasteboardArchiveLimits());
}

// ---- Mutators ----

void QMTextStorage::replaceCharacters(Range range, const QString& string)
{
    // Logged before the base class is called, so this line precedes those of the begin, end and
    // processing steps that the change sets off. The range is shown as passed in.
    logAtLevel(1, [&] {
        return QStringLiteral("replaceCharactersInRange(%1) withPlainStr(%2)").arg(rangeString(range), string);
    });
    TextStorage::replaceCharacters(range, string);
}

void QMTextStorage::replaceCharacters(Range range, const AttributedString& text)
{
    // Both values go into one arg() call, which substitutes in a single pass; a "%1" inside the
    // logged text stays as it is.
    logAtLevel(1, [&] {
        return QStringLiteral("replaceCharactersInRange(%1) withAttrStr(%2)")
            .arg(rangeString(range), textDescription(text));
    });
    TextStorage::replaceCharacters(range, text);
}

void QMTextStorage::setAttributes(const TextAttributes& attributes, Range range)
{
    logAtLevel(1, [&] {
        return QStringLiteral("setAttributes(%1) range(%2)").arg(attributesString(attributes), rangeString(range));
    });
    TextStorage::setAttributes(attributes, range);
}

void QMTextStorage::addAttribute(const QString& name, const QVariant& value, Range range)
{
    // toString() gives an empty string for values that have no text form, such as most custom
    // types, so an empty value in the log doesn't mean that none was set.
    logAtLevel(1, [&] {
        return QStringLiteral("addAttribute(%1) value(%2) range(%3)").arg(name, value.toString(), rangeString(range));
    });
    TextStorage::addAttribute(name, value, range);
}

void QMTextStorage::addAttributes(const TextAttributes& attributes, Range range)
{
    logAtLevel(1, [&] {
        return QStringLiteral("addAttributes(%1) range(%2)").arg(attributesString(attributes), rangeString(range));
    });
    TextStorage::addAttributes(attributes, range);
}

void QMTextStorage::removeAttribute(const QString& name, Range range)
{
    logAtLevel(1, [&] { return QStringLiteral("removeAttribute(%1) range(%2)").arg(name, rangeString(range)); });
    TextStorage::removeAttribute(name, range);
}

void QMTextStorage::setAttributedString(const AttributedString& text)
{
    logAtLevel(1, [&] { return QStringLiteral("setAttributedString(%1)").arg(textDescription(text)); });
    TextStorage::setAttributedString(text);
}

void QMTextStorage::deleteCharacters(Range range)
{
    // The text is described before the deletion, so the log still shows the characters about to
    // go.
    if (m_logAllChangesLevel > 0) {
        logAtLevel(1, [&] {
            return QStringLiteral("deleteCharactersInRange(%1)\nbefore(%2)")
                .arg(rangeString(range), textDescription(*this));
        });
    }
    // Characters and attributes (mask 3), as for any replacement by text.
    TextStorage::replaceCharacters(range, AttributedString());
}

void QMTextStorage::insert(const AttributedString& text, qsizetype index)
{
    // An index outside the text is moved to the nearest end: in a text of 5 characters, -1 becomes
    // 0 and 99 becomes 5. Going through this class's replaceCharacters() gets the insertion
    // logged.
    replaceCharacters(Range(std::clamp<qsizetype>(index, 0, length()), 0), text);
}

void QMTextStorage::append(const AttributedString& text)
{
    replaceCharacters(Range(length(), 0), text);
}

void QMTextStorage::replaceCharactersWithUnmodifiedAttributedString(Range range, const AttributedString& text)
{
    // The comparison uses the part of the range that lies inside the text. With 8 characters, {3,
    // 10} is cut to {3, 5}, so a 5-character replacement can still count as the same characters.
    const Range clip = range.intersection(Range(0, length()));
    const bool sameCharacters = clip.length == text.length()
        && QStringView(string()).mid(clip.location, clip.length) == QStringView(text.string());
    // The old state has to be captured before the change. It costs a walk over the whole text, so
    // it is skipped while logging is off.
    QString before;
    if (m_logAllChangesLevel > 0)
        before = textDescription(*this);
    if (sameCharacters) {
        // Same characters: only the attributes change, so layout and the
        // selection are kept.
        beginEditing();
        // The run ranges of the new text start at 0 and are shifted to the place in the storage:
        // with clip.location 10, a run {2, 3} is set on {12, 3}. The surrounding begin/end pair
        // turns the clearing and the separate runs into one edit, so layout managers don't see the
        // text without attributes.
        TextStorage::setAttributes({}, clip);
        for (const auto& run : text.runs())
            TextStorage::setAttributes(run.attributes, Range(clip.location + run.range.location, run.range.length));
        endEditing();
    } else {
        TextStorage::replaceCharacters(range, text);
    }
    if (m_logAllChangesLevel > 0) {
        logAtLevel(1, [&] {
            return QStringLiteral("replaceCharactersInRange(%1)-withUnmodifiedAttributedString:\nbefore(%2)\nafter(%3)")
                .arg(rangeString(range), before, textDescription(*this));
        });
    }
}

void QMTextStorage::loadPrevalidatedStorageString(const AttributedString& text)
{
    // fixAttributesInRange() returns at once while this flag is off. The base class's
    // setAttributedString() is called directly, so the load isn't logged as a level 1 mutation
    // either.
    m_shouldFixAttributes = false;
    TextStorage::setAttributedString(text);
    m_shouldFixAttributes = true;
}

platform::MutableAttributedString QMTextStorage::text() const
{
    return platform::MutableAttributedString(static_cast<const AttributedString&>(*this));
}

// ---- Typing attributes and deferred settings ----

TextAttributes QMTextStorage::defaultTypingAttributes() const
{
    // A font or paragraph style that was not set leaves its key out, so the result is empty when
    // neither has been set.
    TextAttributes attributes;
    if (m_defaultFont)
        attributes.insert(platform::AttributeName::font, QVariant::fromValue(*m_defaultFont));
    if (m_defaultParagraphStyle)
        attributes.insert(platform::AttributeName::paragraphStyle, QVariant::fromValue(*m_defaultParagraphStyle));
    return attributes;
}

// The base storage gives the same answer for every location; the parameter is there for overrides
// that look at the surrounding text.
TextAttributes QMTextStorage::suggestedTypingAttributesForInsertionLocation(qsizetype) const
{
    return defaultTypingAttributes();
}

// Reports an attribute change with a length difference of 0, which sends the whole text through
// fixing and layout again. An empty text has nothing to restyle and is skipped.
void QMTextStorage::notifyWholeTextAttributesChanged()
{
    if (length() > 0)
        edited(platform::EditedAttributes, Range(0, length()), 0);
}

void QMTextStorage::setAutoBoldFirstLine(bool autoBoldFirstLine)
{
    // During an open edit the value is stored later, so autoBoldFirstLine() keeps returning the
    // old one until the edit ends.
    executeNowOrAddProcessingDoneBlock([autoBoldFirstLine](QMTextStorage& storage) {
        storage.m_autoBoldFirstLine = autoBoldFirstLine;
        storage.notifyWholeTextAttributesChanged();
    });
}

void QMTextStorage::setDefaultParagraphStyle(const platform::ParagraphStyle& style)
{
    // The style is captured by value because the block may run after the caller's object is gone.
    executeNowOrAddProcessingDoneBlock([style](QMTextStorage& storage) {
        storage.m_defaultParagraphStyle = style;
        storage.notifyWholeTextAttributesChanged();
    });
}

void QMTextStorage::invalidateStorage()
{
    executeNowOrAddProcessingDoneBlock([](QMTextStorage& storage) { storage.notifyWholeTextAttributesChanged(); });
}

void QMTextStorage::revalidateIfNeeded()
{
    if (!m_needsRevalidation)
        return;
    // Cleared before the notification, so that a call made from within the processing it starts
    // finds nothing to do instead of recursing.
    m_needsRevalidation = false;
    notifyWholeTextAttributesChanged();
}

void QMTextStorage::withPostProcessingDisabled(const std::function<void()>& block)
{
    m_disablesPostProcessing = true;
    if (block)
        block();
    m_disablesPostProcessing = false;
}

void QMTextStorage::performBlockNotifyingOfChanges(bool notify, const std::function<void()>& block)
{
    QMEditorContentMutator* contentMutator = attachedMutator();
    // The outermost call decides: if it passed false and a nested one passes true, the mutator
    // still sends nothing until the outer block is done.
    if (m_processingBlockNotifyingChanges || !contentMutator) {
        if (block)
            block();
        return;
    }
    m_processingBlockNotifyingChanges = true;
    const bool previous = qm_text_storage_mutator::sendsContentDidChange(contentMutator);
    qm_text_storage_mutator::setSendsContentDidChange(contentMutator, notify);
    if (block)
        block();
    qm_text_storage_mutator::setSendsContentDidChange(contentMutator, previous);
    m_processingBlockNotifyingChanges = false;
}

void QMTextStorage::replaceCharactersWithMarkdownString(Range range, const QString& string)
{
    // Asks the virtual mutator(), not attachedMutator(), since this is a real content edit and an
    // override may supply a mutator on demand.
    QMEditorContentMutator* contentMutator = mutator();
    if (!contentMutator)
        return;
    qm_text_storage_mutator::replaceContentInRange(contentMutator, range, AttributedString(string), QString());
    // The new position counts from the start of the range and ignores the replaced length: putting
    // "ab" over {4, 3} selects {6, 0}.
    qm_text_storage_mutator::safelySelectRange(contentMutator, Range(range.location + string.size(), 0));
}

QMResult<QByteArray> QMTextStorage::archivedAttributedStringInRange(Range range) const
{
    secureCodingClasses(); // registers the decoders the archive's readers need
    // The part is cut out first and then filtered, so the storage keeps its other attributes. The
    // classes registered above are also those that attributedStringFromPasteboardArchive() accepts
    // on the way back.
    const AttributedString part = attributedSubstring(range);
    return platform::archivedData(textWithOnlyQuillmarkAttributes(part));
}

// ---- Protected content ----

bool QMTextStorage::containsProtectedContentInRange(Range range) const
{
    if (range.isNotFound())
        return false;
    // An empty range is an insertion point. It counts as protected just when text typed there
    // would split protected content, not when it touches an edge.
    if (range.length == 0)
        return locationInMiddleOfProtectedContent(range.location);
    return containsAttribute(QMTextAttributes::protectedContent(), range);
}

// Compares the characters on both sides of the location. With characters 5 to 9 protected by one
// value, locations 6 to 9 are in the middle, while 5 and 10 are edges. Two adjoining pieces with
// different values have an edge between them, so inserting there is allowed.
bool QMTextStorage::locationInMiddleOfProtectedContent(qsizetype location) const
{
    if (location <= 0 || location >= length())
        return false;
    const QVariant here = attribute(QMTextAttributes::protectedContent(), location);
    const QVariant before = attribute(QMTextAttributes::protectedContent(), location - 1);
    return here.isValid() && before.isValid() && platform::attributeValuesEqual(here, before);
}

// ---- Edit bookkeeping ----

void QMTextStorage::beginEditing()
{
    // The count goes up before the base class is called, so isEditing() is already true for
    // whatever that call sets off.
    if (m_beginEndCount++ == 0)
        logAtLevel(2, QStringLiteral("beginEditing - START"));
    TextStorage::beginEditing();
}

void QMTextStorage::endEditing()
{
    if (m_beginEndCount == 1)
        logAtLevel(2, QStringLiteral("endEditing - COMMIT"));
    // The base class processes the edit while the count is still above 0, so settings changed
    // during processing are queued, not run in the middle of it. After begin, begin, end, end the
    // count goes 2, 1, 0, and the queue runs at the last step.
    TextStorage::endEditing();
    // An endEditing() without a matching begin leaves the count at 0; a negative count would make
    // the next outermost begin go unrecognised.
    m_beginEndCount = std::max<qint64>(m_beginEndCount - 1, 0);
    // If this end was called from within edited(), the queue is left to that call, which runs it
    // once its own processing is over.
    if (m_beginEndCount == 0 && m_editedCount == 0)
        callAllProcessingDoneBlocks();
}

void QMTextStorage::edited(unsigned actions, Range newRange, qsizetype changeInLength)
{
    // Makes isEditing() true for a single change made outside a begin/end pair too, so blocks
    // offered while it is processed wait for the end.
    ++m_editedCount;
    TextStorage::edited(actions, newRange, changeInLength);
    qm_text_storage_mutator::safelySignalEditorContentDidChange(attachedMutator());
    m_editedCount = std::max<qint64>(m_editedCount - 1, 0);
    // Inside a begin/end pair the queue is left alone, and the outermost endEditing() runs it once
    // for all the changes.
    if (m_beginEndCount == 0)
        callAllProcessingDoneBlocks();
}

void QMTextStorage::processEditing()
{
    logAtLevel(3, QStringLiteral("processEditing - (START)"));
    m_isProcessing = true;
    // Fixing (styling in the rich storage), then the layout managers.
    TextStorage::processEditing();
    m_isProcessing = false;
    logAtLevel(3, QStringLiteral("processEditing - (END)"));
}

void QMTextStorage::fixAttributesInRange(Range range)
{
    if (!m_shouldFixAttributes)
        return;
    fixParagraphStyleAttributeInRange(range);
}

// The style of a paragraph's first character wins. If it covers {0, 4} of a paragraph {0, 10}, it
// is extended over all ten characters. A paragraph whose first character has no style is left as
// it is.
void QMTextStorage::fixParagraphStyleAttributeInRange(Range range)
{
    if (length() == 0)
        return;
    // Widened to whole paragraphs, because an edit can join two paragraphs with different styles
    // while touching just the characters between them.
    const Range paragraphs = QMEditorContentSupport::paragraphRangeForRange(string(), range);
    qsizetype start = paragraphs.location;
    while (start < paragraphs.end()) {
        const Range paragraph = QMEditorContentSupport::paragraphRangeForRange(string(), Range(start, 0));
        // An empty paragraph wouldn't move start forward, and the loop would not end.
        if (paragraph.length <= 0)
            break;
        Range effective;
        const QVariant style
            = attribute(platform::AttributeName::paragraphStyle, paragraph.location, &effective, paragraph);
        // Skipped when the style already covers the paragraph, which avoids a needless change. The
        // base class's addAttribute() keeps the repair out of the level 1 log.
        if (style.isValid() && !effective.contains(paragraph))
            TextStorage::addAttribute(platform::AttributeName::paragraphStyle, style, paragraph);
        start = paragraph.end();
    }
}

void QMTextStorage::ensureEndEditing()
{
    // The number is taken once, before the loop: the last endEditing() runs the processing-done
    // blocks, and these may begin and end edits of their own.
    const qint64 open = m_beginEndCount;
    if (open <= 0)
        return;
    QMLogWarn("This indicates a problem - uneven begin/endEditing calls - ensureEndEditing has to ensure (%ld) "
              "beginEditing count is ended.",
        static_cast<long>(open));
    for (qint64 i = 0; i < open; ++i)
        endEditing();
}

// ---- Processing-done blocks ----

void QMTextStorage::addProcessingDoneBlock(ProcessingDoneBlock block, bool queueLast)
{
    Q_ASSERT_X(block, "QMTextStorage", "Invalid parameter not satisfying: block");
    // Where asserts are compiled out, an empty block is logged and dropped here, since calling an
    // empty std::function later would throw.
    if (!block) {
        QMLogError(
            "%@: Invalid parameter not satisfying: %@", QStringLiteral("QMTextStorage"), QStringLiteral("block"));
        return;
    }
    (queueLast ? m_ultimatelyFinalProcessingDoneBlocks : m_processingDoneBlocks).push_back(std::move(block));
}

void QMTextStorage::executeNowOrAddProcessingDoneBlock(ProcessingDoneBlock block, bool queueLast)
{
    // A block to be queued last also waits when no edit is open but a run of blocks is under way;
    // otherwise it would overtake the regular blocks still to come.
    if (isEditing() || (queueLast && m_callProcessingDoneLevel > 0)) {
        addProcessingDoneBlock(std::move(block), queueLast);
        return;
    }
    Q_ASSERT_X(block, "QMTextStorage", "Invalid parameter not satisfying: block");
    if (block)
        block(*this);
}

void QMTextStorage::callAllProcessingDoneBlocks()
{
    // Returns before the queues are touched, so blocks collected while post-processing is off are
    // kept for the next run.
    if (m_disablesPostProcessing)
        return;
    logAtLevel(3, QStringLiteral("callAllProcessingDoneBlocks (START)"));
    std::vector<ProcessingDoneBlock> blocks;
    blocks.reserve(10);
    // Running from a local list keeps the loop valid when a block queues another one. The newcomer
    // lands in the member list and waits for the next run.
    blocks.swap(m_processingDoneBlocks);
    ++m_callProcessingDoneLevel;
    for (auto& block : blocks)
        block(*this);
    --m_callProcessingDoneLevel;
    // A block that edits the text starts a nested run. That one handles regular blocks but leaves
    // the last ones to the outermost run, where the level is back at 0.
    if (m_callProcessingDoneLevel == 0) {
        // Blocks queued last during this run are run by it too.
        while (!m_ultimatelyFinalProcessingDoneBlocks.empty()) {
            std::vector<ProcessingDoneBlock> finals;
            finals.swap(m_ultimatelyFinalProcessingDoneBlocks);
            for (auto& block : finals)
                block(*this);
        }
    }
    logAtLevel(3, QStringLiteral("callAllProcessingDoneBlocks (END)"));
}

// ---- Undo bookkeeping ----

QMUndoManager* QMTextStorage::undoManager() const
{
    // Looked up anew on each call, so attaching or detaching a mutator takes effect at once;
    // without one the result is null.
    return qm_text_storage_mutator::undoManager(attachedMutator());
}

void QMTextStorage::observeUndoNotifications()
{
    auto& center = platform::NotificationCenter::defaultCenter();
    const std::weak_ptr<QMTextStorage*> weakSelf = m_self;
    // Builds an observer around one of the four bookkeeping methods. It holds the storage weakly
    // and does nothing once the storage is gone.
    auto handler = [weakSelf](void (QMTextStorage::*method)()) {
        return [weakSelf, method](const platform::Notification& notification) {
            const auto self = weakSelf.lock();
            if (!self || !*self)
                return;
            QMTextStorage* storage = *self;
            QMUndoManager* manager = storage->undoManager();
            // The observers are registered without a sender, because the undo manager depends on
            // the mutator attached at the time. Notifications from other managers are filtered out
            // here.
            if (manager && notification.object == manager)
                (storage->*method)();
        };
    };
    m_observers.push_back(center.addObserver(
        QMUndoManagerWillUndoChangeNotification, nullptr, {}, handler(&QMTextStorage::willUndoChange)));
    m_observers.push_back(center.addObserver(
        QMUndoManagerDidUndoChangeNotification, nullptr, {}, handler(&QMTextStorage::didUndoChange)));
    m_observers.push_back(center.addObserver(
        QMUndoManagerWillCloseUndoGroupNotification, nullptr, {}, handler(&QMTextStorage::undoGroupWillClose)));
    m_observers.push_back(center.addObserver(
        QMUndoManagerDidOpenUndoGroupNotification, nullptr, {}, handler(&QMTextStorage::undoGroupDidOpen)));
}

void QMTextStorage::undoGroupDidOpen()
{
    ++m_undoOpenedCount;
    logAtLevel(4, [&] { return QStringLiteral("UNDO ---> _undoOpenedCount++, now at (%1)").arg(m_undoOpenedCount); });
    // The count has already been raised, so 1 means the outermost group, which gets a new helper
    // and end action. A nested group, at 2 or more, shares the existing helper unless it has been
    // used up.
    if (!m_lastUndoOpenHelper || m_undoOpenedCount <= 1) {
        logAtLevel(4, QStringLiteral("Creating new QMTextStorageUndoOpenHelper due to undo open"));
        m_lastUndoOpenHelper = std::make_shared<QMTextStorageUndoOpenHelper>(*this);
        m_lastUndoOpenHelper->registerEndEditUndo();
    }
}

void QMTextStorage::undoGroupWillClose()
{
    // The count may drop below 0 when the stack is emptied inside an open group: it goes from 0 to
    // -1 at the close and to 0 at the next open, which still passes the <= 1 test for a new
    // helper.
    --m_undoOpenedCount;
    logAtLevel(4, [&] { return QStringLiteral("UNDO ---> _undoOpenedCount--, now at (%1)").arg(m_undoOpenedCount); });
}

void QMTextStorage::willUndoChange()
{
    // The outermost undo or redo starts with a fresh helper that has no end action registered, so
    // flags of the group edited last don't leak into the replay. Nested calls just count.
    if (m_willUndoRedoCount <= 0) {
        m_willUndoRedoCount = 0;
        m_lastUndoOpenHelper = std::make_shared<QMTextStorageUndoOpenHelper>(*this);
    }
    ++m_willUndoRedoCount;
    logAtLevel(
        4, [&] { return QStringLiteral("UNDO ---> _willUndoRedoCount++, now at (%1)").arg(m_willUndoRedoCount); });
}

void QMTextStorage::didUndoChange()
{
    --m_willUndoRedoCount;
    logAtLevel(
        4, [&] { return QStringLiteral("UNDO ---> _willUndoRedoCount--, now at (%1)").arg(m_willUndoRedoCount); });
    // Replaced once more when the outermost undo or redo is over, so that later edits don't reuse
    // the helper of the replay.
    if (m_willUndoRedoCount <= 0) {
        m_willUndoRedoCount = 0;
        m_lastUndoOpenHelper = std::make_shared<QMTextStorageUndoOpenHelper>(*this);
    }
}

void QMTextStorage::addBeginEditingUndoActionIfNeeded()
{
    if (!undoManager())
        return;
    // One begin action per helper is enough, so the later edits of the same group stop here.
    if (m_lastUndoOpenHelper && m_lastUndoOpenHelper->alreadyAddedProcessingDoneBlockForBeginEditingUndoAction)
        return;
    // Reached when the previous helper has been used up and no new group has opened since. The end
    // action is then registered now, still ahead of the coming edit.
    if (!m_lastUndoOpenHelper) {
        logAtLevel(4, QStringLiteral("creating QMTextStorageUndoOpenHelper due to not already created"));
        m_lastUndoOpenHelper = std::make_shared<QMTextStorageUndoOpenHelper>(*this);
        m_lastUndoOpenHelper->registerEndEditUndo();
    }
    // Must be set before the call below: with no edit open, the block runs at once and resets
    // m_lastUndoOpenHelper, which would then be null here.
    m_lastUndoOpenHelper->alreadyAddedProcessingDoneBlockForBeginEditingUndoAction = true;
    executeNowOrAddProcessingDoneBlock(
        [](QMTextStorage& storage) {
            // Uses the helper current when the block runs, which may have been replaced by an undo
            // or cleared by removedAllUndoActions() since it was queued.
            if (storage.m_lastUndoOpenHelper)
                storage.m_lastUndoOpenHelper->registerBeginEditUndo();
            // The pair is complete, so the next edit or group starts a new one. The registered
            // actions keep this helper alive.
            storage.m_lastUndoOpenHelper.reset();
        },
        true);
}

void QMTextStorage::removedAllUndoActions()
{
    m_undoOpenedCount = 0;
    m_willUndoRedoCount = 0;
    // Undo actions that still hold the helper are disarmed through the shared flag; resetting the
    // pointer alone would not reach them.
    if (m_lastUndoOpenHelper)
        m_lastUndoOpenHelper->doUndoActions = false;
    m_lastUndoOpenHelper.reset();
}

// ---- Log ----

qint64 QMTextStorage::logLevelFromEnvironment()
{
    // The leading integer of the value, as a shell user expects from "2" or
    // "3 # undo": white space, an optional sign, digits; anything else is 0.
    const QString value = qEnvironmentVariable("QM_TEXT_STORAGE_LOGGING_LEVEL").trimmed();
    qsizetype end = 0;
    if (end < value.size() && (value.at(end) == u'-' || value.at(end) == u'+'))
        ++end;
    const qsizetype digitsStart = end;
    // Stops after 18 digits, which always fit into a qint64, so toLongLong() can't overflow. The
    // test against 128 is needed because isDigit() also accepts digits of other scripts.
    while (end < value.size() && end - digitsStart < 18 && value.at(end).isDigit() && value.at(end).unicode() < 128)
        ++end;
    // No digits, as in "abc" or a lone "-", means level 0; "-2x" gives -2.
    if (end == digitsStart)
        return 0;
    return value.left(end).toLongLong();
}

bool QMTextStorage::shouldLogAtLevel(qint64 level) const
{
    // Levels are cumulative: with 3 set, messages of levels 1 to 3 are written and level 4 is not.
    // While the stylist flag is set nothing is written at any level.
    return !m_textStylistIsExecuting && m_logAllChangesLevel >= level;
}

void QMTextStorage::logAtLevel(qint64 level, const std::function<QString()>& message) const
{
    if (!shouldLogAtLevel(level))
        return;
    // The message is inserted last, so a "%1" in the edited text isn't mistaken for a placeholder.
    writeLogLine(QStringLiteral("TEXT-STORAGE-LOG-(%1): %2").arg(level).arg(message()));
}

void QMTextStorage::writeLogLine(const QString& line) const
{
    QMLog(QMLogContext, QMLogFlagDebug, true, line);
}
