#pragma once

#include <QFont>
#include <QString>

// Inter ships inside the library (regular, medium, semibold, bold and extra bold).
// corvatLoadFonts adds the faces to the font database once per process and makes Inter
// the application's font, so every text is set in it; later calls only answer.
// Needs a QGuiApplication. False when a face could not be loaded.
bool corvatLoadFonts();

// "Inter".
QString corvatFontFamily();

// Inter at a pixel size and weight with Inter's tracking for that size.
QFont corvatFont(double size, int weight = 400);
