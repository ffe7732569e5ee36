#pragma once
// The cell of a journal row (and of All Entries, which has no journal): the
// colour swatch, the name, the sort-by-edit-date icon and the entry count,
// a hover background, and the journal's context menu on a right-click or
// Control-click, with an outline round the row while that menu is open
// (unless the row is selected).
//
// The context menus themselves belong to the window's journal menus; the
// window installs them with setJournalMenuProvider.
//
// Main thread only.

#include "core/entities/Journals/JournalSortMode.h"

#include "Quillmark/Sidebar/QMXSideMenuRoundedCellView.h"

#include <QImage>
#include <QList>
#include <QLocale>

#include <functional>

class PlainColorView;
class QLabel;
class QMJournal;
class QMenu;

namespace platform {
class ManagedObjectContext;
}

class QMXSideMenuJournalCellView : public QMXSideMenuRoundedCellView {
    Q_OBJECT
public:
    enum class BackgroundStyle { normal, emphasized };
    // The context menu for `journals` (parented to `parent`); null: none.
    using JournalMenuProvider = std::function<QMenu*(const QList<QMJournal*>& journals, QWidget* parent)>;

    explicit QMXSideMenuJournalCellView(QWidget* parent = nullptr);

    static void setJournalMenuProvider(JournalMenuProvider provider);
    static const JournalMenuProvider& journalMenuProvider();

    // The 12 by 12 point swatch: a rounded square (radius 3) in the
    // journal's colour, grey 0x363636 without a journal or colour.
    static QImage journalIconImage(QMJournal* journal);

    QMJournal* journal() const { return m_journal; }
    // A different journal (or none) renews the swatch and refreshes.
    void setJournal(QMJournal* journal);
    // Without the cell's own rule (the All Entries row).
    void setJournalDirectly(QMJournal* journal) { m_journal = journal; }
    platform::ManagedObjectContext* context() const { return m_context; }
    void setContext(platform::ManagedObjectContext* context) { m_context = context; }
    quint64 entryCount() const { return m_entryCount; }
    void setEntryCount(quint64 count) { m_entryCount = count; }
    bool isEnabled() const { return m_enabled; }
    void setEnabled(bool enabled) { m_enabled = enabled; }
    QMJournalCellImageType imageType() const { return m_imageType; }
    bool drawOutline() const { return m_drawOutline; }
    BackgroundStyle backgroundStyle() const { return m_backgroundStyle; }
    void setBackgroundStyle(BackgroundStyle style);

    // Texts, icon and colours from the current state.
    void refreshDisplay();
    // Opens the context menu at the cell's lower left.
    void showJournalMenu();

    PlainColorView* hoverPlainColorView() const { return m_hover; }
    QLabel* journalNameTextField() const { return m_name; }
    QLabel* entryCountTextField() const { return m_count; }
    QLabel* journalColorImage() const { return m_swatch; }
    QLabel* journalIconImage() const { return m_icon; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void setSwatch(QMJournal* journal);
    void menuWillOpen();
    void menuDidClose();

    PlainColorView* m_hover;
    QLabel* m_name;
    QLabel* m_count;
    QLabel* m_swatch;
    QLabel* m_icon;
    QMJournalCellImageType m_imageType = QMJournalCellImageType::none;
    QMJournal* m_journal = nullptr;
    QLocale m_numberFormatter;
    platform::ManagedObjectContext* m_context = nullptr;
    bool m_enabled = true;
    quint64 m_entryCount = 0;
    bool m_drawOutline = false;
    bool m_hovered = false;
    BackgroundStyle m_backgroundStyle = BackgroundStyle::normal;
};
