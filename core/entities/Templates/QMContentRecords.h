#pragma once
// The records of the content service's answers: thin views over the answer's
// JSON maps. Records are built only from answers the GraphQL client accepted
// (or by tests), so the fields the selection declares non-null are present.
//
// Optional texts are absent when the key is missing, null or not a string;
// optional objects when the key is missing, null or not an object. Lists keep
// the answer's order and skip elements that are not objects.

#include "qmcoreentities_export.h"
#include <QList>
#include <QString>

#include <optional>

#include <nlohmann/json.hpp>

class QMTemplate;
class QMTemplateCategory;

struct QMCOREENTITIES_TESTING_EXPORT QMContentPromptRecord {
    nlohmann::json resultMap;

    QString id() const;
    std::optional<QString> content() const;
};

// A dailyPromptSchedules element of the PromptsAfterDate and PromptForDate
// answers (both select the same fields).
struct QMCOREENTITIES_TESTING_EXPORT QMContentScheduleRecord {
    nlohmann::json resultMap;

    QString id() const;
    // The service's date-time text.
    std::optional<QString> date() const;
    std::optional<QMContentPromptRecord> prompt() const;
};

struct QMCOREENTITIES_TESTING_EXPORT QMContentTemplateRecord {
    nlohmann::json resultMap;

    QString id() const;
    std::optional<QString> name() const;
    // The body as markdown.
    std::optional<QString> content() const;
    std::optional<QString> colorHex() const;
    // The image's id and url, when the record has an image.
    std::optional<std::pair<QString, QString>> image() const;

    // Copies the record onto a stored template, writing each attribute only
    // when it differs: title and galleryTemplateName from name, uuid and
    // galleryTemplateID from id, isSuggested on, isPlaceholder off, hexColor
    // and the image only when the record has them, and the body as the
    // rich-text document of the content's markdown made ready for use as a
    // template. Does not save. Call on the template's context queue.
    void update(QMTemplate& storedTemplate) const;
};

struct QMCOREENTITIES_TESTING_EXPORT QMContentCategoryRecord {
    nlohmann::json resultMap;

    QString id() const;
    std::optional<QString> name() const;
    QList<QMContentTemplateRecord> templates() const;

    // name (an absent name clears it) and uuid, each only when it differs.
    void update(QMTemplateCategory& category) const;
};

// The root lists of the answers' data.
QMCOREENTITIES_TESTING_EXPORT QList<QMContentScheduleRecord> dailyPromptSchedules(const nlohmann::json& data);
QMCOREENTITIES_TESTING_EXPORT QList<QMContentPromptRecord> prompts(const nlohmann::json& data);
QMCOREENTITIES_TESTING_EXPORT QList<QMContentCategoryRecord> categories(const nlohmann::json& data);

// The day string of a service date-time text: the text before its first
// "T", the whole text when it has none. No zone conversion.
QMCOREENTITIES_TESTING_EXPORT QString dayStringFromServiceDate(const QString& dateText);
