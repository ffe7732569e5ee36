// A text view for screen readers: its text, caret, selections and state through Qt's text
// interface.
#include "platform/textview/TextViewAccessible.h"

#include "platform/text/TextStorage.h"
#include "platform/text/TextValues.h"
#include "platform/textview/TextView.h"

#include <QFont>
#include <QStringList>
#include <QUrl>

#include <algorithm>

namespace platform {

namespace {

QAccessibleInterface* textViewFactory(const QString& className, QObject* object)
{
    Q_UNUSED(className);
    if (auto* view = qobject_cast<TextView*>(object))
        return new TextViewAccessible(view);
    return nullptr;
}

} // namespace

TextViewAccessible::TextViewAccessible(TextView* view)
    : QAccessibleWidget(view, QAccessible::EditableText)
{
}

TextView* TextViewAccessible::view() const
{
    return static_cast<TextView*>(widget());
}

void* TextViewAccessible::interface_cast(QAccessible::InterfaceType type)
{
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

void TextViewAccessible::selection(int selectionIndex, int* startOffset, int* endOffset) const
{
    *startOffset = *endOffset = 0;
    const TextRange range = view()->selectedRange();
    if (selectionIndex != 0 || range.isNotFound() || range.isEmpty())
        return;
    *startOffset = int(range.location);
    *endOffset = int(range.end());
}

int TextViewAccessible::selectionCount() const
{
    const TextRange range = view()->selectedRange();
    return range.isNotFound() || range.isEmpty() ? 0 : 1;
}

void TextViewAccessible::addSelection(int startOffset, int endOffset)
{
    setSelection(0, startOffset, endOffset);
}

void TextViewAccessible::removeSelection(int selectionIndex)
{
    if (selectionIndex == 0)
        setCursorPosition(cursorPosition());
}

void TextViewAccessible::setSelection(int selectionIndex, int startOffset, int endOffset)
{
    if (selectionIndex != 0)
        return;
    const int count = characterCount();
    const int start = std::clamp(std::min(startOffset, endOffset), 0, count);
    const int end = std::clamp(std::max(startOffset, endOffset), 0, count);
    view()->setSelectedRange(TextRange(start, end - start));
}

int TextViewAccessible::cursorPosition() const
{
    const TextRange range = view()->selectedRange();
    return range.isNotFound() ? 0 : int(range.end());
}

void TextViewAccessible::setCursorPosition(int position)
{
    view()->setSelectedRange(TextRange(std::clamp(position, 0, characterCount()), 0));
}

QString TextViewAccessible::text(int startOffset, int endOffset) const
{
    const QString string = view()->string();
    const int start = std::clamp(startOffset, 0, int(string.size()));
    const int end = endOffset < 0 ? int(string.size()) : std::clamp(endOffset, start, int(string.size()));
    return string.mid(start, end - start);
}

int TextViewAccessible::characterCount() const
{
    return int(view()->string().size());
}

QRect TextViewAccessible::characterRect(int offset) const
{
    Q_UNUSED(offset);
    return {};
}

int TextViewAccessible::offsetAtPoint(const QPoint& point) const
{
    Q_UNUSED(point);
    return -1;
}

void TextViewAccessible::scrollToSubstring(int startIndex, int endIndex)
{
    view()->scrollRangeToVisible(TextRange(startIndex, std::max(0, endIndex - startIndex)));
}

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
// given ("name:value;", as the platform bridge expects): font weight,
// style, size and family, underline, strike-through, and ours for links
// and list items, where the run is one.
QString describeRun(const TextAttributes& attributes)
{
    QStringList parts;
    const auto value = [&](const QString& name) { return attributes.value(name); };
    if (const QVariant font = value(AttributeName::font); font.canConvert<QFont>()) {
        const QFont shown = font.value<QFont>();
        parts << QStringLiteral("font-family:%1").arg(shown.family());
        if (shown.pointSizeF() > 0)
            parts << QStringLiteral("font-size:%1pt").arg(shown.pointSizeF());
        parts << QStringLiteral("font-weight:%1").arg(shown.bold() ? QStringLiteral("bold") : QStringLiteral("normal"));
        if (shown.italic())
            parts << QStringLiteral("font-style:italic");
    }
    if (value(AttributeName::underlineStyle).toInt() != 0)
        parts << QStringLiteral("text-underline-style:solid");
    if (value(AttributeName::strikethroughStyle).toInt() != 0)
        parts << QStringLiteral("text-line-through-type:single");
    if (const QVariant link = value(AttributeName::link); link.isValid()) {
        const QString address = link.canConvert<QUrl>() ? link.toUrl().toString() : link.toString();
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
    return parts.isEmpty() ? QString() : parts.join(QLatin1Char(';')) + QLatin1Char(';');
}

} // namespace

QString TextViewAccessible::attributes(int offset, int* startOffset, int* endOffset) const
{
    *startOffset = offset;
    *endOffset = offset;
    const TextStorage* storage = view()->textStorage();
    if (!storage || offset < 0 || offset >= storage->length())
        return {};
    TextRange run;
    const TextAttributes& attributes = storage->attributesAt(offset, &run);
    if (!run.isNotFound()) {
        *startOffset = int(run.location);
        *endOffset = int(run.end());
    }
    return describeRun(attributes);
}

void TextViewAccessible::installFactory()
{
    static const bool installed = [] {
        QAccessible::installFactory(&textViewFactory);
        return true;
    }();
    Q_UNUSED(installed);
}

} // namespace platform
