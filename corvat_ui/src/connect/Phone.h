#pragma once

#include <QString>

#include <optional>

// The phone number rule wherever an administrator types a login.
//
// normalizePhone gives the number in its one stored form: "+7" and ten digits for a
// Kazakh or Russian number typed with 8, 7 or no country code; "+" and 8 to 15 digits for
// a number typed with its country code; none for anything that is not a phone number.
std::optional<QString> normalizePhone(const QString &text);

// The login to send: the normalised phone number, or the text trimmed when it is not one.
QString corvatLoginOf(const QString &text);
