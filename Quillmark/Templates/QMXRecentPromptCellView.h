#pragma once
// One row of the recent prompts list: the prompt's text in the serif font,
// half opaque with a check mark once answered. A right click on an answered
// prompt offers the entries that answered it (selected in the journal
// window) and "Answer Again"; on an unanswered one it shows nothing.
//
// Main thread only.

#include "QMXKit/Extensions/QMXViewController.h"

#include <QList>
#include <QPointer>
#include <QWidget>

class QLabel;
class QMEntry;
class QMPrompt;
class QMPromptSchedule;
class QMenu;

// How a row asks its list to start an entry for a prompt, and finds the
// journal window's entry list.
class PromptDelegate {
public:
    virtual ~PromptDelegate() = default;
    virtual void createEntryFromPrompt(QMPrompt* prompt) = 0;
    virtual QMXFilter promptFilter() = 0;
};

class QMXRecentPromptCellView : public QWidget {
    Q_OBJECT
public:
    static inline const QString identifier = QStringLiteral("QMXRecentPromptCell");

    explicit QMXRecentPromptCellView(QWidget* parent = nullptr);

    QMPromptSchedule* promptSchedule() const { return m_promptSchedule; }
    // Stores it and fills the row.
    void setPromptSchedule(QMPromptSchedule* schedule);
    const QList<QMEntry*>& promptEntries() const { return m_promptEntries; }
    PromptDelegate* delegate() const { return m_delegate; }
    void setDelegate(PromptDelegate* delegate) { m_delegate = delegate; }

    QLabel* promptLabel() const { return m_promptLabel; }
    QLabel* promptCheckImageView() const { return m_promptCheckImageView; }
    bool isAnswered() const { return m_answered; }

    // The context menu as a right click makes it (the entries are fetched
    // again); empty for an unanswered prompt. The caller owns it.
    QMenu* makeContextMenu();
    void showEntries();
    void createEntryFromPrompt();

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    void popUpContextMenu();
    void fill();

    QMPromptSchedule* m_promptSchedule = nullptr;
    QList<QMEntry*> m_promptEntries;
    PromptDelegate* m_delegate = nullptr;
    QLabel* m_promptLabel = nullptr;
    QLabel* m_promptCheckImageView = nullptr;
    bool m_answered = false;
};
