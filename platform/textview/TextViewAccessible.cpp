// A text view for screen readers: its text as a reader gets it, caret, selections, units of
// text, character places, style runs with spelling marks, heading and link children and state.
#include "platform/textview/TextViewAccessible.h"

#include "platform/text/LayoutManager.h"
#include "platform/text/TextStorage.h"
#include "platform/text/TextValues.h"
#include "platform/textview/TextBoundaries.h"
#include "platform/textview/TextView.h"
#include "platform/textview/TextViewAccessibleEvents.h"
#include "platform/textview/TextViewReading.h"

#include <QCoreApplication>
#include <QFont>
#include <QPointer>
#include <QStringList>
#include <QTextBoundaryFinder>
#include <QUrl>
#include <QWidget>

#include <algorithm>
#include <optional>
#include <vector>

namespace platform {

namespace {

// Qt passes a class name, but the cast alone decides, so an object of a class derived from
// TextView gets this interface too. A null answer leaves the object to the other factories Qt
// knows.
QAccessibleInterface* textViewFactory(const QString& className, QObject* object)
{
    Q_UNUSED(className);
    if (auto* view = qobject_cast<TextView*>(object))
        return new TextViewAccessible(view);
    return nullptr;
}

// The rect of `documentRect` of `view` on the screen.
QRect onScreen(TextView& view, QRectF documentRect)
{
    // Document coordinates less the scroll offset give viewport coordinates: a rect at y 500 in a
    // view scrolled to 480 lies at y 20 in the viewport. Mapping to the screen moves the corner
    // and leaves the size alone, so the size is taken from the viewport rect.
    const QRectF inViewport = documentRect.translated(-view.contentOffset());
    return QRect(view.viewport()->mapToGlobal(inViewport.topLeft().toPoint()), inViewport.size().toSize());
}

// A heading paragraph of the text, as a child of the text: its words as its
// name, its level in its description. It stands for the view's heading of
// its number, whose words change as the user types.
class TextViewHeadingAccessible final : public QAccessibleInterface {
public:
    TextViewHeadingAccessible(TextView* view, size_t number)
        : m_view(view)
        , m_number(number)
    {
    }
    // The pointer turns null when the view is destroyed, and the count drops when headings are
    // edited away. Either makes this child invalid while its interface may still be registered, so
    // the methods that read the heading check here first.
    bool isValid() const override { return m_view && m_number < m_view->accessibleReading().headings().size(); }
    QObject* object() const override { return nullptr; }
    QWindow* window() const override { return m_view && m_view->window() ? m_view->window()->windowHandle() : nullptr; }
    QAccessibleInterface* childAt(int, int) const override { return nullptr; }
    // The parent is looked up through Qt at each call rather than stored, so no pointer to the
    // parent's interface can go stale here. A destroyed view gives null.
    QAccessibleInterface* parent() const override { return QAccessible::queryAccessibleInterface(m_view.data()); }
    QAccessibleInterface* child(int) const override { return nullptr; }
    int childCount() const override { return 0; }
    int indexOfChild(const QAccessibleInterface*) const override { return -1; }
    QString text(QAccessible::Text kind) const override
    {
        if (!isValid())
            return {};
        const TextViewReading::Heading heading = m_view->accessibleReading().headings()[m_number];
        // The heading's range is in view offsets, so the words are cut from the view's own string
        // and not from the reading's text.
        if (kind == QAccessible::Name)
            return m_view->string().mid(heading.range.location, heading.range.length);
        if (kind == QAccessible::Description)
            return QCoreApplication::translate("platform::TextViewAccessible", "Heading level %1").arg(heading.level);
        return {};
    }
    void setText(QAccessible::Text, const QString&) override { }
    QRect rect() const override
    {
        if (!isValid())
            return {};
        return onScreen(*m_view, m_view->boundingRectForCharacterRange(range()));
    }
    QAccessible::Role role() const override { return QAccessible::Heading; }
    QAccessible::State state() const override
    {
        QAccessible::State state;
        state.readOnly = true;
        // The order of the tests matters: range() follows the view pointer and indexes the
        // headings without a check, so it may be reached only once isValid() has answered true.
        if (!isValid() || !m_view->isVisible())
            state.invisible = true;
        else if (!m_view->visibleRect().intersects(m_view->boundingRectForCharacterRange(range())))
            state.offscreen = true;
        return state;
    }

private:
    // Precondition: isValid() is true. The range is read afresh at each call because edits before
    // the heading move it.
    TextRange range() const { return m_view->accessibleReading().headings()[m_number].range; }

