#pragma once
// A user activity: what the user is doing in the program (viewing or editing
// an entry), announced so that another device or the shortcuts intents could
// continue it. This system has no handoff service on Linux; an activity is a
// plain value that its consumers (the intents service) receive and turn back
// into the entries it refers to.

#include <QString>
#include <QUrl>
#include <QVariantMap>

#include <optional>

namespace platform {

class UserActivity {
public:
    explicit UserActivity(QString activityType)
        : m_activityType(std::move(activityType))
    {
    }

    const QString& activityType() const { return m_activityType; }

    const QString& title() const { return m_title; }
    void setTitle(const QString& title) { m_title = title; }

    // Absent until set; an activity may carry no user info at all.
    const std::optional<QVariantMap>& userInfo() const { return m_userInfo; }
    void setUserInfo(std::optional<QVariantMap> userInfo) { m_userInfo = std::move(userInfo); }

    const QUrl& webpageURL() const { return m_webpageURL; }
    void setWebpageURL(const QUrl& url) { m_webpageURL = url; }

    bool isEligibleForHandoff() const { return m_eligibleForHandoff; }
    void setEligibleForHandoff(bool eligible) { m_eligibleForHandoff = eligible; }

    bool operator==(const UserActivity& other) const = default;

private:
    QString m_activityType;
    QString m_title;
    std::optional<QVariantMap> m_userInfo;
    QUrl m_webpageURL;
    bool m_eligibleForHandoff = false;
};

} // namespace platform
