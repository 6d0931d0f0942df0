// A catalogue of texts, one to a line however long: kept out of the formatter.
// clang-format off
#include "Strings.h"

#include "i18n/CorvatStrings.h"

using namespace Qt::StringLiterals;

// The _s suffix makes a QString over static data, so a call copies no characters. These texts are
// virtual: one that KkStrings did not override would compile and show in Russian.
QString Strings::appTitle() const { return u"Tarvo · Отметка"_s; }
QString Strings::title() const { return u"Начать или закончить смену"_s; }
QString Strings::step1() const { return u"Откройте «Stavro» на своём телефоне"_s; }
QString Strings::step2() const { return u"Нажмите «Начать смену» или «Закончить смену»"_s; }
QString Strings::step3() const { return u"Наведите камеру на код"_s; }
QString Strings::qrLabel() const { return u"QR для отметки смены"_s; }
QString Strings::printed() const { return u"Напечатанный код филиала: он не меняется"_s; }
QString Strings::waitingCode() const { return u"Получаем код"_s; }
QString Strings::linkOnline() const { return u"На связи"_s; }
QString Strings::linkByEdge() const { return u"Без интернета"_s; }
QString Strings::linkOffline() const { return u"Нет связи"_s; }
// Tells the reader that the branch has no internet but the code still works with mobile internet.
// The offline note below says the opposite, that a code appears only once the link is back, so the
// two must not be swapped.
QString Strings::byEdgeNote() const { return u"В филиале нет интернета. Код работает: отметьтесь с мобильным интернетом"_s; }
QString Strings::offlineNote() const { return u"Нет связи с Tarvo. Код появится, как только связь вернётся"_s; }
QString Strings::settings() const { return u"Настройки точки"_s; }
QString Strings::language() const { return u"Язык"_s; }
QString Strings::theme() const { return u"Тема"_s; }
QString Strings::disconnect() const { return u"Отключить устройство"_s; }
QString Strings::disconnectIntro() const { return u"Отключить точку может администратор филиала. Введите свой номер телефона и пароль: после этого точку подключает заново администратор своим номером и паролем."_s; }
QString Strings::password() const { return u"Пароль"_s; }
QString Strings::disconnectConfirm() const { return u"Отключить"_s; }
QString Strings::cancel() const { return u"Отмена"_s; }
// PointAdmin::disconnect also uses this as the message of its 422 exception when the login or the
// password is blank.
QString Strings::enterLoginPassword() const { return u"Введите номер телефона и пароль"_s; }
// PointAdmin also sends this text to the server as the reason for deactivating a device, so a
// change of wording reaches the server too.
QString Strings::disconnectedOnDevice() const { return u"Точку отключили на самом устройстве"_s; }
QString Strings::notAPoint() const { return u"Это устройство подключено не как точка отметки. Попросите администратора подключить его снова"_s; }
QString Strings::deviceRevoked() const { return u"Точку отключили в Kelvano: попросите администратора подключить её снова"_s; }
QString Strings::secureStore() const { return u"Защищённое хранилище устройства недоступно: ключ подключения не сохранить. Подключите точку заново; если ошибка повторится, перезапустите устройство"_s; }
QString Strings::preferencesStore() const { return u"Настройки устройства недоступны: адрес сервера не сохранить. Подключите точку заново; если ошибка повторится, перезапустите устройство"_s; }
QString Strings::addressEmpty() const { return u"Укажите адрес компьютера филиала"_s; }
QString Strings::addressMalformed() const { return u"Это не похоже на адрес компьютера филиала. Проверьте его у администратора"_s; }

// Not virtual: the sentence is joined from the virtual refreshInParts, so KkStrings gets its own
// wording without overriding this. In Russian 21 gives "Код обновится через 21 секунду".
QString Strings::refreshIn(int n) const
{
    return refreshInParts(n).join(u' ');
}

