#pragma once

#include <QString>

// The Kazakh case endings for numbers written in digits (10-нан, 128-ге). The ending
// follows the last word of the number as it is read aloud.
enum class KkCase {
    dat, // dative (to …)
    abl, // ablative (from …)
    loc, // locative (at, in …)
};

// The text with the ending of the case attached after a hyphen and a word joiner
// (U+2060, so that a line never breaks between the number and its ending): for a
// number (digit groups may be separated by blanks, no-break or narrow no-break
// spaces), a clock time "h:mm" or "hh:mm", or an amount ending in "₸". Any other text
// comes back unchanged. The text is kept exactly as given, blanks included.
QString kkCase(const QString &text, KkCase kase);
