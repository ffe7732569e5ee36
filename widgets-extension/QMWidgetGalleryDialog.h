#pragma once
// "Add Widget": the four widgets with their descriptions, a choice of the
// sizes the chosen one comes in and a live preview of it on the store's
// data; or, for a placed widget, "Edit Widget" with the size alone (the
// widgets have no other settings).
//
// Main thread only.

#include "widgets/QMWidgetConfiguration.h"

#include <QDialog>
#include <QList>

#include <optional>

class QButtonGroup;
class QDialogButtonBox;
class QLabel;
class QListWidget;
class QRadioButton;

class QMWidgetGalleryDialog : public QDialog {
    Q_OBJECT
public:
    // The gallery over `configurations` (those offered in no family left out).
    QMWidgetGalleryDialog(QList<QMWidgetConfiguration> configurations, QWidget* parent = nullptr);
    // The settings of a placed widget of `configuration`, now in `family`.
    QMWidgetGalleryDialog(QMWidgetConfiguration configuration, QMWidgetFamily family, QWidget* parent = nullptr);

    // The chosen widget's kind and size.
    QString chosenKind() const;
    QMWidgetFamily chosenFamily() const;
    void choose(const QString& kind, QMWidgetFamily family);

    QListWidget* widgetList() const { return m_list; }
    QWidget* preview() const { return m_preview; }
    const QList<QRadioButton*>& familyButtons() const { return m_familyButtons; }

    static QString familyTitle(QMWidgetFamily family);

private:
    void build(bool editing);
    void chosenWidgetChanged();
    void refreshPreview();
    const QMWidgetConfiguration* chosenConfiguration() const;

    QList<QMWidgetConfiguration> m_configurations;
    QListWidget* m_list = nullptr;
    QLabel* m_description = nullptr;
    QWidget* m_previewFrame = nullptr;
    QWidget* m_preview = nullptr;
    QButtonGroup* m_familyGroup = nullptr;
    QList<QRadioButton*> m_familyButtons;
    QWidget* m_familyRow = nullptr;
    quint64 m_previewRequest = 0;
};