// Picks one of three Russian forms of the word for "second" from the last one and two digits of n.
// Expects n not to be negative: a C++ remainder keeps the sign, so -1 would match neither digit
// rule and take the last form.
QStringList Strings::refreshInParts(int n) const
{
    const int lastDigit = n % 10;
    const int lastTwo = n % 100;
    QString word;
    // The numbers 11 to 14 break the last-digit rule, hence the test of two digits. 21 has last
    // digit 1 and last two 21, giving "секунду"; 11 has last digit 1 but last two 11, giving
    // "секунд". Likewise 23 gives "секунды" and 13 gives "секунд", as do 0 and 5.
    if (lastDigit == 1 && lastTwo != 11)
        word = u"секунду"_s;
    else if (lastDigit >= 2 && lastDigit <= 4 && (lastTwo < 12 || lastTwo > 14))
        word = u"секунды"_s;
    else
        word = u"секунд"_s;
    // Both editions return exactly three entries in this order, with the number in the middle;
    // refreshIn and a screen laying the parts out separately depend on it.
    return {u"Код обновится через"_s, QString::number(n), word};
}

// The class has no language field, so the code is written out here. It must name the same language
// as the edition stringsFor returns.
const CorvatStrings &Strings::common() const
{
    return corvatStringsFor(u"ru"_s);
}

// Goes through the virtual common(), so the Kazakh edition gives the Kazakh shared text without an
// override of its own.
QString Strings::addressCleartext() const
{
    return common().addressCleartext();
}

// From here on each fixed text of the base class is repeated in Kazakh, in the same order. A new
// text needs a version here, one above and a row in fixedTexts.
QString KkStrings::appTitle() const { return u"Tarvo · Белгілеу"_s; }
QString KkStrings::title() const { return u"Ауысымды бастау немесе аяқтау"_s; }
QString KkStrings::step1() const { return u"Телефоныңызда «Stavro» қосымшасын ашыңыз"_s; }
QString KkStrings::step2() const { return u"«Ауысымды бастау» немесе «Ауысымды аяқтау» түймесін басыңыз"_s; }
QString KkStrings::step3() const { return u"Камераны кодқа бағыттаңыз"_s; }
QString KkStrings::qrLabel() const { return u"Ауысымды белгілеуге арналған QR коды"_s; }
QString KkStrings::printed() const { return u"Филиалдың басылған коды: ол өзгермейді"_s; }
QString KkStrings::waitingCode() const { return u"Кодты аламыз"_s; }
QString KkStrings::linkOnline() const { return u"Байланыста"_s; }
QString KkStrings::linkByEdge() const { return u"Интернетсіз"_s; }
QString KkStrings::linkOffline() const { return u"Байланыс жоқ"_s; }
QString KkStrings::byEdgeNote() const { return u"Филиалда интернет жоқ. Код жұмыс істейді: мобильді интернетпен белгіленіңіз"_s; }
QString KkStrings::offlineNote() const { return u"Tarvo-мен байланыс жоқ. Байланыс қалпына келген бойда код шығады"_s; }
QString KkStrings::settings() const { return u"Нүкте баптаулары"_s; }
QString KkStrings::language() const { return u"Тіл"_s; }
QString KkStrings::theme() const { return u"Тақырып"_s; }
QString KkStrings::disconnect() const { return u"Құрылғыны ажырату"_s; }
QString KkStrings::disconnectIntro() const { return u"Нүктені филиал әкімшісі ажырата алады. Өз телефон нөміріңіз бен құпиясөзіңізді енгізіңіз: одан кейін нүктені әкімші өз нөмірі мен құпиясөзімен қайта қосады."_s; }
QString KkStrings::password() const { return u"Құпиясөз"_s; }
QString KkStrings::disconnectConfirm() const { return u"Ажырату"_s; }
QString KkStrings::cancel() const { return u"Бас тарту"_s; }
QString KkStrings::enterLoginPassword() const { return u"Телефон нөмірі мен құпиясөзді енгізіңіз"_s; }
QString KkStrings::disconnectedOnDevice() const { return u"Нүкте құрылғының өзінде ажыратылды"_s; }
QString KkStrings::notAPoint() const { return u"Бұл құрылғы белгілеу нүктесі ретінде қосылмаған. Әкімшіден оны қайта қосуды сұраңыз"_s; }
QString KkStrings::deviceRevoked() const { return u"Нүкте Kelvano қосымшасында ажыратылды: әкімшіден оны қайта қосуды сұраңыз"_s; }
QString KkStrings::secureStore() const { return u"Құрылғының қорғалған қоймасы қолжетімсіз: қосу кілтін сақтау мүмкін емес. Нүктені қайта қосыңыз; қате қайталанса, құрылғыны қайта іске қосыңыз"_s; }
QString KkStrings::preferencesStore() const { return u"Құрылғының баптаулары қолжетімсіз: сервер мекенжайын сақтау мүмкін емес. Нүктені қайта қосыңыз; қате қайталанса, құрылғыны қайта іске қосыңыз"_s; }
QString KkStrings::addressEmpty() const { return u"Филиал компьютерінің мекенжайын көрсетіңіз"_s; }
QString KkStrings::addressMalformed() const { return u"Бұл филиал компьютерінің мекенжайына ұқсамайды. Әкімшіден тексеріңіз"_s; }

