#pragma once
// The find bar a text view shows above its text: the find field with the
// match count, previous and next, case matching, and a replace row.
// It only edits and signals; the text view finds and replaces.

#include "platform_textview_export.h"
#include <QWidget>

class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QToolButton;

namespace platform {

class PLATFORM_TEXTVIEW_TESTING_EXPORT FindBar : public QWidget {
    Q_OBJECT
public:
    explicit FindBar(QWidget* parent = nullptr);

    QLineEdit* findField() const { return m_findField; }
    QLineEdit* replaceField() const { return m_replaceField; }
    bool isReplaceShown() const;
    void setReplaceShown(bool shown);
    bool ignoresCase() const;
    void setIgnoresCase(bool ignores);
    // Shows "<current> of <total>", "<total> found" without a current
    // match, "Not found", or nothing for an empty find string.
    void setStatus(int current, int total, bool findStringEmpty);
    QString statusText() const;
    // Sets the field without signalling.
    void setFindString(const QString& string);

signals:
    void findStringEdited(const QString& string);
    void replaceStringEdited(const QString& string);
    void nextRequested();
    void previousRequested();
    void replaceRequested();
    void replaceAllRequested();
    void doneRequested();
    void ignoresCaseToggled(bool ignores);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QLineEdit* m_findField = nullptr;
    QLineEdit* m_replaceField = nullptr;
    QLabel* m_status = nullptr;
    QToolButton* m_matchCase = nullptr;
    QCheckBox* m_replaceToggle = nullptr;
    QWidget* m_replaceRow = nullptr;
};

} // namespace platform
