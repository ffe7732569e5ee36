// The process-wide key names of an entry's computed attachment sets, readable and writable from any
// thread.
#include "core/entities/Entries/Media/QMEntryComputedProperties.h"

#include <mutex>

namespace {

// One mutex guards the four strings together, so a reader can't copy a QString while another
// thread assigns it. The literals below apply until a setter replaces one for the whole process.
struct Names {
    std::mutex lock;
    QString photos = QStringLiteral("photos");
    QString videos = QStringLiteral("videos");
    QString audios = QStringLiteral("audios");
    QString pdfAttachments = QStringLiteral("pdfAttachments");
};

Names& names()
{
    // Built on the first call, which the language makes safe when several threads arrive at once.
    static Names shared;
    return shared;
}

// The member pointer picks the field, so one locked body serves all getters. The returned copy is
// made before the guard releases the lock.
QString read(QString Names::*member)
{
    Names& shared = names();
    std::lock_guard guard(shared.lock);
    return shared.*member;
}

// Takes the same lock as read().
void write(QString Names::*member, const QString& value)
{
    Names& shared = names();
    std::lock_guard guard(shared.lock);
    shared.*member = value;
}

} // namespace

QString QMEntryComputedProperties::photos()
{
    return read(&Names::photos);
}
void QMEntryComputedProperties::setPhotos(const QString& value)
{
    write(&Names::photos, value);
}
QString QMEntryComputedProperties::videos()
{
    return read(&Names::videos);
}
void QMEntryComputedProperties::setVideos(const QString& value)
{
    write(&Names::videos, value);
}
QString QMEntryComputedProperties::audios()
{
    return read(&Names::audios);
}
void QMEntryComputedProperties::setAudios(const QString& value)
{
    write(&Names::audios, value);
}
QString QMEntryComputedProperties::pdfAttachments()
{
    return read(&Names::pdfAttachments);
}
void QMEntryComputedProperties::setPdfAttachments(const QString& value)
{
    write(&Names::pdfAttachments, value);
}
