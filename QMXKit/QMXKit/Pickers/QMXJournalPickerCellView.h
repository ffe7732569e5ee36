#pragma once
// The row of a journal list: the cell (name in the journal's colour, the
// entry count, a lock for an encrypted journal, and optional pop-out
// button, drag handle, checkbox and info button) and the row view around
// it, which fills itself with the journal's colour while selected or under
// the pointer (the cell's texts then turn white) and can draw a separator.
// The journal picker uses both; so does the journal preferences table,
// with the drag handle, the info button and separators on.
//
// The cell keeps its own copy of the option and redraws its count when
// that copy's count changes.
//
// Main thread only.

#include "qmxkit_export.h"
#include "QMXKit/Pickers/QMXJournalPickerOption.h"

#include <QColor>
#include <QPointer>
#include <QWidget>

#include <functional>

class QCheckBox;
class QLabel;
class QMenu;
class QToolButton;

class QMXKIT_EXPORT QMXJournalPickerCellView : public QWidget {
    Q_OBJECT
public:
    explicit QMXJournalPickerCellView(QWidget* parent = nullptr);
    ~QMXJournalPickerCellView() override;

    static QString tableCellIdentifier() { return QStringLiteral("QMXJournalOptionCell"); }
    // The grey of the count on an ordinary row.
    static QColor countColor() { return QColor(0xCA, 0xCA, 0xCA); }

    // Null before an option is set; the cell's own copy.
    QMXJournalPickerOption* option() const { return m_option.get(); }
    void setOption(const QMXJournalPickerOption& option);

    QColor textColor() const { return m_textColor; }
    // Texts drawn white (the row is filled with the journal's colour).
    bool isEmphasized() const { return m_emphasized; }
    void setEmphasized(bool emphasized);

    bool showPopoutButton() const { return m_showPopoutButton; }
    void setShowPopoutButton(bool show);
    bool showDragAndDropIcon() const { return m_showDragAndDropIcon; }
    void setShowDragAndDropIcon(bool show);
    bool showJournalCheckbox() const { return m_showJournalCheckbox; }
    void setShowJournalCheckbox(bool show);
    bool showJournalInfoButton() const { return m_showJournalInfoButton; }
    void setShowJournalInfoButton(bool show);
    bool journalChecked() const;
    void setJournalChecked(bool checked);

    // The row's context menu; none without a provider.
    std::function<QMenu*(QMXJournalPickerCellView& cell)> contextMenuProvider;

    QLabel* journalNameTextField() const { return m_nameField; }
    QLabel* countTextField() const { return m_countField; }
    QLabel* encryptedIcon() const { return m_encryptedIcon; }
    QLabel* dragAndDropIcon() const { return m_dragIcon; }
    QToolButton* popoutButton() const { return m_popoutButton; }
    QCheckBox* journalCheckbox() const { return m_checkbox; }
    QToolButton* journalInfoButton() const { return m_infoButton; }

signals:
    void popoutButtonSelected(QMXJournalPickerCellView* cell);
    void journalCheckboxSelected(QMXJournalPickerCellView* cell);
    void infoButtonSelected(QMXJournalPickerCellView* cell);

protected:
    void contextMenuEvent(QContextMenuEvent* event) override;

private:
    void updateCount();
    void updateTextColors();

    std::shared_ptr<QMXJournalPickerOption> m_option;
    QColor m_textColor;
    bool m_emphasized = false;
    bool m_showPopoutButton = false;
    bool m_showDragAndDropIcon = false;
    bool m_showJournalCheckbox = false;
    bool m_showJournalInfoButton = false;
    QLabel* m_dragIcon = nullptr;
    QCheckBox* m_checkbox = nullptr;
    QLabel* m_nameField = nullptr;
    QLabel* m_encryptedIcon = nullptr;
    QLabel* m_countField = nullptr;
    QToolButton* m_popoutButton = nullptr;
    QToolButton* m_infoButton = nullptr;
};

class QMXKIT_EXPORT QMXJournalPickerRowView : public QWidget {
    Q_OBJECT
public:
    explicit QMXJournalPickerRowView(QWidget* parent = nullptr);

    static QString rowIdentifier() { return QStringLiteral("QMXJournalPickerRowView"); }

    // The cell inside the row (made with the row).
    QMXJournalPickerCellView* cellView() const { return m_cell; }
    QMXJournalPickerOption* option() const { return m_cell->option(); }
    void applyOption(const QMXJournalPickerOption& option);

    // The option's colour.
    QColor selectionAndHighlightColor() const;
    bool isSelected() const { return m_selected; }
    void setSelected(bool selected);
    bool mouseInside() const { return m_mouseInside; }
    void setMouseInside(bool inside);
    bool drawSeparator() const { return m_drawSeparator; }
    void setDrawSeparator(bool draw);
    // The separator's colour (the application's hairline by default grey).
    void setSeparatorColor(const QColor& color);
    // No fill for a selection (the list shows none).
    void setHighlightsSelection(bool highlights);

protected:
    void paintEvent(QPaintEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;
    // Clicks on the row itself (not on its buttons) go on to the list around
    // it, so the list selects, opens and drags as it would without a row
    // widget. They go on as Qt delivered them: a copy of a press would
    // keep Qt from seeing the next one as the second of a double-click.
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;

private:
    void updateEmphasis();

    QMXJournalPickerCellView* m_cell;
    bool m_selected = false;
    bool m_mouseInside = false;
    bool m_drawSeparator = false;
    bool m_highlightsSelection = true;
    QColor m_separatorColor = QColor(0xE4, 0xE4, 0xE4);
};
