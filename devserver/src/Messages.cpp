// A catalogue of texts, one to a line however long: kept out of the formatter.
// clang-format off
#include "Messages.h"

#include <QList>

namespace devserver {

// Picks the language of the answers from an Accept-Language value in a single pass, keeping the
// best match so far. With "en-US,kk-KZ;q=0.8,ru;q=0.9", en-US is passed over, kk is taken at 0.8,
// and ru then replaces it because 0.9 is higher.
Lang langOf(const QByteArray &acceptLanguage)
{
    // Each item "tag;q=weight"; the first item of the highest weight wins among ru and kk.
    double best = -1;
    // Russian is the fallback: an empty value, or one that names neither language such as "en,de",
    // never reaches the assignment in the loop.
    Lang chosen = Lang::ru;
    for (const QByteArray &item : acceptLanguage.split(',')) {
        const QList<QByteArray> parts = item.split(';');
        const QByteArray tag = parts.value(0).trimmed().toLower();
        // An item without a q parameter counts as full weight, so in "ru;q=0.9,kk" the bare kk
        // wins with 1.0.
        double weight = 1.0;
        // Starts at 1 because part 0 is the tag. Parameters other than q are skipped, and if q is
        // repeated the last one counts.
        for (int i = 1; i < parts.size(); ++i) {
            const QByteArray parameter = parts[i].trimmed();
            if (parameter.startsWith("q=")) {
                bool ok = false;
                weight = parameter.mid(2).toDouble(&ok);
                // A weight that is not a number ranks below every positive one instead of keeping
                // the 1.0 set above.
                if (!ok)
                    weight = 0;
            }
        }
        // Only the part before the first hyphen is compared, and as a whole: "kk-KZ", lowercased
        // above, gives "kk", while "kkj" matches neither language.
        const QByteArray primary = tag.split('-').value(0);
        // The strict comparison keeps the earlier item on a tie: "ru,kk" gives ru and "kk,ru"
        // gives kk.
        if ((primary == "kk" || primary == "ru") && weight > best) {
            best = weight;
            chosen = primary == "kk" ? Lang::kk : Lang::ru;
        }
    }
    return chosen;
}

// Looks up one sentence to show to the user. Both languages of a message stand side by side in its
// case, so a change of meaning has to be made in both.
QString text(Msg message, Lang lang)
{
    // Everything other than kk reads the Russian text.
    const bool kk = lang == Lang::kk;
    // There is no default label, so a compiler that checks switches over enums can point out a Msg
    // that has no case here.
    switch (message) {
    // The text does not say which of the two was wrong, so it does not reveal whether the number
    // is known.
    case Msg::wrongLoginOrPassword:
        return kk ? QStringLiteral("Нөмір немесе құпиясөз қате") : QStringLiteral("Неверный номер или пароль");
    case Msg::wrongCurrentPassword:
        return kk ? QStringLiteral("Ағымдағы құпиясөз қате") : QStringLiteral("Неверный текущий пароль");
    case Msg::passwordSameAsCurrent:
        return kk ? QStringLiteral("Жаңа құпиясөз ағымдағысынан өзгеше болуы керек")
                  : QStringLiteral("Новый пароль должен отличаться от текущего");
    case Msg::accountLocked:
        // The text is returned with %1 still in it: the caller puts in the minutes with arg(), so
        // 5 gives "через 5 мин.". Both languages need the placeholder, and no other message has
        // one.
        return kk ? QStringLiteral("Сәтсіз әрекеттер тым көп, аккаунт уақытша бұғатталды. %1 минуттан кейін қайталаңыз")
                  : QStringLiteral("Слишком много неудачных попыток, вход временно заблокирован. Попробуйте через %1 мин.");
    case Msg::secondFactorRequired:
        return kk ? QStringLiteral("Аутентификатор қосымшасындағы кодты енгізіңіз")
                  : QStringLiteral("Введите код из приложения-аутентификатора");
    case Msg::enrolRequired:
        return kk ? QStringLiteral("Кіру үшін аутентификатор қосымшасын қосыңыз")
                  : QStringLiteral("Для входа подключите приложение-аутентификатор");
    case Msg::networkChoiceRequired:
        return kk ? QStringLiteral("Желіні таңдаңыз") : QStringLiteral("Выберите сеть");
    // Sends the user back to signing in, where wrongCode below only reports the code.
    case Msg::challengeExpired:
        return kk ? QStringLiteral("Кодты енгізу уақыты өтіп кетті. Қайта кіріңіз")
                  : QStringLiteral("Время на ввод кода истекло. Войдите снова");
    case Msg::wrongCode:
        return kk ? QStringLiteral("Код қате") : QStringLiteral("Неверный код");
    case Msg::enrolFirst:
        return kk ? QStringLiteral("Алдымен аутентификаторды қосыңыз") : QStringLiteral("Сначала подключите аутентификатор");
    case Msg::passwordChangeRequired:
        return kk ? QStringLiteral("Уақытша құпиясөзбен кірдіңіз. Жаңа құпиясөз орнатыңыз")
                  : QStringLiteral("Вы вошли с временным паролем. Задайте новый пароль");
    case Msg::validationFailed:
        return kk ? QStringLiteral("Енгізілген деректерді тексеріңіз") : QStringLiteral("Проверьте введённые данные");
    case Msg::passwordTooShort:
        // The limit is part of the sentence, not a parameter: if the accepted minimum changes,
        // both strings must change with it. A password of exactly 10 characters is long enough by
        // this wording.
        return kk ? QStringLiteral("Құпиясөз кемінде 10 таңбадан тұруы керек")
                  : QStringLiteral("Пароль должен быть не короче 10 символов");
    case Msg::passwordTooLong:
        // Inclusive as well: 128 characters still fit, 129 do not.
        return kk ? QStringLiteral("Құпиясөз 128 таңбадан аспауы керек")
                  : QStringLiteral("Пароль должен быть не длиннее 128 символов");
    case Msg::passwordSameAsTemporary:
        return kk ? QStringLiteral("Жаңа құпиясөз уақытша құпиясөзден өзгеше болуы керек")
                  : QStringLiteral("Новый пароль должен отличаться от временного");
    case Msg::passwordSameAsLogin:
        return kk ? QStringLiteral("Құпиясөз логинмен бірдей болмауы керек")
                  : QStringLiteral("Пароль не должен совпадать с логином");
    case Msg::codeRequired:
        return kk ? QStringLiteral("Аутентификатордағы кодты енгізіңіз") : QStringLiteral("Введите код из аутентификатора");
    case Msg::fieldRequired:
        return kk ? QStringLiteral("Міндетті өріс") : QStringLiteral("Обязательное поле");
    case Msg::signInRequired:
        return kk ? QStringLiteral("Кіру қажет") : QStringLiteral("Требуется вход");
    case Msg::deviceRevoked:
        return kk ? QStringLiteral("Құрылғы ажыратылған") : QStringLiteral("Устройство отключено");
    case Msg::notAPoint:
        return kk ? QStringLiteral("Бұл құрылғы белгілеу нүктесі емес") : QStringLiteral("Это устройство не точка отметки");
    case Msg::noDeviceRight:
        return kk ? QStringLiteral("Құрылғыларды басқаруға құқығыңыз жоқ")
                  : QStringLiteral("Нет права управлять устройствами");
    case Msg::branchNotFound:
        return kk ? QStringLiteral("Филиал табылмады") : QStringLiteral("Филиал не найден");
    case Msg::deviceNotFound:
        return kk ? QStringLiteral("Құрылғы табылмады") : QStringLiteral("Устройство не найдено");
    case Msg::kindNotPoint:
        // CHECKIN_POINT is a literal value, so it stays untranslated in both languages.
        return kk ? QStringLiteral("Құрылғы түрі CHECKIN_POINT болуы керек")
                  : QStringLiteral("Тип устройства должен быть CHECKIN_POINT");
    case Msg::pointNameRequired:
        return kk ? QStringLiteral("Нүкте атауын енгізіңіз") : QStringLiteral("Введите название точки");
    case Msg::pointNameTooLong:
        // Another limit written into both strings; a name of exactly 64 characters fits.
        return kk ? QStringLiteral("Атау 64 таңбадан аспауы керек") : QStringLiteral("Название не длиннее 64 символов");
    case Msg::badRequest:
        return kk ? QStringLiteral("Сұраныс қате") : QStringLiteral("Некорректный запрос");
    case Msg::notFound:
        return kk ? QStringLiteral("Табылмады") : QStringLiteral("Не найдено");
    case Msg::methodNotAllowed:
        return kk ? QStringLiteral("Бұл әдіске рұқсат жоқ") : QStringLiteral("Метод не поддерживается");
    case Msg::tooManyLookups:
        // The wait of one minute is fixed in the wording, unlike the %1 of accountLocked, so it
        // holds only while the lookup limit clears within that time.
        return kk ? QStringLiteral("Әрекет тым көп. Бір минут күтіп, қайталап көріңіз")
                  : QStringLiteral("Слишком много попыток. Подождите минуту и попробуйте снова");
    case Msg::phoneInvalid:
        return kk ? QStringLiteral("Телефон нөмірі қате") : QStringLiteral("Неверный номер телефона");
    case Msg::serviceUnavailable:
        return kk ? QStringLiteral("Сервер уақытша қолжетімсіз. Кейінірек қайталап көріңіз")
                  : QStringLiteral("Сервер временно недоступен. Попробуйте позже");
    // Names no waiting time, so it fits a limit of any length.
    case Msg::tooManyRequests:
        return kk ? QStringLiteral("Сұраныс тым көп. Біраз күтіп, қайталап көріңіз")
                  : QStringLiteral("Слишком много запросов. Подождите и попробуйте снова");
    }
    // Reached only by a value without a case above; the caller then gets a null QString, which
    // shows as empty text.
    return {};
}

} // namespace devserver
