#pragma once
// The cell of the sidebar's fixed rows (Today, On This Day, Trash, Settings,
// Sign In): a main text and, at the trailing edge, a detail text (a count).

#include "Quillmark/Sidebar/QMXSideMenuRoundedCellView.h"

class QLabel;

class QMXSideMenuBasicCellView : public QMXSideMenuRoundedCellView {
    Q_OBJECT
public:
    explicit QMXSideMenuBasicCellView(QWidget* parent = nullptr);

    QLabel* basicTextField() const { return m_basic; }
    QLabel* detailTextField() const { return m_detail; }
    bool isEnabled() const { return m_enabled; }
    void setEnabled(bool enabled) { m_enabled = enabled; }
    // On the focused table's selection fill (the Trash row while selected):
    // both texts in the highlighted text colour.
    bool isEmphasized() const { return m_emphasized; }
    void setEmphasized(bool emphasized);

private:
    void refreshColours();

    QLabel* m_basic;
    QLabel* m_detail;
    bool m_enabled = true;
    bool m_emphasized = false;
};
