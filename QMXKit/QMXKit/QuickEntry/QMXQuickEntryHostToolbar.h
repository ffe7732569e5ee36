#pragma once
// The bar the extensions put over the quick entry: a close button on the
// leading side and a button that opens the entry in the application on the
// trailing side, flat, with the desktop's icons and their accessible names.
//
// Main thread only.

class QHBoxLayout;
class QPushButton;
class QWidget;

struct QMXQuickEntryHostToolbar {
    QWidget* bar = nullptr;
    QPushButton* closeButton = nullptr;
    QPushButton* popoutButton = nullptr;
};

QMXQuickEntryHostToolbar QMXMakeQuickEntryHostToolbar(QWidget* parent);
