#pragma once
// The small sheet in which the user names the place of a location (a new
// region of the default radius centred on it), renames the region that
// already covers it, or deletes that region. Save is offered only while the
// name field holds text; every button closes the sheet. Saving goes
// through the context's save-if-possible, so a failed save is logged and
// the sheet closes all the same.
//
// Main thread; the location belongs to a main-queue context.

#include "qmxkit_export.h"
#include "platform/ui/ViewController.h"

#include <QPointer>

class QLabel;
class QLineEdit;
class QMLocation;
class QMNamedRegion;
class QPushButton;

class QMXKIT_TESTING_EXPORT QMXNamedRegionEditor : public platform::ViewController {
    Q_OBJECT
public:
    // `existingRegion` is the region that covers the location, if any.
    QMXNamedRegionEditor(QMLocation* location, QMNamedRegion* existingRegion, QObject* parent = nullptr);
    ~QMXNamedRegionEditor() override;

    QMLocation* location() const { return m_location; }
    QMNamedRegion* existingRegion() const { return m_existingRegion; }

    QLabel* titleLabel() const { return m_titleLabel; }
    QLabel* currentNameLabel() const { return m_currentNameLabel; }
    QLineEdit* textField() const { return m_textField; }
    QPushButton* deleteButton() const { return m_deleteButton; }
    QPushButton* saveButton() const { return m_saveButton; }
    QPushButton* cancelButton() const { return m_cancelButton; }

    void clickedSave();
    void clickedCancel();
    void clickedDelete();

    QWidget* initialFirstResponder() override;

protected:
    QWidget* loadView() override;
    void viewDidLoad() override;

private:
    void controlTextDidChange();

    QMLocation* m_location;
    QMNamedRegion* m_existingRegion;
    QLabel* m_titleLabel = nullptr;
    QLabel* m_currentNameLabel = nullptr;
    QLineEdit* m_textField = nullptr;
    QPushButton* m_deleteButton = nullptr;
    QPushButton* m_cancelButton = nullptr;
    QPushButton* m_saveButton = nullptr;
};