    QPointer<TextView> m_view;
    size_t m_number = 0;
};

// The text's links in order: each run of one address (view offsets).
struct TextLink {
    TextRange range;
    QString address;
};

// Walks the storage from one attribute run to the next and keeps the runs that carry an address.
// With a link on characters 5 to 8 of a 20-character text, the walk can stop at 0, 5 and 9 and
// yields one range of location 5 and length 4.
std::vector<TextLink> linksOf(const TextView& view)
{
    std::vector<TextLink> links;
    const TextStorage* storage = view.textStorage();
    const qsizetype length = storage ? storage->length() : 0;
    for (qsizetype at = 0; at < length;) {
        TextRange run;
        const QVariant link = storage->attribute(AttributeName::link, at, &run);
        // A run that is missing or does not reach past `at` is replaced by one character, so `at`
        // grows on each pass and the loop ends.
        if (run.isNotFound() || run.end() <= at)
            run = TextRange(at, 1);
        // A value that converts to a URL is written out through QUrl, anything else as a plain
        // string. describeRun() reads the address in the same way, so a link child and its style
        // run name the same address.
        const QString address = link.canConvert<QUrl>() ? link.toUrl().toString() : link.toString();
        // The range starts at `at` and not at the run's own start, so links cannot overlap even if
        // the storage reports a run that began earlier.
        if (link.isValid() && !address.isEmpty())
            links.push_back({ TextRange(at, run.end() - at), address });
        at = run.end();
    }
    return links;
}

// A link of the text, as a child of the text: its words as its name, its
// address as its description and value. It stands for the text's link of
// its number.
class TextViewLinkAccessible final : public QAccessibleInterface, public QAccessibleValueInterface {
public:
    // The number is a place in the order of linksOf(), not a tie to one address. When a link is
    // added earlier in the text, this child stands for whichever link now has its number.
    TextViewLinkAccessible(TextView* view, size_t number)
        : m_view(view)
        , m_number(number)
    {
    }
    bool isValid() const override { return m_view && link().has_value(); }
    QObject* object() const override { return nullptr; }
    QWindow* window() const override { return m_view && m_view->window() ? m_view->window()->windowHandle() : nullptr; }
    void* interface_cast(QAccessible::InterfaceType type) override
    {
        // The cast is needed before the pointer becomes void*: with two base classes, the value
        // interface lies at another address inside the object than the first base.
        return type == QAccessible::ValueInterface ? static_cast<QAccessibleValueInterface*>(this) : nullptr;
    }
    QAccessibleInterface* childAt(int, int) const override { return nullptr; }
    QAccessibleInterface* parent() const override { return QAccessible::queryAccessibleInterface(m_view.data()); }
    QAccessibleInterface* child(int) const override { return nullptr; }
    int childCount() const override { return 0; }
    int indexOfChild(const QAccessibleInterface*) const override { return -1; }
    QString text(QAccessible::Text kind) const override
    {
        // The link is fetched once and kept as a copy, so its range and address belong together
        // and the text is not walked twice for one question.
        const std::optional<TextLink> shown = link();
        if (!shown)
            return {};
        if (kind == QAccessible::Name)
            return m_view->string().mid(shown->range.location, shown->range.length);
        if (kind == QAccessible::Description || kind == QAccessible::Value)
            return shown->address;
        return {};
    }
    void setText(QAccessible::Text, const QString&) override { }
    QRect rect() const override
    {
        const std::optional<TextLink> shown = link();
        return shown ? onScreen(*m_view, m_view->boundingRectForCharacterRange(shown->range)) : QRect();
    }
    QAccessible::Role role() const override { return QAccessible::Link; }
    QAccessible::State state() const override
    {
        QAccessible::State state;
        state.readOnly = true;
        state.linked = true;
        const std::optional<TextLink> shown = link();
        // No link also covers a destroyed view, since link() answers nothing then. The view may
        // therefore be followed in the tests after it.
        if (!shown || !m_view->isVisible())
            state.invisible = true;
        else if (!m_view->visibleRect().intersects(m_view->boundingRectForCharacterRange(shown->range)))
            state.offscreen = true;
        return state;
    }

