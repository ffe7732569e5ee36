#pragma once
// A field of tag tokens: tags typed one after another, each ended by a comma
// or Return, shown as "tag, tag". The owner answers completions for the
// token being typed and decides which typed tokens are added.
//
// Main thread only.

#include <QLineEdit>
#include <QStringList>

#include <functional>

class QCompleter;
class QStringListModel;

class QMXTagTokenField : public QLineEdit {
    Q_OBJECT
public:
    explicit QMXTagTokenField(QWidget* parent = nullptr);

    // The tokens: the comma-separated pieces, trimmed, empty ones left out.
    QStringList tokens() const;
    void setTokens(const QStringList& tokens);

    // Names offered for the token being typed.
    using CompletionsProvider = std::function<QStringList(const QString& substring)>;
    void setCompletionsProvider(CompletionsProvider provider) { m_completions = std::move(provider); }
    // Asked with the tokens the user just ended; answers those to keep.
    using AddFilter = std::function<QStringList(const QStringList& tokens)>;
    void setAddFilter(AddFilter filter) { m_addFilter = std::move(filter); }

    // The token under the cursor (the text after the last comma before it).
    QString currentToken() const;

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    void refreshCompletions();
    void insertCompletion(const QString& completion);
    void endToken();

    QCompleter* m_completer = nullptr;
    QStringListModel* m_completionModel = nullptr;
    CompletionsProvider m_completions;
    AddFilter m_addFilter;
};
