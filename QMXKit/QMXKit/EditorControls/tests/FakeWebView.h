#pragma once
// A web view for tests of the views that show web content: it records what
// it was asked to load and answers the view's scripts from a table, and
// reports each load finished on the next turn of the event loop.

#include "platform/web/WebView.h"

#include <QTimer>

class FakeWebView : public platform::WebView {
public:
    explicit FakeWebView(const platform::WebViewSettings& settings, QWidget* parent)
        : WebView(parent)
        , settings(settings)
    {
    }

    platform::WebViewSettings settings;
    QList<QUrl> loads;
    QList<QMap<QByteArray, QByteArray>> headers;
    QStringList htmls;
    QStringList scripts;
    QMap<QString, QVariant> answers;
    // False: a page load never finishes (a site that does not answer).
    inline static bool finishesLoads = true;
    // What every view made answers where its own answers say nothing.
    inline static QMap<QString, QVariant> defaultAnswers;

    void load(const QUrl& url, const QMap<QByteArray, QByteArray>& requestHeaders) override
    {
        loads.append(url);
        headers.append(requestHeaders);
        m_url = url;
        if (finishesLoads)
            QTimer::singleShot(0, this, [this] { emit loadFinished(true); });
    }
    void setHtml(const QString& html) override
    {
        htmls.append(html);
        m_url = QUrl(QStringLiteral("about:blank"));
        QTimer::singleShot(0, this, [this] { emit loadFinished(true); });
    }
    void runJavaScript(const QString& script, std::function<void(const QVariant&)> done) override
    {
        scripts.append(script);
        const QVariant answer = answers.contains(script) ? answers.value(script) : defaultAnswers.value(script);
        QTimer::singleShot(0, this, [done, answer] { done(answer); });
    }
    QUrl url() const override { return m_url; }

    // Installs a factory of fakes; `made` lists what it made, in order.
    static void install()
    {
        made.clear();
        setFactory([](const platform::WebViewSettings& settings, QWidget* parent) -> platform::WebView* {
            auto* view = new FakeWebView(settings, parent);
            made.append(view);
            return view;
        });
    }
    static void uninstall()
    {
        setFactory({});
        made.clear();
        finishesLoads = true;
        defaultAnswers.clear();
    }
    inline static QList<FakeWebView*> made;

private:
    QUrl m_url;
};