    // QAccessibleValueInterface: the address, which a reader cannot change.
    QVariant currentValue() const override { return text(QAccessible::Value); }
    void setCurrentValue(const QVariant&) override { }
    QVariant maximumValue() const override { return {}; }
    QVariant minimumValue() const override { return {}; }
    QVariant minimumStepSize() const override { return {}; }

private:
    // Finds the link anew by walking the whole storage, so it is right after any edit, at the cost
    // of one walk per question. The answer is empty when the view is gone or there are fewer links
    // than the number needs.
    std::optional<TextLink> link() const
    {
        if (!m_view)
            return std::nullopt;
        std::vector<TextLink> links = linksOf(*m_view);
        if (m_number >= links.size())
            return std::nullopt;
        return links[m_number];
    }

    // A guarded pointer, because Qt holds this interface by id and the view is not owned here.
    QPointer<TextView> m_view;
    size_t m_number = 0;
};

} // namespace

TextViewAccessible::TextViewAccessible(TextView* view)
    : QAccessibleWidget(view, QAccessible::EditableText)
{
    // From the first question on, readers are told of what changes.
    if (!view->accessibleEvents().isTelling())
        view->accessibleEvents().startTelling();
}

// Heading and link children have no QObject behind them, so Qt cannot drop them when some object
// dies. They were registered by id in syncHeadings() and have to be deleted by id here.
TextViewAccessible::~TextViewAccessible()
{
    for (const QAccessible::Id id : m_headings)
        QAccessible::deleteAccessibleInterface(id);
    for (const QAccessible::Id id : m_links)
        QAccessible::deleteAccessibleInterface(id);
}

TextView* TextViewAccessible::view() const
{
    // The cast is unchecked and relies on the constructor, which accepts nothing but a TextView.
    return static_cast<TextView*>(widget());
}

// Two kinds of offset meet here. View offsets count the view's string; reader offsets count the
// reading's text, which also holds the list markers. toReader() and toView() convert between them,
// and each public method taking or giving an offset has to use the reader's kind.
const TextViewReading& TextViewAccessible::reading() const
{
    return view()->accessibleReading();
}

void* TextViewAccessible::interface_cast(QAccessible::InterfaceType type)
{
    // The base class is not asked about the text interface; this object serves it itself, and the
    // other types are passed on.
    if (type == QAccessible::TextInterface)
        return static_cast<QAccessibleTextInterface*>(this);
    return QAccessibleWidget::interface_cast(type);
}

QAccessible::State TextViewAccessible::state() const
{
    QAccessible::State state = QAccessibleWidget::state();
    state.editable = view()->isEditable();
    state.readOnly = !view()->isEditable();
    state.multiLine = true;
    state.selectableText = true;
    return state;
}

// ---- The caret's line ----

namespace {
// Declared ahead because text() below needs it and its body stands with the style runs. Both
// unnamed namespace blocks are the same namespace within this source, so this names that very
// function.
QString listKind(const QString& markerFormat);
}

// Answers the description with the kind and level of the list item at the caret. A description set
// on the view itself wins, and the other kinds of text go to the base class.
QString TextViewAccessible::text(QAccessible::Text kind) const
{
    if (kind != QAccessible::Description || !view()->accessibleDescription().isEmpty())
        return QAccessibleWidget::text(kind);
    const TextStorage* storage = view()->textStorage();
    if (!storage || storage->length() == 0)
        return {};
    // A caret after the last character has no character of its own, so it steps back by one: in a
    // text of 12 characters, caret 12 is looked up at 11. The empty text was sent away above, so
    // the result is never below 0.
    const qsizetype caret = std::min(view()->selectionHead(), storage->length() - 1);
    const qsizetype start = textboundaries::paragraphRange(view()->string(), caret).location;
    // What the view says of its line, else the storage's lists.
    const ParagraphReading read = view()->readingOfParagraph(start);
    QString kindOfList = read.listKind;
    int level = read.listLevel;
    const QVariant style = storage->attribute(AttributeName::paragraphStyle, start);
    // The storage is consulted only if the view gave no level. The last list in the style names
    // the kind and the number of lists gives the level: two lists, the last with a {disc} marker,
    // read as a bullet item of level 2.
    if (level <= 0 && style.canConvert<ParagraphStyle>()) {
        const ParagraphStyle paragraph = style.value<ParagraphStyle>();
        if (!paragraph.textLists.isEmpty()) {
            kindOfList = listKind(paragraph.textLists.last().markerFormat);
            level = int(paragraph.textLists.size());
        }
    }
    if (level <= 0)
        return {};
    if (kindOfList == QLatin1String("task"))
        return QCoreApplication::translate("platform::TextViewAccessible", "Task list item, level %1").arg(level);
    if (kindOfList == QLatin1String("bullet"))
        return QCoreApplication::translate("platform::TextViewAccessible", "Bullet list item, level %1").arg(level);
    // Whatever is neither a task nor a bullet is read as numbered, including a kind the view
    // itself may give.
    return QCoreApplication::translate("platform::TextViewAccessible", "Numbered list item, level %1").arg(level);
}

// Compares the caret line's description with the one told last and tells readers on a difference.
// Moving between two bullet items of level 1 stays silent; leaving the list is told, as the
// description becomes empty.
void TextViewAccessible::tellCaretLine()
{
    QString now = text(QAccessible::Description);
    if (now == m_toldCaretLine)
        return;
    // Stored before the event goes out, so a call that comes in while the event is handled already
    // compares with the new description.
    m_toldCaretLine = std::move(now);
    QAccessibleEvent told(view(), QAccessible::DescriptionChanged);
    TextViewAccessibleEvents::tell(told);
}

// ---- Headings ----

void TextViewAccessible::syncHeadings(bool tellReaders) const
{
    const size_t count = reading().headings().size();
    while (m_headings.size() < count) {
        // The size before the push is the new heading's number, so a place in m_headings and the
        // number held by its child agree.
        auto* heading = new TextViewHeadingAccessible(view(), m_headings.size());
        m_headings.push_back(QAccessible::registerAccessibleInterface(heading));
        if (tellReaders) {
            QAccessibleEvent created(heading, QAccessible::ObjectCreated);
            TextViewAccessibleEvents::tell(created);
        }
    }
    while (m_headings.size() > count) {
        // The event has to go out before the deletion below, since it is built from the interface
        // and readers may still look that up by its id.
        if (tellReaders) {
            QAccessibleEvent destroyed(
                QAccessible::accessibleInterface(m_headings.back()), QAccessible::ObjectDestroyed);
            TextViewAccessibleEvents::tell(destroyed);
        }
        QAccessible::deleteAccessibleInterface(m_headings.back());
        m_headings.pop_back();
    } // The links follow the headings, made or let go as they are counted.
    // Links are matched by count in the same way, without events, and tellReaders has no effect on
    // them.
    const size_t links = linksOf(*view()).size();
    while (m_links.size() < links)
        m_links.push_back(QAccessible::registerAccessibleInterface(new TextViewLinkAccessible(view(), m_links.size())));
    while (m_links.size() > links) {
        QAccessible::deleteAccessibleInterface(m_links.back());
        m_links.pop_back();
    }
}

// Synchronises before counting, so the answer fits the text as it is now. The order of children is
// the view's widgets, then headings, then links; child() and indexOfChild() depend on the same
// order.
int TextViewAccessible::childCount() const
{
    syncHeadings(false);
    return QAccessibleWidget::childCount() + int(m_headings.size() + m_links.size());
}

QAccessibleInterface* TextViewAccessible::child(int index) const
{
    const int widgets = QAccessibleWidget::childCount();
    // A negative index also goes to the base class here, which keeps the unsigned subtraction
    // below from wrapping round.
    if (index < widgets)
        return QAccessibleWidget::child(index);
    syncHeadings(false);
    // With 2 widgets, 3 headings and 1 link, index 5 gives 3 here. That is past the headings, so 3
    // less 3 makes it link 0. Index 6 gives link 1, which does not exist, and the answer is null.
    const size_t heading = size_t(index - widgets);
    if (heading < m_headings.size())
        return QAccessible::accessibleInterface(m_headings[heading]);
    const size_t link = heading - m_headings.size();
    return link < m_links.size() ? QAccessible::accessibleInterface(m_links[link]) : nullptr;
}

int TextViewAccessible::indexOfChild(const QAccessibleInterface* child) const
{
    // The role alone would not do, as a child widget can have it too. The missing QObject sets the
    // text's own headings apart from widgets, and what is left over goes to the base class.
    if (child && child->role() == QAccessible::Heading && !child->object()) {
        syncHeadings(false);
        for (size_t i = 0; i < m_headings.size(); ++i) {
            // Compared by identity through the registered id, so an interface that is not among
            // the present children gives -1 instead of a wrong place.
            if (QAccessible::accessibleInterface(m_headings[i]) == child)
                return QAccessibleWidget::childCount() + int(i);
        }
        return -1;
    }
    if (child && child->role() == QAccessible::Link && !child->object()) {
        syncHeadings(false);
        for (size_t i = 0; i < m_links.size(); ++i) {
            // Links come after the headings, so the heading count is added. It is up to date
            // because of the synchronisation just above.
            if (QAccessible::accessibleInterface(m_links[i]) == child)
                return QAccessibleWidget::childCount() + int(m_headings.size() + i);
        }
        return -1;
    }
    return QAccessibleWidget::indexOfChild(child);
}

// ---- Caret and selection ----

void TextViewAccessible::selection(int selectionIndex, int* startOffset, int* endOffset) const
{
    *startOffset = *endOffset = 0;
    const TextRange range = view()->selectedRange();
    // There is one selection at most, with index 0. A bare caret is an empty range and counts as
    // none, and both offsets then stay 0.
    if (selectionIndex != 0 || range.isNotFound() || range.isEmpty())
        return;
    *startOffset = int(reading().toReader(range.location));
    *endOffset = int(reading().toReader(range.end()));
}

int TextViewAccessible::selectionCount() const
{
    const TextRange range = view()->selectedRange();
    return range.isNotFound() || range.isEmpty() ? 0 : 1;
}

void TextViewAccessible::addSelection(int startOffset, int endOffset)
{
    // The view has a single selection here, so adding one replaces the one there was.
    setSelection(0, startOffset, endOffset);
}

void TextViewAccessible::removeSelection(int selectionIndex)
{
    // The selection is dropped by placing the caret where its moving end is.
    if (selectionIndex == 0)
        setCursorPosition(cursorPosition());
}

// Accepts the ends in either order and beyond the text: in a text of 20 characters, 30 and 4
// select from 4 to 20. The order in which they were given is not kept.
void TextViewAccessible::setSelection(int selectionIndex, int startOffset, int endOffset)
{
    if (selectionIndex != 0)
        return;
    const int count = characterCount();
    // Clamped in reader offsets before the conversion, because the count is that of the reader's
    // text, markers included.
    const qsizetype start = reading().toView(std::clamp(std::min(startOffset, endOffset), 0, count));
    const qsizetype end = reading().toView(std::clamp(std::max(startOffset, endOffset), 0, count));
    view()->setSelectedRange(TextRange(start, end - start));
}

int TextViewAccessible::cursorPosition() const
{
    return int(reading().toReader(view()->selectionHead()));
}

void TextViewAccessible::setCursorPosition(int position)
{
    // A range of length 0 is a caret, so this also clears any selection.
    view()->setSelectedRange(TextRange(reading().toView(std::clamp(position, 0, characterCount())), 0));
}

// ---- The text ----

QString TextViewAccessible::text(int startOffset, int endOffset) const
{
    const QString& string = reading().text();
    const int start = std::clamp(startOffset, 0, int(string.size()));
    // A negative end means up to the end of the text: with 10 characters, 4 and -1 give the last
    // 6. An end before the start is raised to it and gives an empty string.
    const int end = endOffset < 0 ? int(string.size()) : std::clamp(endOffset, start, int(string.size()));
    return string.mid(start, end - start);
}

int TextViewAccessible::characterCount() const
{
    return int(reading().length());
}

// Finds the unit holding an offset, as a start and an end just past its last character, in reader
// offsets. The three text-at, text-before and text-after methods are built on it.
std::pair<int, int> TextViewAccessible::unitAt(int offset, QAccessible::TextBoundaryType boundaryType) const
{
    const TextViewReading& read = reading();
    const QString& text = read.text();
    const int length = int(text.size());
    offset = std::clamp(offset, 0, length);
    if (boundaryType == QAccessible::NoBoundary)
        return { 0, length };
    // Past the last character there is no unit, except that a line may still hold the caret there.
    if (offset == length && boundaryType != QAccessible::LineBoundary)
        return { length, length };
    switch (boundaryType) {
    case QAccessible::CharBoundary:
        return { offset, int(textboundaries::nextCharacterBoundary(text, offset)) };
    case QAccessible::WordBoundary: {
        // A break or a picture between words is a unit of its own.
        const TextRange word = textboundaries::wordRange(text, offset);
        // If the word found does not cover the offset, one character is given, so the unit still
        // contains the offset and a reader stepping forward moves on.
        if (!word.contains(offset))
            return { offset, int(textboundaries::nextCharacterBoundary(text, offset)) };
        return { int(word.location), int(word.end()) };
    }
    case QAccessible::SentenceBoundary: {
        // Every step is checked: the finder answers -1 past the last boundary.
        QTextBoundaryFinder finder(QTextBoundaryFinder::Sentence, text);
        finder.setPosition(offset);
        // An offset on a boundary is the start of its sentence. Stepping back from there would
        // give the sentence before it.
        qsizetype start = finder.isAtBoundary() ? offset : finder.toPreviousBoundary();
        // The search backwards may have moved the finder, so it is put back before the search
        // forwards.
        finder.setPosition(offset);
        qsizetype end = finder.toNextBoundary();
        start = start < 0 ? 0 : start;
        end = end < 0 || end <= offset ? length : end;
        return { int(start), int(end) };
    }
    case QAccessible::ParagraphBoundary: {
        const TextRange paragraph = textboundaries::paragraphRange(text, offset);
        return { int(paragraph.location), int(paragraph.end()) };
    }
    case QAccessible::LineBoundary: {
        // The line as laid out on the screen, its marker with its first line.
        LayoutManager* manager = view()->layoutManager();
        const qsizetype characters = view()->string().size();
        const qsizetype at = read.toView(offset);
        // After a final break the caret stands on an empty line that has no characters, and asking
        // for the last glyph would give the line above. With "ab" and a break, and no markers,
        // offset 3 therefore gives 3 and 3.
        if (!manager || characters == 0
            || (at >= characters && offset == length
                && textboundaries::isParagraphBreak(view()->string().at(characters - 1))))
            return { length, length };
        TextRange line;
        // At the end of a text without a final break, the last character stands in for the caret,
        // which gives the last line.
        manager->lineFragmentRectForGlyphAtIndex(std::min(at, characters - 1), &line);
        if (line.isEmpty())
            return { offset, offset };
        int start = int(read.toReader(line.location));
        for (const TextViewReading::Marker& marker : read.markers()) {
            // The mapped start lies at the item's first letter. If the line opens a marked
            // paragraph, the start moves back to the marker; wrapped lines further down keep
            // theirs.
            if (marker.paragraphStart == line.location)
                start = int(marker.readerStart);
        }
        // The last character is mapped and 1 added, instead of mapping the line's end. That end
        // may be the start of the next list item, whose reader offset would take in the next
        // marker as well.
        return { start, int(read.toReader(line.end() - 1)) + 1 };
    }
    case QAccessible::NoBoundary:
        break;
    }
    return { 0, length };
}

QString TextViewAccessible::textAtOffset(
    int offset, QAccessible::TextBoundaryType boundaryType, int* startOffset, int* endOffset) const
{
    const auto [start, end] = unitAt(offset, boundaryType);
    *startOffset = start;
    *endOffset = end;
    return reading().text().mid(start, end - start);
}

QString TextViewAccessible::textBeforeOffset(
    int offset, QAccessible::TextBoundaryType boundaryType, int* startOffset, int* endOffset) const
{
    const auto [start, end] = unitAt(offset, boundaryType);
    Q_UNUSED(end);
    if (start <= 0) {
        *startOffset = *endOffset = 0;
        return {};
    }
    // The character just before this unit belongs to the unit before it, so the search is repeated
    // there. For plain letters, offset 5 by character gives the unit from 4 to 5.
    return textAtOffset(start - 1, boundaryType, startOffset, endOffset);
}

QString TextViewAccessible::textAfterOffset(
    int offset, QAccessible::TextBoundaryType boundaryType, int* startOffset, int* endOffset) const
{
    const auto [start, end] = unitAt(offset, boundaryType);
    Q_UNUSED(start);
    const int length = characterCount();
    // An empty unit is refused along with the end of the text: its end is the offset itself, and
    // asking there again would bring back the same place.
    if (end >= length || end <= offset) {
        *startOffset = *endOffset = length;
        return {};
    }
    return textAtOffset(end, boundaryType, startOffset, endOffset);
}

// ---- Places on the screen ----

QRect TextViewAccessible::characterRect(int offset) const
{
    // The offset equal to the count is allowed, as the caret can stand there.
    if (offset < 0 || offset > characterCount() || !view()->isVisible())
        return {};
    const TextViewReading& read = reading();
    const qsizetype at = read.toView(offset);
    // A marker is part of the reader's text but not of the view's string, so it has no character
    // range to measure. It gets the caret's rect at the view offset it maps to, as does the end of
    // the text.
    const bool inMarker = read.markerAt(offset) != nullptr;
    const QRectF rect = inMarker || at >= view()->string().size()
        ? view()->insertionRectForCharacterIndex(at)
        : view()->firstRectForCharacterRange(TextRange(at, 1));
    return onScreen(*view(), rect);
}

int TextViewAccessible::offsetAtPoint(const QPoint& point) const
{
    const QPoint inViewport = view()->viewport()->mapFromGlobal(point);
    // A point outside the viewport is refused first, since the character lookup works on document
    // coordinates, where scrolled-out text has places too.
    if (!view()->viewport()->rect().contains(inViewport))
        return -1;
    const qsizetype at = view()->characterIndexForPoint(view()->documentPointFromViewport(inViewport));
    return int(reading().toReader(at));
}

void TextViewAccessible::scrollToSubstring(int startIndex, int endIndex)
{
    const qsizetype start = reading().toView(startIndex);
    // An end before the start is raised to it, which makes an empty range at the start rather than
    // one of negative length.
    const qsizetype end = reading().toView(std::max(startIndex, endIndex));
    view()->scrollRangeToVisible(TextRange(start, end - start));
}

// ---- Style runs ----

namespace {

// A list's marker format as a reader names the kind of list.
QString listKind(const QString& markerFormat)
{
    if (markerFormat.contains(QLatin1String("{check}")) || markerFormat.contains(QLatin1String("{box}")))
        return QStringLiteral("task");
    if (markerFormat.contains(QLatin1String("{disc}")) || markerFormat.contains(QLatin1String("{hyphen}")))
        return QStringLiteral("bullet");
    return QStringLiteral("number");
}

// A run's attributes in the text-attribute notation screen readers are
// given ("name:value;", the names the platform bridge passes on): font
// weight, style, size and family, underline, strike-through, a misspelled
// word, and ours for links and list items, where the run is one.
QString describeRun(const TextAttributes& attributes, bool misspelled)
{
    QStringList parts;
    const auto value = [&](const QString& name) { return attributes.value(name); };
    if (const QVariant font = value(AttributeName::font); font.canConvert<QFont>()) {
        const QFont shown = font.value<QFont>();
        parts << QStringLiteral("font-family:%1").arg(shown.family());
        // Qt answers -1 for the point size of a font set in pixels, and the size is then left out.
        if (shown.pointSizeF() > 0)
            parts << QStringLiteral("font-size:%1pt").arg(shown.pointSizeF());
        parts << QStringLiteral("font-weight:%1").arg(shown.bold() ? QStringLiteral("bold") : QStringLiteral("normal"));
        if (shown.italic())
            parts << QStringLiteral("font-style:italic");
    }
    // Any underline style but 0 is given as a single line, whatever its value; strike-through is
    // treated likewise.
    if (value(AttributeName::underlineStyle).toInt() != 0)
        parts << QStringLiteral("text-underline-type:single");
    if (value(AttributeName::strikethroughStyle).toInt() != 0)
        parts << QStringLiteral("text-line-through-type:single");
    if (misspelled)
        parts << QStringLiteral("invalid:spelling");
    if (const QVariant link = value(AttributeName::link); link.isValid()) {
        const QString address = link.canConvert<QUrl>() ? link.toUrl().toString() : link.toString();
        // A semicolon ends an attribute in this notation, so one inside an address is escaped:
        // "a;b" becomes "link:a%3Bb". The replacement changes its string in place and is therefore
        // done on a copy.
        if (!address.isEmpty())
            parts << QStringLiteral("link:%1").arg(QString(address).replace(QLatin1Char(';'), QStringLiteral("%3B")));
    }
    if (const QVariant style = value(AttributeName::paragraphStyle); style.canConvert<ParagraphStyle>()) {
        const ParagraphStyle paragraph = style.value<ParagraphStyle>();
        if (!paragraph.textLists.isEmpty()) {
            parts << QStringLiteral("list-item:%1").arg(listKind(paragraph.textLists.last().markerFormat));
            parts << QStringLiteral("list-level:%1").arg(paragraph.textLists.size());
        }
    }
    // The last attribute is closed by a semicolon as well, as in
    // "text-underline-type:single;invalid:spelling;". No attributes give an empty string and not a
    // lone semicolon.
    return parts.isEmpty() ? QString() : parts.join(QLatin1Char(';')) + QLatin1Char(';');
}

} // namespace

// Starts from the storage's run at the offset and narrows it until marker, spelling and style are
// the same throughout. The work is done in view offsets and converted at the end. The returned
// range starts out empty at the offset, which is what the early exit leaves.
QString TextViewAccessible::attributes(int offset, int* startOffset, int* endOffset) const
{
    *startOffset = offset;
    *endOffset = offset;
    const TextStorage* storage = view()->textStorage();
    const TextViewReading& read = reading();
    if (!storage || offset < 0 || offset >= read.length() || storage->length() == 0)
        return {};
    // A marker reads as one run in the style of its item's first letter.
    if (const TextViewReading::Marker* marker = read.markerAt(offset)) {
        *startOffset = int(marker->readerStart);
        *endOffset = int(marker->readerStart + marker->length);
        // The last item can be empty, with its paragraph starting at the storage's very end, so
        // the lookup steps back to the last character.
        const qsizetype at = std::min(marker->paragraphStart, storage->length() - 1);
        return describeRun(storage->attributesAt(at), false);
    }
    const qsizetype at = read.toView(offset);
    TextRange run;
    const TextAttributes& attributes = storage->attributesAt(at, &run);
    if (run.isNotFound() || !run.contains(at))
        run = TextRange(at, 1);
    // Markers read apart, and so do misspelled words.
    for (const TextViewReading::Marker& marker : read.markers()) {
        // A marker at the run's own start already lies before it, so only starts strictly inside
        // the run cut it. For a run from 0 to 20, place 12 and items starting at 5 and 15, the run
        // becomes 5 to 20 and then 5 to 15.
        if (marker.paragraphStart <= run.location || marker.paragraphStart >= run.end())
            continue;
        if (marker.paragraphStart <= at)
            run = TextRange(marker.paragraphStart, run.end() - marker.paragraphStart);
        else
            run = TextRange(run.location, marker.paragraphStart - run.location);
    }
    bool misspelled = false;
    // The misspelled word at the place becomes the run; words elsewhere cut it on their side. With
    // a run from 0 to 20, place 10 and wrong words at 3 to 6 and 14 to 18, what remains is 6 to
    // 14, not misspelled. At place 15 it is 14 to 18, misspelled.
    for (const TextRange& word : view()->misspelledRanges(run)) {
        if (word.contains(at)) {
            misspelled = true;
            run = run.intersection(word);
        } else if (word.location > at) {
            run = run.intersection(TextRange(run.location, word.location - run.location));
        } else if (word.end() <= at) {
            run = run.intersection(TextRange(word.end(), run.end() - word.end()));
        }
    }
    // The run must hold at least one character, because the end below is found from its last one.
    if (run.isEmpty())
        run = TextRange(at, 1);
    *startOffset = int(read.toReader(run.location));
    *endOffset = int(read.toReader(run.end() - 1)) + 1;
    return describeRun(attributes, misspelled);
}

void TextViewAccessible::installFactory()
{
    // A static local is initialised once, so the factory is installed on the first call and
    // further calls do nothing. Qt keeps the interface it has made for an object, so the call
    // belongs before the first question about a view.
    static const bool installed = [] {
        QAccessible::installFactory(&textViewFactory);
        return true;
    }();
    Q_UNUSED(installed);
}

} // namespace platform
