#pragma once
// The fonts of the book pages, asked for by their face names
// ("Tungsten-Medium", "Lato-Bold"). A face that is not installed gives the
// system font of the same size, so a page always has a font.

#include <QFont>
#include <QString>

QFont bookPageFont(const QString& faceName, double size);