// The Kazakh word keeps one form after any number, so no digits are examined. The verb comes after
// the number, in the third part: 5 gives "Код 5 секундтан кейін жаңарады".
QStringList KkStrings::refreshInParts(int n) const
{
    return {u"Код"_s, QString::number(n), u"секундтан кейін жаңарады"_s};
}

const CorvatStrings &KkStrings::common() const
{
    return corvatStringsFor(u"kk"_s);
}

// Pairs each name with a pointer to the base member. A call through such a pointer is still
// virtual, so the same table gives Kazakh texts on a KkStrings object. The countdown methods and
// common() are left out because their signatures do not fit Text.
const QList<std::pair<QString, Strings::Text>> &Strings::fixedTexts()
{
    // Built once, on the first call, and then shared by reference. The compiler does not compare a
    // name with its member, so a renamed text needs its string changed by hand.
    static const QList<std::pair<QString, Text>> texts{
        {u"appTitle"_s, &Strings::appTitle},
        {u"title"_s, &Strings::title},
        {u"step1"_s, &Strings::step1},
        {u"step2"_s, &Strings::step2},
        {u"step3"_s, &Strings::step3},
        {u"qrLabel"_s, &Strings::qrLabel},
        {u"printed"_s, &Strings::printed},
        {u"waitingCode"_s, &Strings::waitingCode},
        {u"linkOnline"_s, &Strings::linkOnline},
        {u"linkByEdge"_s, &Strings::linkByEdge},
        {u"linkOffline"_s, &Strings::linkOffline},
        {u"byEdgeNote"_s, &Strings::byEdgeNote},
        {u"offlineNote"_s, &Strings::offlineNote},
        {u"settings"_s, &Strings::settings},
        {u"language"_s, &Strings::language},
        {u"theme"_s, &Strings::theme},
        {u"disconnect"_s, &Strings::disconnect},
        {u"disconnectIntro"_s, &Strings::disconnectIntro},
        {u"password"_s, &Strings::password},
        {u"disconnectConfirm"_s, &Strings::disconnectConfirm},
        {u"cancel"_s, &Strings::cancel},
        {u"enterLoginPassword"_s, &Strings::enterLoginPassword},
        {u"disconnectedOnDevice"_s, &Strings::disconnectedOnDevice},
        {u"notAPoint"_s, &Strings::notAPoint},
        {u"deviceRevoked"_s, &Strings::deviceRevoked},
        {u"secureStore"_s, &Strings::secureStore},
        {u"preferencesStore"_s, &Strings::preferencesStore},
        {u"addressEmpty"_s, &Strings::addressEmpty},
        {u"addressMalformed"_s, &Strings::addressMalformed},
        {u"addressCleartext"_s, &Strings::addressCleartext},
    };
    return texts;
}

// The comparison is exact: "kk" gives Kazakh, while "KK" or "kk-KZ" gives Russian.
const Strings &stringsFor(const QString &code)
{
    // Local statics are made on the first call and live until the program ends, so callers may
    // hold the returned reference.
    static const Strings ru;
    static const KkStrings kk;
    if (code == u"kk")
        return kk;
    return ru;
}
