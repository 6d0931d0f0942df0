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

// The number as the administrator reads it: "+7 707 123 45 67" for a normalised Kazakh
// or Russian number; any other text unchanged.
QString shownPhone(const QString &text);

// What a phone field shows after an edit: the text and where the caret stands.
struct CorvatPhoneEdit {
    QString text;
    int caret = 0;
    friend bool operator==(const CorvatPhoneEdit &, const CorvatPhoneEdit &) = default;
};

// The phone field's formatting while typing: a complete "+7" number is shown in its
// display form with the caret at its end; everything else stays as typed.
CorvatPhoneEdit formatPhoneEdit(const QString &oldText, const QString &newText, int newCaret);
