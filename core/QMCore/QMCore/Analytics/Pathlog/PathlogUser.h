#pragma once
// The analytics package's user record, as the crash reporter is told it.

#include <QString>

#include <optional>

struct PathlogUser {
    std::optional<QString> userID;
    std::optional<QString> email;
    std::optional<QString> username;

    PathlogUser(std::optional<QString> userID, std::optional<QString> email, std::optional<QString> username)
        : userID(std::move(userID)), email(std::move(email)), username(std::move(username))
    {
    }
    explicit PathlogUser(QString email) : email(std::move(email)) {}
};
