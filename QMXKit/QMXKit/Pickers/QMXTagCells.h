#pragma once
// The rows of the tag picker: the lower list's cell (name, subtitle, count),
// the upper list's cell (with a remove button and an optional state button
// whose image shows a mixed or checked state), and the row background both
// lists paint (a control-coloured row with a separator along its bottom, a
// blue gradient when selected).
//
// Main thread only.

#include "qmxkit_export.h"
#include <QLabel>
#include <QPointer>
#include <QToolButton>
#include <QWidget>

class QMXTagCellSelectedView;

class QMXKIT_TESTING_EXPORT QMXTagCellView : public QWidget {
    Q_OBJECT
public:
    explicit QMXTagCellView(QWidget* parent = nullptr);

    QLabel* tagNameTextField() const { return m_name; }
    QLabel* tagSubtitleTextField() const { return m_subtitle; }
    QLabel* countTextField() const { return m_count; }
    // The palette's dimmer text when the item is already chosen, else its
    // text colour.
    void setAlreadyChosen(bool chosen);

private:
    QPointer<QLabel> m_name;
    QPointer<QLabel> m_subtitle;
    QPointer<QLabel> m_count;
};

class QMXKIT_TESTING_EXPORT QMXTagCellSelectedViewDelegate {
public:
    virtual ~QMXTagCellSelectedViewDelegate() = default;
    virtual void tagSelectedCellViewDidUnselect(QMXTagCellSelectedView* cell) = 0;
    virtual void tagSelectedCellViewDidClickStateButton(QMXTagCellSelectedView* cell) = 0;
};

class QMXKIT_TESTING_EXPORT QMXTagCellSelectedView : public QWidget {
    Q_OBJECT
public:
    // The state button's states.
    static constexpr int kStateMixed = -1;
    static constexpr int kStateOff = 0;

    explicit QMXTagCellSelectedView(QWidget* parent = nullptr);

    QMXTagCellSelectedViewDelegate* delegate = nullptr;
    QLabel* tagTitleTextField() const { return m_title; }
    QLabel* countTextField() const { return m_count; }
    QLabel* subtitleField() const { return m_subtitle; }
    QToolButton* stateButton() const { return m_stateButton; }
    QToolButton* deselectButton() const { return m_deselectButton; }

    // The state button's state and image: "popover-tags-mixed" for the mixed
    // state, "popover-tags-check" for any other.
    void setState(int state);
    int state() const { return m_state; }
    QString stateImageName() const;
    // The row's item, so that a reader hears what each button does to
    // which item ("Remove Tag solo"); a tag or another kind (a place).
    void setItemName(const QString& name, bool isTag);

    void unselectButtonClicked();
    void stateButtonClicked();

private:
    void nameButtons();

    QPointer<QLabel> m_title;
    QPointer<QLabel> m_count;
    QPointer<QLabel> m_subtitle;
    QPointer<QToolButton> m_stateButton;
    QPointer<QToolButton> m_deselectButton;
    int m_state = kStateOff;
    QString m_itemName;
    bool m_itemIsTag = true;
};

// The row background of both lists.
class QMXKIT_TESTING_EXPORT QMXTagRowView : public QWidget {
    Q_OBJECT
public:
    explicit QMXTagRowView(QWidget* content, QWidget* parent = nullptr);

    void setSelected(bool selected);
    bool isSelected() const { return m_selected; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    bool m_selected = false;
};
