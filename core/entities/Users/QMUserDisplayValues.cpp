// Values derived from the user's stored fields for display: the sign-in
// methods as typed values, the profile colour and the initials.

#include "core/entities/Users/QMUser.h"

#include "core/foundation/Appearance/QMParticipantColors.h"
#include "core/entities/Users/QMUserStoredLists.h"

#include <QRegularExpression>
#include <QTextBoundaryFinder>

namespace {

QString firstGrapheme(QStringView text)
{
    if (text.isEmpty())
        return QString();
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text.data(), int(text.size()));
    const qsizetype end = finder.toNextBoundary();
    return text.first(end > 0 ? end : text.size()).toString();
}

// Words of letters (with inner apostrophes, hyphens and dots) only; a name
// with digits, symbols or a single word is no person name we can split.
bool isNameWord(QStringView word)
{
    if (word.isEmpty() || !word.front().isLetter())
        return false;
    for (const QChar character : word) {
        if (!character.isLetter() && !character.isMark() && character != u'\'' && character != u'\u2019'
            && character != u'-' && character != u'.')
            return false;
    }
    return true;
}

bool isNameSuffix(QStringView word)
{
    static const QStringList suffixes {
        QStringLiteral("jr"),
        QStringLiteral("jr."),
        QStringLiteral("sr"),
        QStringLiteral("sr."),
        QStringLiteral("ii"),
        QStringLiteral("iii"),
        QStringLiteral("iv"),
        QStringLiteral("phd"),
        QStringLiteral("md"),
    };
    return suffixes.contains(word.toString().toLower());
}

bool isNamePrefix(QStringView word)
{
    static const QStringList prefixes {
        QStringLiteral("mr"),
        QStringLiteral("mr."),
        QStringLiteral("mrs"),
        QStringLiteral("mrs."),
        QStringLiteral("ms"),
        QStringLiteral("ms."),
        QStringLiteral("dr"),
        QStringLiteral("dr."),
        QStringLiteral("prof"),
        QStringLiteral("prof."),
        QStringLiteral("sir"),
    };
    return prefixes.contains(word.toString().toLower());
}

// The abbreviated form of a Western "Given [Middle…] Family"
// name: the first grapheme of the given name and of the family name. Nothing
// when the text does not split into a given and a family name.
std::optional<QString> abbreviatedName(const QString& displayName)
{
    QStringList words = displayName.split(QRegularExpression(QStringLiteral("\\s+")), Qt::SkipEmptyParts);
    // "Family, Given" puts the family name first.
    bool familyFirst = false;
    if (words.size() >= 2 && words.first().endsWith(u',')) {
        words.first().chop(1);
        familyFirst = true;
    }
    if (!familyFirst) {
        while (!words.isEmpty() && isNamePrefix(words.first()))
            words.removeFirst();
        while (!words.isEmpty() && isNameSuffix(words.last()))
            words.removeLast();
    }
    if (words.size() < 2)
        return std::nullopt;
    for (const QString& word : words) {
        if (!isNameWord(word))
            return std::nullopt;
    }
    // Middle names do not appear in the abbreviation.
    const QString& given = familyFirst ? words.at(1) : words.first();
    const QString& family = familyFirst ? words.first() : words.last();
    return firstGrapheme(given) + firstGrapheme(family);
}

} // namespace

QList<QMUserAuthType> QMUser::typedAuthTypes()
{
    const QMUserStoredStringList stored = QMUserReadStoredStringList(valueForKey(QMUserAttributes::authTypes()));
    QList<QMUserAuthType> types;
    if (stored.state != QMUserStoredListState::Present)
        return types;
    for (const QString& value : stored.values)
        types.append(QMUserAuthType { value });
    return types;
}

bool QMUser::isAuthorizedWithType(const QMUserAuthType& type)
{
    const QMUserStoredStringList stored = QMUserReadStoredStringList(valueForKey(QMUserAttributes::authTypes()));
    return stored.state == QMUserStoredListState::Present && stored.values.contains(type.rawValue);
}

QColor QMUser::profileColor()
{
    const QString name = profileColorName();
    if (!name.isNull()) {
        if (const std::optional<QColor> color = participantColor(name))
            return *color;
    }
    return defaultParticipantColor();
}

QString QMUser::displayInitials()
{
    const QString stored = initials();
    if (!stored.isNull())
        return stored;
    const QString name = displayName();
    if (name.isNull())
        return QStringLiteral("");
    if (const std::optional<QString> abbreviated = abbreviatedName(name))
        return *abbreviated;
    return firstGrapheme(name);
}
