#pragma once
// What screen readers see of a text view: an editable text (or a read-only
// one) with the view's whole text as a reader gets it (list markers read
// before their items, TextViewReading.h), its caret, selection, lines,
// words and sentences, where each character is on screen, the runs of its
// styles with misspelled words marked, and each heading paragraph as a
// child of role heading. Qt's text interface (AT-SPI's Text on Linux).
// Installed as a factory the first time a text view is made.

#include <QAccessibleWidget>

#include <vector>

namespace platform {

class TextView;
class TextViewReading;

class TextViewAccessible : public QAccessibleWidget, public QAccessibleTextInterface {
public:
    explicit TextViewAccessible(TextView* view);
    ~TextViewAccessible() override;

    void* interface_cast(QAccessible::InterfaceType type) override;
    QAccessible::State state() const override;
    // The description: the view's own, else the list the caret's line is an
    // item of, with its level ("Bullet list item, level 2"), which the
    // platform bridge passes on where it drops a run's list attributes.
    QString text(QAccessible::Text kind) const override;
    // Tells readers of the caret line's new list description, if it changed.
    void tellCaretLine();

    // The view's child widgets, then its headings, then its links.
    int childCount() const override;
    QAccessibleInterface* child(int index) const override;
    int indexOfChild(const QAccessibleInterface* child) const override;

    // QAccessibleTextInterface
    void selection(int selectionIndex, int* startOffset, int* endOffset) const override;
    int selectionCount() const override;
    void addSelection(int startOffset, int endOffset) override;
    void removeSelection(int selectionIndex) override;
    void setSelection(int selectionIndex, int startOffset, int endOffset) override;
    int cursorPosition() const override;
    void setCursorPosition(int position) override;
    QString text(int startOffset, int endOffset) const override;
    QString textBeforeOffset(
        int offset, QAccessible::TextBoundaryType boundaryType, int* startOffset, int* endOffset) const override;
    QString textAfterOffset(
        int offset, QAccessible::TextBoundaryType boundaryType, int* startOffset, int* endOffset) const override;
    QString textAtOffset(
        int offset, QAccessible::TextBoundaryType boundaryType, int* startOffset, int* endOffset) const override;
    int characterCount() const override;
    QRect characterRect(int offset) const override;
    int offsetAtPoint(const QPoint& point) const override;
    void scrollToSubstring(int startIndex, int endIndex) override;
    QString attributes(int offset, int* startOffset, int* endOffset) const override;

    // Makes text views answer with this interface; safe to call often.
    static void installFactory();
    // One child per heading of the text, readers told of those that came or
    // went when `tellReaders`; then one per link.
    void syncHeadings(bool tellReaders) const;

private:
    TextView* view() const;
    const TextViewReading& reading() const;
    // The reader range of the `boundaryType` unit holding reader offset
    // `offset`; empty at the end of the text.
    std::pair<int, int> unitAt(int offset, QAccessible::TextBoundaryType boundaryType) const;

    mutable std::vector<QAccessible::Id> m_headings;
    mutable std::vector<QAccessible::Id> m_links;
    QString m_toldCaretLine;
};

} // namespace platform
