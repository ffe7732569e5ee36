#pragma once
// Sets the automatic link-preview preference (and the preview service's
// address and token) on the shared core preferences for one test, and
// puts the earlier values back afterwards. Installs in-memory preferences
// when the process has none yet.

#include "core/foundation/Preferences/QMPrefs.h"

#include <gtest/gtest.h>

namespace previewtest {

class ScopedPreviewPrefs {
public:
    explicit ScopedPreviewPrefs(bool automaticPreviews, const QString& serviceURL = {}, const QString& token = {})
    {
        if (!QMPrefs::sharedPrefs()) {
            auto made = QMPrefs::createForTesting();
            EXPECT_TRUE(made.ok());
            if (made.ok())
                QMPrefs::setSharedPrefs(*made);
        }
        QMPrefs& prefs = QMPrefs::shared();
        m_automatic = prefs.autoExpandURLsForPreview();
        m_service = prefs.linkPreviewServiceURLString();
        m_token = prefs.linkPreviewServiceToken();
        prefs.setAutoExpandURLsForPreview(automaticPreviews);
        prefs.setLinkPreviewServiceURLString(serviceURL);
        prefs.setLinkPreviewServiceToken(token);
    }
    ~ScopedPreviewPrefs()
    {
        QMPrefs& prefs = QMPrefs::shared();
        prefs.setAutoExpandURLsForPreview(m_automatic);
        prefs.setLinkPreviewServiceURLString(m_service);
        prefs.setLinkPreviewServiceToken(m_token);
    }
    ScopedPreviewPrefs(const ScopedPreviewPrefs&) = delete;
    ScopedPreviewPrefs& operator=(const ScopedPreviewPrefs&) = delete;

private:
    bool m_automatic = false;
    QString m_service;
    QString m_token;
};

} // namespace previewtest
