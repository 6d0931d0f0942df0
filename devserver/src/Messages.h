#pragma once

#include <QByteArray>
#include <QString>

namespace devserver {

enum class Lang { ru, kk };

// The language of an answer from the request's Accept-Language: Kazakh when "kk" is
// preferred over "ru" (by order, then weight), Russian otherwise.
Lang langOf(const QByteArray &acceptLanguage);

enum class Msg {
    wrongLoginOrPassword,
    wrongCurrentPassword,
    passwordSameAsCurrent,
    accountLocked, // %1: minutes left
    secondFactorRequired,
    enrolRequired,
    networkChoiceRequired,
    challengeExpired,
    wrongCode,
    enrolFirst,
    passwordChangeRequired,
    validationFailed,
    passwordTooShort,
    passwordTooLong,
    passwordSameAsTemporary,
    passwordSameAsLogin,
    codeRequired,
    fieldRequired,
    signInRequired,
    deviceRevoked,
    notAPoint,
    noDeviceRight,
    branchNotFound,
    deviceNotFound,
    kindNotPoint,
    pointNameRequired,
    pointNameTooLong,
    badRequest,
    notFound,
    methodNotAllowed,
    tooManyLookups,
    phoneInvalid,
    serviceUnavailable,
    tooManyRequests,
};

QString text(Msg message, Lang lang);

} // namespace devserver
