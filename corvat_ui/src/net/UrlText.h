#pragma once

#include <QString>

// A base address without the slashes at its end ("https://a.kz/api/v1///" gives
// "https://a.kz/api/v1"), so that paths starting with "/" can be appended to it.
QString withoutTrailingSlashes(QString text);
