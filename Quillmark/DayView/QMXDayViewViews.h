#pragma once
// The items of the day pages: photo items with one to four picture slots,
// the disclosure rows (on this day, and the permission prompts), the events
// item with its rows, and the centred label of the on-this-day view. Each
// item is a rounded card; the page fills the labels and stacks and hands
// over data, the items decide only what is theirs: which picture goes into
// which slot and how a row shows its permission state. The map items are in
// QMXDayViewMapCells.
//
// Main thread only.

#include <QImage>
#include <QList>
#include <QWidget>

#include <optional>

class PlainColorView;
class QLabel;
class QVBoxLayout;
class ScaleAspectFillImageView;

// A card with an icon and a title in its first row and a chevron at its
// right; what lies below is the item's.
class QMXDayViewItem : public QWidget {
    Q_OBJECT
public:
    explicit QMXDayViewItem(QWidget* parent = nullptr);

    PlainColorView* cardView() const { return m_card; }
    QLabel* headerIconImageView() const { return m_headerIcon; }
    QLabel* headerLabel() const { return m_headerLabel; }
    QLabel* disclosureIndicatorImageView() const { return m_disclosure; }
    // Sets the icon by its name (QMXDayViewIcon).
    void setHeaderIconNamed(const QString& name);
    void setHeaderTitle(const QString& title);

Q_SIGNALS:
    // The card was clicked (released inside).
    void clicked();

protected:
    // The area under the header row that the item fills.
    QVBoxLayout* contentLayout() const { return m_content; }
    QLayout* headerRow() const { return m_headerRow; }
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    PlainColorView* m_card = nullptr;
    QLabel* m_headerIcon = nullptr;
    QLabel* m_headerLabel = nullptr;
    QLabel* m_disclosure = nullptr;
    QVBoxLayout* m_content = nullptr;
    QLayout* m_headerRow = nullptr;
};

// The day's photos in one to four slots side by side, with "+ 5" beside the
// title.
class QMXDayViewMediaCell : public QMXDayViewItem {
    Q_OBJECT
public:
    QMXDayViewMediaCell(int slotCount, QWidget* parent);

    const QList<ScaleAspectFillImageView*>& contentImageViews() const { return m_slots; }
    QLabel* countLabel() const { return m_countLabel; }
    // Slot k shows image k when there is one; every other slot is cleared,
    // so a reused item never keeps another day's pictures.
    void showImages(const std::optional<QList<QImage>>& images);

private:
    QList<ScaleAspectFillImageView*> m_slots;
    QLabel* m_countLabel = nullptr;
};

class QMXDayViewOneMediaCell : public QMXDayViewMediaCell {
    Q_OBJECT
public:
    explicit QMXDayViewOneMediaCell(QWidget* parent = nullptr)
        : QMXDayViewMediaCell(1, parent)
    {
    }
};
class QMXDayViewTwoMediaCell : public QMXDayViewMediaCell {
    Q_OBJECT
public:
    explicit QMXDayViewTwoMediaCell(QWidget* parent = nullptr)
        : QMXDayViewMediaCell(2, parent)
    {
    }
};
class QMXDayViewThreeMediaCell : public QMXDayViewMediaCell {
    Q_OBJECT
public:
    explicit QMXDayViewThreeMediaCell(QWidget* parent = nullptr)
        : QMXDayViewMediaCell(3, parent)
    {
    }
};
class QMXDayViewFourMediaCell : public QMXDayViewMediaCell {
    Q_OBJECT
public:
    explicit QMXDayViewFourMediaCell(QWidget* parent = nullptr)
        : QMXDayViewMediaCell(4, parent)
    {
    }
};

// The one-item-per-media-count choice: 1, 2, 3 or four slots for more; null
// for no media.
QMXDayViewMediaCell* QMXMakeDayViewMediaCell(int mediaCount, QWidget* parent);

// A title with a description under it: the on-this-day row (granted: a
// chevron) and the permission prompts (not granted: "Enable" instead).
class QMXDayViewMultilineDisclosureCell : public QMXDayViewItem {
    Q_OBJECT
public:
    explicit QMXDayViewMultilineDisclosureCell(QWidget* parent = nullptr);

    QLabel* descriptionLabel() const { return m_descriptionLabel; }
    QLabel* enableLabel() const { return m_enableLabel; }
    bool hasPermission() const { return m_hasPermission; }
    void updatePermission(bool granted);
    // The description's right margin: 37 beside the chevron, 16 without.
    int descriptionTrailingInset() const { return m_descriptionTrailingInset; }

private:
    QLabel* m_descriptionLabel = nullptr;
    QLabel* m_enableLabel = nullptr;
    QVBoxLayout* m_descriptionBox = nullptr;
    bool m_hasPermission = true;
    int m_descriptionTrailingInset = 37;
};

// A title over a stack of rows (the day's events).
class QMXDayViewMulticolumnDisclosureCell : public QMXDayViewItem {
    Q_OBJECT
public:
    explicit QMXDayViewMulticolumnDisclosureCell(QWidget* parent = nullptr);

    QVBoxLayout* verticalStackView() const { return m_stack; }

private:
    QVBoxLayout* m_stack = nullptr;
};

// A row of a stack: a fixed 75-point time and a text, both 12 points in
// "Label Color".
QWidget* QMXMakeDayViewTimeRow(const QString& time, const QString& text, QWidget* parent = nullptr);
// Removes and deletes every row of the stack.
void QMXClearDayViewStack(QVBoxLayout* stack);

// A centred text on a plain background (the on-this-day view's messages).
class QMXCenteredLabelCollectionViewCell : public QWidget {
    Q_OBJECT
public:
    explicit QMXCenteredLabelCollectionViewCell(QWidget* parent = nullptr);

    PlainColorView* backgroundView() const { return m_background; }
    QLabel* label() const { return m_label; }

private:
    PlainColorView* m_background = nullptr;
    QLabel* m_label = nullptr;
};
