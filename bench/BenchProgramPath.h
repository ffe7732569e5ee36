#pragma once
// The path of a program a benchmark starts: the one this tree built or, with
// QM_BENCH_PROGRAMS_DIR set, the program of the same name in that folder
// (another build's bin/ copied aside with its lib/, to time the programs of
// two builds one after the other in the same session).

#include <QByteArray>
#include <QFileInfo>
#include <QString>

inline QString benchProgramPath(const char* built)
{
    const QString folder = qEnvironmentVariable("QM_BENCH_PROGRAMS_DIR");
    if (folder.isEmpty())
        return QString::fromLocal8Bit(built);
    return folder + QLatin1Char('/') + QFileInfo(QString::fromLocal8Bit(built)).fileName();
}
