// A catalogue of texts, one to a line however long: kept out of the formatter.
// clang-format off
#include "CorvatStrings.h"

#include "KkCase.h"

using namespace Qt::StringLiterals;

// Common actions and settings
QString CorvatStrings::back() const { return u"Назад"_s; }
// A u""_s literal is a QString whose characters sit in the program's read-only data, so a one-line
// method like this returns its text without allocating or copying characters.
QString CorvatStrings::close() const { return u"Закрыть"_s; }
QString CorvatStrings::retry() const { return u"Повторить"_s; }
QString CorvatStrings::save() const { return u"Сохранить"_s; }
QString CorvatStrings::copy() const { return u"Скопировать"_s; }
// The finished form of copy(): the button says "Скопировать", and this text reports that it has
// been done. The two differ by their last letters only, so check which one a screen needs.
QString CorvatStrings::copied() const { return u"Скопировано"_s; }
QString CorvatStrings::language() const { return u"Язык"_s; }
QString CorvatStrings::theme() const { return u"Тема"_s; }
QString CorvatStrings::themeLight() const { return u"Светлая"_s; }
QString CorvatStrings::themeDark() const { return u"Тёмная"_s; }
QString CorvatStrings::themeSystem() const { return u"Как в системе"_s; }

// Sign-in
QString CorvatStrings::phoneNumber() const { return u"Номер телефона"_s; }
// A sample number in the +7 format with its spacing. The Kazakh class returns the same characters,
// because the number format does not depend on the interface language; change both together.
QString CorvatStrings::phoneHint() const { return u"+7 707 123 45 67"_s; }
QString CorvatStrings::password() const { return u"Пароль"_s; }
QString CorvatStrings::showPassword() const { return u"Показать пароль"_s; }
QString CorvatStrings::hidePassword() const { return u"Скрыть пароль"_s; }
QString CorvatStrings::signIn() const { return u"Войти"_s; }
// Progress wording for signIn(): "Войти" is the action, "Входим" says it is under way. binding(),
// updateDownloading() and updating() use the same "we are doing it" form, so a new progress text
// should follow it.
QString CorvatStrings::signingIn() const { return u"Входим"_s; }
QString CorvatStrings::forgotPassword() const { return u"Забыли пароль?"_s; }
QString CorvatStrings::forgotTitle() const { return u"Попросите администратора сбросить пароль"_s; }
// Describes a sequence that newPasswordText() continues: the administrator sets a temporary
// password, the person signs in with it, and the app then asks for a new one. If that sequence
// changes, both texts have to change, in both languages.
QString CorvatStrings::forgotText() const { return u"Администратор сети задаст вам временный пароль. Войдите с ним, и приложение попросит придумать новый"_s; }
// Names the number and the password together, so the message does not tell which of the two was
// wrong. Keep that in a rewording, otherwise the text would reveal whether a number is known.
QString CorvatStrings::wrongPhoneOrPassword() const { return u"Неверный номер или пароль"_s; }
QString CorvatStrings::phoneNeeded() const { return u"Введите номер телефона: первый вход на этом устройстве только по номеру"_s; }
// The 10 minutes are part of the sentence, not a parameter. If the waiting time changes, this text
// and its Kazakh counterpart must be edited by hand, since nothing here computes the number.
QString CorvatStrings::tooManyTries() const { return u"Слишком много попыток. Подождите 10 минут и попробуйте снова"_s; }
// Differs from noConnection() and cannotReachTarvo() in its last words: besides checking the
// internet it sends the person to support. Choose between the three by the advice that fits the
// failure.
QString CorvatStrings::directoryDown() const { return u"Не получилось связаться с Tarvo. Проверьте интернет и попробуйте ещё раз, или обратитесь в поддержку"_s; }
// Quotes the label returned by retry(), «Повторить». The quoted word is typed in again here, so
// renaming the button means editing this sentence too, or it will point to a button that is not on
// the screen.
QString CorvatStrings::directoryUnavailable() const { return u"Для первого подключения нужен интернет. Подключите устройство к интернету или Wi-Fi и нажмите «Повторить»"_s; }
QString CorvatStrings::serverError() const { return u"Что-то пошло не так. Повторите через минуту"_s; }
QString CorvatStrings::noConnection() const { return u"Нет связи. Проверьте интернет и попробуйте ещё раз"_s; }
QString CorvatStrings::cannotReachTarvo() const { return u"Не получается связаться с Tarvo. Проверьте интернет или Wi-Fi и попробуйте ещё раз"_s; }
QString CorvatStrings::chooseNetworkTitle() const { return u"Выберите сеть"_s; }
// Meant for the case where one number and password match several networks; a person whose number
// fits a single network has nothing to choose. The network names themselves are not in this text,
// they go through network().
QString CorvatStrings::chooseNetworkText() const { return u"Этот номер и пароль подходят к нескольким сетям. Выберите, в какую войти"_s; }
QString CorvatStrings::notMyNetwork() const { return u"Это не моя сеть"_s; }
QString CorvatStrings::networkLogo() const { return u"Логотип сети"_s; }

// Second factor
QString CorvatStrings::enrolTitle() const { return u"Подключите приложение-аутентификатор"_s; }
QString CorvatStrings::enrolText() const { return u"Отсканируйте QR в приложении-аутентификаторе, например Google Authenticator, или введите ключ вручную"_s; }
// The variant of enrolText() for roles that must use a code: it explains why the step cannot be
// skipped, while enrolText() explains how to do it with the QR or the key.
QString CorvatStrings::enrolRequiredText() const { return u"Для вашей роли вход только с кодом из приложения. Подключите его, это один раз"_s; }
QString CorvatStrings::totpKey() const { return u"Ключ"_s; }
QString CorvatStrings::codeTitle() const { return u"Код из приложения"_s; }
// The 6 digits are fixed in the sentence and describe a code from the authenticator app. Backup
// codes have their own text in backupCodeText(), so the two prompts should be switched together
// with the kind of code asked for.
QString CorvatStrings::codeText() const { return u"Откройте приложение-аутентификатор и введите 6 цифр для Tarvo"_s; }
QString CorvatStrings::codeLabel() const { return u"Код"_s; }
QString CorvatStrings::useAppCode() const { return u"Ввести код из приложения"_s; }
QString CorvatStrings::useBackupCode() const { return u"Ввести резервный код"_s; }
QString CorvatStrings::backupCode() const { return u"Резервный код"_s; }
// States two facts as fixed words: there are 10 codes, and each works once. A different number of
// issued codes needs a new sentence here and in the Kazakh class; backupText() repeats the single
// use but not the count.
QString CorvatStrings::backupCodeText() const { return u"Один из 10 кодов, которые вы сохранили при подключении. Каждый работает один раз"_s; }
QString CorvatStrings::backupTitle() const { return u"Резервные коды"_s; }
// Tells the person that the codes will not be shown again, so it belongs on the screen where they
// are displayed, next to copyCodes() and before backupSaved() is pressed.
QString CorvatStrings::backupText() const { return u"Сохраните их в надёжном месте. Каждый код работает один раз, если телефона нет под рукой. Больше мы их не покажем"_s; }
QString CorvatStrings::copyCodes() const { return u"Скопировать коды"_s; }
QString CorvatStrings::backupSaved() const { return u"Коды сохранены, продолжить"_s; }

// New password
QString CorvatStrings::newPasswordTitle() const { return u"Придумайте свой пароль"_s; }
QString CorvatStrings::newPasswordText() const { return u"Вам выдали временный пароль. Придумайте свой: дальше вы будете входить только с ним"_s; }
QString CorvatStrings::newPasswordLabel() const { return u"Новый пароль"_s; }
QString CorvatStrings::newPasswordAgain() const { return u"Новый пароль ещё раз"_s; }
// One of two separate refusals of a new password: this one is for a password equal to the
// temporary one, passwordsDiffer() is for two entries that do not match each other. A wrong length
// has newPasswordLength().
QString CorvatStrings::newPasswordSame() const { return u"Новый пароль совпадает с временным"_s; }
QString CorvatStrings::passwordsDiffer() const { return u"Пароли не совпадают"_s; }
QString CorvatStrings::newPasswordSave() const { return u"Сохранить и войти"_s; }

// Binding and connection settings
QString CorvatStrings::bindPoint() const { return u"Подключите точку отметки"_s; }
QString CorvatStrings::bindIntro() const { return u"Администратор входит своим номером и паролем. Это нужно один раз"_s; }
QString CorvatStrings::bindAction() const { return u"Подключить"_s; }
QString CorvatStrings::binding() const { return u"Подключаем"_s; }
QString CorvatStrings::bindAgain() const { return u"Подключить снова"_s; }
QString CorvatStrings::bindNoBranches() const { return u"Нет филиалов, где вы можете подключать устройства"_s; }
// Not the same case as bindNoBranches(): there the person has no branch where devices can be
// connected, here the right itself is missing and the advice is to ask the branch administrator.
QString CorvatStrings::bindNoRight() const { return u"У вас нет права подключать устройства. Попросите администратора филиала"_s; }
QString CorvatStrings::bindOtherPerson() const { return u"Войти другим администратором"_s; }
QString CorvatStrings::pointName() const { return u"Название точки"_s; }
QString CorvatStrings::pointNameHint() const { return u"Например, Вход для сотрудников"_s; }
QString CorvatStrings::deviceUnbound() const { return u"Устройство отключено администратором"_s; }
// The longer explanation that goes with deviceUnbound(): the first says what happened, this one
// says how to get back to work, by having an administrator connect the device again.
QString CorvatStrings::unboundText() const { return u"Чтобы снова работать, попросите администратора подключить устройство своим номером и паролем"_s; }
QString CorvatStrings::connectionSettings() const { return u"Служебное подключение"_s; }
QString CorvatStrings::connectionSettingsText() const { return u"Для поддержки Tarvo и проверки. Обычно приложение находит сеть по номеру телефона, а компьютер филиала находит само"_s; }
QString CorvatStrings::branchAddress() const { return u"Адрес"_s; }
// The address is an example from a private network range, given without scheme or port. The
// sentence promises that the app fills in the rest, so it holds only while a bare address is
// accepted as input.
QString CorvatStrings::branchAddressHelp() const { return u"Например, 192.168.1.5. Остальное приложение допишет само"_s; }
// Says that an unprotected connection is possible only with a computer inside the branch. It
// explains a refused address; the check that decides which addresses count as local is not made by
// this class.
QString CorvatStrings::addressCleartext() const { return u"Без защищённого подключения можно работать только с компьютером внутри филиала. Проверьте адрес у администратора"_s; }

// Updates
QString CorvatStrings::updateAvailable() const { return u"Есть обновление"_s; }
QString CorvatStrings::updateNow() const { return u"Обновить"_s; }
QString CorvatStrings::updateLater() const { return u"Позже"_s; }
QString CorvatStrings::updateDownload() const { return u"Скачать"_s; }
QString CorvatStrings::updateDownloading() const { return u"Скачиваем новую версию"_s; }
// A failed download and a failed installation have different advice: here the internet is to be
// checked, while updateFailed() asks to try later, since a connection check would not help an
// installation.
QString CorvatStrings::updateDownloadFailed() const { return u"Не получилось скачать новую версию. Проверьте интернет и попробуйте ещё раз"_s; }
QString CorvatStrings::updating() const { return u"Обновляем"_s; }
QString CorvatStrings::updateFailed() const { return u"Не получилось обновить. Попробуйте позже"_s; }
QString CorvatStrings::updateInstallingTitle() const { return u"Ставим обновление"_s; }
// Warns that the app will close and open again by itself, so it has to be on the screen before the
// installation starts; afterwards there is no window left to show it.
QString CorvatStrings::updateInstallingText() const { return u"Приложение закроется и откроется само, это займёт около минуты"_s; }
QString CorvatStrings::updateRequiredTitle() const { return u"Нужна новая версия"_s; }
// Wording for a version that no longer works. It offers no delay, unlike updateAvailable(), which
// can be shown together with updateLater(), so the two should not be swapped.
QString CorvatStrings::updateRequiredText() const { return u"Эта версия приложения устарела и больше не работает. Чтобы продолжить работу, обновите приложение"_s; }
QString CorvatStrings::updateHowServer() const { return u"Скачайте новую версию и установите её. Потом вернитесь сюда"_s; }
QString CorvatStrings::updateHowAsk() const { return u"Попросите администратора поставить новую версию"_s; }
// tarvo-checkin is a package name and stays in Latin letters in both languages. It is plain text
// here, so a renamed package has to be changed in both sentences.
QString CorvatStrings::updateHowPackage() const { return u"Новая версия ставится пакетом tarvo-checkin. Попросите администратора обновить пакет на этом компьютере"_s; }
QString CorvatStrings::updateHowWeb() const { return u"Обновите страницу в браузере"_s; }
// The updateHow texts give one instruction for each way of getting a new version. Those that send
// the person to another app or to a download end with a request to come back here; the web,
// package and ask-the-administrator ones do not.
QString CorvatStrings::updateHowAppStore() const { return u"Обновите приложение в App Store. Потом вернитесь сюда"_s; }
QString CorvatStrings::updateHowPlay() const { return u"Обновите приложение в Google Play. Потом вернитесь сюда"_s; }
QString CorvatStrings::updateHowApple() const { return u"Откройте приложение TestFlight и обновите это приложение там. Потом вернитесь сюда"_s; }
QString CorvatStrings::updateHowAndroid() const { return u"Откройте приложение App Tester и обновите это приложение там. Потом вернитесь сюда"_s; }
// The store name is written into the label. If opening it fails, updateOpenFailed() takes the name
// as an argument instead, so the caller should pass the same spelling as on this button, for
// example "App Store".
QString CorvatStrings::updateOpenAppStore() const { return u"Открыть App Store"_s; }
QString CorvatStrings::updateOpenPlay() const { return u"Открыть Google Play"_s; }
QString CorvatStrings::updateOpenTestFlight() const { return u"Открыть TestFlight"_s; }
QString CorvatStrings::checkAgain() const { return u"Проверить ещё раз"_s; }
QString CorvatStrings::testServer() const { return u"Тестовое подключение: заказы и деньги здесь не настоящие"_s; }

// About, account and link state
QString CorvatStrings::aboutTitle() const { return u"О приложении"_s; }
QString CorvatStrings::aboutVersion() const { return u"Версия"_s; }
QString CorvatStrings::aboutDevice() const { return u"Устройство"_s; }
QString CorvatStrings::aboutBranch() const { return u"Филиал"_s; }
QString CorvatStrings::deleteAccount() const { return u"Удалить аккаунт"_s; }
// Quotes the menu item «Удалить аккаунт», the same words as deleteAccount() returns, and names
// three apps where that item is found. The names and the quoted label are typed in, so a change to
// any of them has to be repeated here and in the Kazakh text.
QString CorvatStrings::deleteAccountDevice() const { return u"На этом экране нет личного аккаунта: он работает от имени филиала. Свой аккаунт сотрудника можно удалить в приложении Tarvo Stavro, Tarvo Ridello или Tarvo Kelvano: пункт «Удалить аккаунт». Или скажите администратору своего ресторана."_s; }
QString CorvatStrings::linkOnline() const { return u"В сети"_s; }
QString CorvatStrings::linkSyncing() const { return u"Синхронизация"_s; }
// A short state label, in one row with linkOnline() and linkSyncing(). noConnection() begins with
// the same words but adds advice and is a full message, too long for a status mark.
QString CorvatStrings::offline() const { return u"Нет связи"_s; }
QString CorvatStrings::tarvoCaption() const { return u"Отметка"_s; }
// Close button of the connection settings screen
QString CorvatStrings::cancel() const { return u"Отмена"_s; }

// Texts with parameters
QString CorvatStrings::network(const QString &name) const { return u"Сеть «"_s + name + u"»"_s; }
// The value is joined with + and not put into a %1 pattern, so an account containing a percent
// sign comes out unchanged. An empty account leaves the prefix with its trailing space.
QString CorvatStrings::totpAccount(const QString &account) const { return u"Запись в приложении: "_s + account; }
QString CorvatStrings::bindSignedInAs(const QString &name) const { return u"Вы вошли как "_s + name; }
// Takes the version as ready text and the build as a number. Version "1.4.2" and build 57 give
// "1.4.2, сборка 57"; the version is neither parsed nor checked.
QString CorvatStrings::versionAndBuild(const QString &version, qint64 build) const
{
    // QString::number does not use the locale, so build 12345 stays "12345" with no group
    // separator. QLocale::toString could insert one and make the build harder to compare with
    // other places.
    return version + u", сборка "_s + QString::number(build);
}
// Expects the name of a store or app as people see it, not a link, because it is placed in the
// middle of a Russian sentence.
QString CorvatStrings::updateOpenFailed(const QString &store) const
{
    // With "Google Play" the result is "Не получилось открыть Google Play. Откройте его сами и
    // обновите приложение там". The name is not inflected, and the pronoun "его" is fixed, so a
    // name should fit both.
    return u"Не получилось открыть "_s + store + u". Откройте его сами и обновите приложение там"_s;
}
// Both arguments are strings and are not compared here: the caller has already decided that the
// current version is too old. Their order matters, since swapping them still compiles and gives a
// sensible-looking but false sentence.
QString CorvatStrings::updateVersions(const QString &current, const QString &needed) const
{
    // For "1.2.0" and "1.3.0" this gives "Сейчас версия 1.2.0, нужна 1.3.0 или новее". The words
    // "или новее" make the second value a lower bound, not an exact version.
    return u"Сейчас версия "_s + current + u", нужна "_s + needed + u" или новее"_s;
}
// The limits 10 and 128 are words in the sentence and nothing is checked here. They occur again in
// newPasswordRules() and in both Kazakh methods, so a changed limit means four edits, besides the
// check itself.
QString CorvatStrings::newPasswordLength() const { return u"Новый пароль: от 10 до 128 символов"_s; }
QString CorvatStrings::newPasswordRules() const
{
    // Shown as a hint before typing, it carries all the conditions at once: the length, and being
    // different from both the temporary password and the login. newPasswordLength() covers the
    // length alone.
    return u"От 10 до 128 символов, не совпадает с временным паролем и логином"_s;
}

// Common actions and settings
QString CorvatStringsKk::back() const { return u"Артқа"_s; }
// The Kazakh texts keep the order and section headings of the Russian ones, which makes a missing
// translation easy to spot. A method that CorvatStringsKk does not redefine is inherited, and the
// Russian text then appears in the Kazakh interface.
QString CorvatStringsKk::close() const { return u"Жабу"_s; }
QString CorvatStringsKk::retry() const { return u"Қайталау"_s; }
QString CorvatStringsKk::save() const { return u"Сақтау"_s; }
QString CorvatStringsKk::copy() const { return u"Көшіру"_s; }
QString CorvatStringsKk::copied() const { return u"Көшірілді"_s; }
QString CorvatStringsKk::language() const { return u"Тіл"_s; }
QString CorvatStringsKk::theme() const { return u"Тақырып"_s; }
QString CorvatStringsKk::themeLight() const { return u"Ашық"_s; }
QString CorvatStringsKk::themeDark() const { return u"Қараңғы"_s; }
QString CorvatStringsKk::themeSystem() const { return u"Жүйедегідей"_s; }

// Sign-in
QString CorvatStringsKk::phoneNumber() const { return u"Телефон нөмірі"_s; }
// Deliberately the same characters as in the Russian class; there is nothing to translate in a
// sample number.
QString CorvatStringsKk::phoneHint() const { return u"+7 707 123 45 67"_s; }
QString CorvatStringsKk::password() const { return u"Құпиясөз"_s; }
QString CorvatStringsKk::showPassword() const { return u"Құпиясөзді көрсету"_s; }
QString CorvatStringsKk::hidePassword() const { return u"Құпиясөзді жасыру"_s; }
QString CorvatStringsKk::signIn() const { return u"Кіру"_s; }
QString CorvatStringsKk::signingIn() const { return u"Кіріп жатырмыз"_s; }
QString CorvatStringsKk::forgotPassword() const { return u"Құпиясөзді ұмыттыңыз ба?"_s; }
QString CorvatStringsKk::forgotTitle() const { return u"Әкімшіден құпиясөзді қайта орнатуды сұраңыз"_s; }
QString CorvatStringsKk::forgotText() const { return u"Желі әкімшісі сізге уақытша құпиясөз береді. Онымен кіріңіз, қолданба жаңа құпиясөз ойлап табуды сұрайды"_s; }
QString CorvatStringsKk::wrongPhoneOrPassword() const { return u"Нөмір немесе құпиясөз қате"_s; }
QString CorvatStringsKk::phoneNeeded() const { return u"Телефон нөмірін енгізіңіз: бұл құрылғыда алғаш кіру тек нөмір арқылы"_s; }
// Repeats the 10 minutes of the Russian text, again as fixed words; the two must name the same
// time.
QString CorvatStringsKk::tooManyTries() const { return u"Әрекет тым көп. 10 минут күтіп, қайталап көріңіз"_s; }
// The ending in "Tarvo-мен" is typed by hand after a hyphen. That works for a name that never
// changes; where an ending has to follow a number, the password texts below call kkCase instead.
QString CorvatStringsKk::directoryDown() const { return u"Tarvo-мен байланыс орнамады. Интернетті тексеріп, қайталап көріңіз немесе қолдау қызметіне жазыңыз"_s; }
// «Қайталау» is the label returned by the Kazakh retry(). The sentence must quote this class's own
// label, not a translation made separately, or the person will look for a button with another
// name.
QString CorvatStringsKk::directoryUnavailable() const { return u"Алғаш қосылу үшін интернет керек. Құрылғыны интернетке немесе Wi-Fi-ға қосып, «Қайталау» түймесін басыңыз"_s; }
QString CorvatStringsKk::serverError() const { return u"Бірдеңе дұрыс болмады. Бір минуттан кейін қайталаңыз"_s; }
QString CorvatStringsKk::noConnection() const { return u"Байланыс жоқ. Интернетті тексеріп, қайталап көріңіз"_s; }
QString CorvatStringsKk::cannotReachTarvo() const { return u"Tarvo-мен байланыс жоқ. Интернетті немесе Wi-Fi-ды тексеріп, қайталап көріңіз"_s; }
QString CorvatStringsKk::chooseNetworkTitle() const { return u"Желіні таңдаңыз"_s; }
QString CorvatStringsKk::chooseNetworkText() const { return u"Бұл нөмір мен құпиясөз бірнеше желіге сәйкес келеді. Қайсысына кіретініңізді таңдаңыз"_s; }
QString CorvatStringsKk::notMyNetwork() const { return u"Бұл менің желім емес"_s; }
QString CorvatStringsKk::networkLogo() const { return u"Желі логотипі"_s; }

// Second factor
QString CorvatStringsKk::enrolTitle() const { return u"Аутентификатор қосымшасын қосыңыз"_s; }
QString CorvatStringsKk::enrolText() const { return u"Аутентификатор қосымшасында, мысалы Google Authenticator-да QR-ды сканерлеңіз немесе кілтті қолмен енгізіңіз"_s; }
QString CorvatStringsKk::enrolRequiredText() const { return u"Сіздің рөліңіз үшін кіру тек қосымшадағы кодпен. Оны бір рет қосыңыз"_s; }
QString CorvatStringsKk::totpKey() const { return u"Кілт"_s; }
QString CorvatStringsKk::codeTitle() const { return u"Қосымшадағы код"_s; }
// The 6 digits match the Russian prompt. The number stands without an ending because the noun
// after it, "цифрды", carries the case.
QString CorvatStringsKk::codeText() const { return u"Аутентификатор қосымшасын ашып, Tarvo үшін 6 цифрды енгізіңіз"_s; }
QString CorvatStringsKk::codeLabel() const { return u"Код"_s; }
QString CorvatStringsKk::useAppCode() const { return u"Қосымшадағы кодты енгізу"_s; }
QString CorvatStringsKk::useBackupCode() const { return u"Резервтік кодты енгізу"_s; }
QString CorvatStringsKk::backupCode() const { return u"Резервтік код"_s; }
// Same two facts as in Russian, 10 codes and one use each. Here too the ending is on the noun, "10
// кодтың", so another count could replace the digits without touching the grammar.
QString CorvatStringsKk::backupCodeText() const { return u"Қосқан кезде сақтаған 10 кодтың бірі. Әр код бір рет жұмыс істейді"_s; }
QString CorvatStringsKk::backupTitle() const { return u"Резервтік кодтар"_s; }
QString CorvatStringsKk::backupText() const { return u"Оларды сенімді жерде сақтаңыз. Телефон қолыңызда болмаса, әр код бір рет жұмыс істейді. Біз оларды қайта көрсетпейміз"_s; }
QString CorvatStringsKk::copyCodes() const { return u"Кодтарды көшіру"_s; }
QString CorvatStringsKk::backupSaved() const { return u"Кодтар сақталды, жалғастыру"_s; }

// New password
QString CorvatStringsKk::newPasswordTitle() const { return u"Өз құпиясөзіңізді ойлап табыңыз"_s; }
QString CorvatStringsKk::newPasswordText() const { return u"Сізге уақытша құпиясөз берілді. Өзіңіздікін ойлап табыңыз: әрі қарай тек соны енгізіп кіресіз"_s; }
QString CorvatStringsKk::newPasswordLabel() const { return u"Жаңа құпиясөз"_s; }
QString CorvatStringsKk::newPasswordAgain() const { return u"Жаңа құпиясөзді қайталаңыз"_s; }
QString CorvatStringsKk::newPasswordSame() const { return u"Жаңа құпиясөз уақытшамен бірдей"_s; }
QString CorvatStringsKk::passwordsDiffer() const { return u"Құпиясөздер сәйкес келмейді"_s; }
QString CorvatStringsKk::newPasswordSave() const { return u"Сақтау және кіру"_s; }

// Binding and connection settings
QString CorvatStringsKk::bindPoint() const { return u"Белгілеу нүктесін қосыңыз"_s; }
QString CorvatStringsKk::bindIntro() const { return u"Әкімші өз нөмірімен және құпиясөзімен кіреді. Бұл бір рет керек"_s; }
QString CorvatStringsKk::bindAction() const { return u"Қосу"_s; }
QString CorvatStringsKk::binding() const { return u"Қосып жатырмыз"_s; }
QString CorvatStringsKk::bindAgain() const { return u"Қайта қосу"_s; }
QString CorvatStringsKk::bindNoBranches() const { return u"Сіз құрылғы қоса алатын филиал жоқ"_s; }
QString CorvatStringsKk::bindNoRight() const { return u"Сізде құрылғыларды қосу құқығы жоқ. Филиал әкімшісінен сұраңыз"_s; }
QString CorvatStringsKk::bindOtherPerson() const { return u"Басқа әкімші болып кіру"_s; }
QString CorvatStringsKk::pointName() const { return u"Нүктенің атауы"_s; }
QString CorvatStringsKk::pointNameHint() const { return u"Мысалы, Қызметкерлер кіреберісі"_s; }
QString CorvatStringsKk::deviceUnbound() const { return u"Құрылғыны әкімші өшірді"_s; }
QString CorvatStringsKk::unboundText() const { return u"Қайта жұмыс істеу үшін әкімшіден құрылғыны өз нөмірімен және құпиясөзімен қосуды сұраңыз"_s; }
QString CorvatStringsKk::connectionSettings() const { return u"Қызметтік қосылу"_s; }
QString CorvatStringsKk::connectionSettingsText() const { return u"Tarvo қолдауы мен тексеруге арналған. Әдетте қолданба желіні телефон нөмірі арқылы табады, ал филиал компьютерін өзі табады"_s; }
QString CorvatStringsKk::branchAddress() const { return u"Мекенжай"_s; }
// Uses the same sample address as the Russian text, so that support and the person read the same
// example whichever language is on.
QString CorvatStringsKk::branchAddressHelp() const { return u"Мысалы, 192.168.1.5. Қалғанын қосымша өзі толықтырады"_s; }
QString CorvatStringsKk::addressCleartext() const { return u"Қорғалған қосылымсыз тек филиал ішіндегі компьютермен жұмыс істеуге болады. Мекенжайды әкімшіден тексеріңіз"_s; }

// Updates
QString CorvatStringsKk::updateAvailable() const { return u"Жаңарту бар"_s; }
QString CorvatStringsKk::updateNow() const { return u"Жаңарту"_s; }
QString CorvatStringsKk::updateLater() const { return u"Кейінірек"_s; }
QString CorvatStringsKk::updateDownload() const { return u"Жүктеп алу"_s; }
QString CorvatStringsKk::updateDownloading() const { return u"Жаңа нұсқаны жүктеп жатырмыз"_s; }
QString CorvatStringsKk::updateDownloadFailed() const { return u"Жаңа нұсқа жүктелмеді. Интернетті тексеріп, қайталап көріңіз"_s; }
QString CorvatStringsKk::updating() const { return u"Жаңартып жатырмыз"_s; }
QString CorvatStringsKk::updateFailed() const { return u"Жаңарту мүмкін болмады. Кейінірек қайталаңыз"_s; }
QString CorvatStringsKk::updateInstallingTitle() const { return u"Жаңартуды орнатып жатырмыз"_s; }
QString CorvatStringsKk::updateInstallingText() const { return u"Қосымша жабылып, өзі қайта ашылады. Бұл шамамен бір минутқа созылады"_s; }
QString CorvatStringsKk::updateRequiredTitle() const { return u"Жаңа нұсқа керек"_s; }
QString CorvatStringsKk::updateRequiredText() const { return u"Қосымшаның бұл нұсқасы ескірді және енді жұмыс істемейді. Жұмысты жалғастыру үшін қосымшаны жаңартыңыз"_s; }
QString CorvatStringsKk::updateHowServer() const { return u"Жаңа нұсқаны жүктеп алып, орнатыңыз. Содан кейін осында оралыңыз"_s; }
QString CorvatStringsKk::updateHowAsk() const { return u"Жаңа нұсқаны орнатуды әкімшіден сұраңыз"_s; }
QString CorvatStringsKk::updateHowPackage() const { return u"Жаңа нұсқа tarvo-checkin пакетімен орнатылады. Осы компьютердегі пакетті жаңартуды әкімшіден сұраңыз"_s; }
QString CorvatStringsKk::updateHowWeb() const { return u"Браузердегі бетті жаңартыңыз"_s; }
// The ending after a Latin name follows its pronunciation: "App Store-да" here but "Google
// Play-де" in updateHowPlay(). Copying one sentence for another store therefore means choosing the
// ending again.
QString CorvatStringsKk::updateHowAppStore() const { return u"Қосымшаны App Store-да жаңартыңыз. Содан кейін осында оралыңыз"_s; }
QString CorvatStringsKk::updateHowPlay() const { return u"Қосымшаны Google Play-де жаңартыңыз. Содан кейін осында оралыңыз"_s; }
QString CorvatStringsKk::updateHowApple() const { return u"TestFlight қосымшасын ашып, осы қосымшаны сол жерде жаңартыңыз. Содан кейін осында оралыңыз"_s; }
QString CorvatStringsKk::updateHowAndroid() const { return u"App Tester қосымшасын ашып, осы қосымшаны сол жерде жаңартыңыз. Содан кейін осында оралыңыз"_s; }
// The bare name followed by "ашу" needs no case ending, which is why the label keeps the store
// name exactly as written.
QString CorvatStringsKk::updateOpenAppStore() const { return u"App Store ашу"_s; }
QString CorvatStringsKk::updateOpenPlay() const { return u"Google Play ашу"_s; }
QString CorvatStringsKk::updateOpenTestFlight() const { return u"TestFlight ашу"_s; }
QString CorvatStringsKk::checkAgain() const { return u"Қайта тексеру"_s; }
QString CorvatStringsKk::testServer() const { return u"Сынақ үшін қосылған: мұндағы тапсырыстар мен ақша нақты емес"_s; }

// About, account and link state
QString CorvatStringsKk::aboutTitle() const { return u"Қосымша туралы"_s; }
QString CorvatStringsKk::aboutVersion() const { return u"Нұсқа"_s; }
QString CorvatStringsKk::aboutDevice() const { return u"Құрылғы"_s; }
QString CorvatStringsKk::aboutBranch() const { return u"Филиал"_s; }
QString CorvatStringsKk::deleteAccount() const { return u"Аккаунтты жою"_s; }
// The quoted item «Аккаунтты жою» equals the text of deleteAccount() in this class. The three app
// names are the same as in the Russian sentence and must stay in step with it.
QString CorvatStringsKk::deleteAccountDevice() const { return u"Бұл экранда жеке аккаунт жоқ: ол филиал атынан жұмыс істейді. Қызметкер аккаунтын Tarvo Stavro, Tarvo Ridello немесе Tarvo Kelvano қосымшасында жоюға болады: «Аккаунтты жою» тармағы. Немесе мейрамханаңыздың әкімшісіне айтыңыз."_s; }
QString CorvatStringsKk::linkOnline() const { return u"Желіде"_s; }
QString CorvatStringsKk::linkSyncing() const { return u"Синхрондау"_s; }
QString CorvatStringsKk::offline() const { return u"Байланыс жоқ"_s; }
QString CorvatStringsKk::tarvoCaption() const { return u"Белгілеу"_s; }
// Close button of the connection settings screen
QString CorvatStringsKk::cancel() const { return u"Бас тарту"_s; }

// Texts with parameters
QString CorvatStringsKk::network(const QString &name) const { return u"«"_s + name + u"» желісі"_s; }
// Built as in Russian, label first and value last, so the account needs no case ending whatever it
// ends with.
QString CorvatStringsKk::totpAccount(const QString &account) const { return u"Қосымшадағы жазба: "_s + account; }
// The name stands in the middle, before "ретінде" ("as"), a word that leaves it uninflected. That
// way any name fits without calling kkCase; a wording that needs an ending on the name would have
// to compute it.
QString CorvatStringsKk::bindSignedInAs(const QString &name) const { return u"Сіз "_s + name + u" ретінде кірдіңіз"_s; }
// The arguments are the same as in Russian but the word order differs, which is why the whole
// phrase is built in each class and not from a shared pattern with a translated word.
QString CorvatStringsKk::versionAndBuild(const QString &version, qint64 build) const
{
    // The number comes before its noun: version "1.4.2" and build 57 give "1.4.2, 57 құрастыру".
    // As in Russian, the digits are written without group separators.
    return version + u", "_s + QString::number(build) + u" құрастыру"_s;
}
QString CorvatStringsKk::updateOpenFailed(const QString &store) const
{
    // The store name opens the sentence, so it appears with the capital letter the caller gives
    // it: "App Store ашылмады. …". It is the subject here and takes no ending.
    return store + u" ашылмады. Оны өзіңіз ашып, қосымшаны сол жерде жаңартыңыз"_s;
}
// The argument order is that of the Russian method, current version first, although each language
// places the words around them differently.
QString CorvatStringsKk::updateVersions(const QString &current, const QString &needed) const
{
    // For "1.2.0" and "1.3.0" this gives "Қазір 1.2.0 нұсқасы, 1.3.0 немесе жаңарағы керек". Both
    // versions are followed by separate words, so no ending depends on their last digit.
    return u"Қазір "_s + current + u" нұсқасы, "_s + needed + u" немесе жаңарағы керек"_s;
}
// The case endings are attached on every call: 10-нан, 128-ге.
QString CorvatStringsKk::newPasswordLength() const
{
    // "From 10 to 128" needs the ablative on the first number and the dative on the second,
    // because "дейін" governs the dative. The endings follow the number as it is read aloud, so
    // they differ: the line becomes "Жаңа құпиясөз: 10-нан 128-ге дейін таңба". When a limit
    // changes, edit just the digits and let kkCase choose the ending.
    return u"Жаңа құпиясөз: "_s + kkCase(u"10"_s, KkCase::abl) + u" "_s + kkCase(u"128"_s, KkCase::dat)
        + u" дейін таңба"_s;
}
// Builds its own range with the same two kkCase calls and does not reuse newPasswordLength(),
// whose text starts with "Жаңа құпиясөз:" and would not fit into this hint.
QString CorvatStringsKk::newPasswordRules() const
{
    // The result starts directly with the range, "10-нан 128-ге дейін таңба", and goes on with the
    // ban on the temporary password and the user name. The cases must stay in this order: ablative
    // for the lower limit, dative for the upper.
    return kkCase(u"10"_s, KkCase::abl) + u" "_s + kkCase(u"128"_s, KkCase::dat)
        + u" дейін таңба, уақытша құпиясөзбен және пайдаланушы атымен бірдей болмауы керек"_s;
}

// Pairs each text that takes no arguments with its name, so code can go through the texts or find
// one by name. The methods with parameters (network, totpAccount, bindSignedInAs, versionAndBuild,
// updateOpenFailed, updateVersions) are left out, as they cannot be called without values. A new
// text without parameters must be added here by hand; the compiler notices neither a missing entry
// nor a key that differs from the method name.
const QList<std::pair<QString, CorvatStrings::Text>> &CorvatStrings::fixedTexts()
{
    // Built on the first call and kept until the program ends; C++ guarantees that simultaneous
    // first calls build it once. An entry holds a pointer to a member, not a text, so reading it
    // takes an object: (strings.*entry.second)(). Through a virtual method such a pointer reaches
    // the override of the object's own class, which lets one table of CorvatStrings pointers serve
    // both languages.
    static const QList<std::pair<QString, Text>> texts{
        {u"back"_s, &CorvatStrings::back},
        {u"close"_s, &CorvatStrings::close},
        {u"retry"_s, &CorvatStrings::retry},
        {u"save"_s, &CorvatStrings::save},
        {u"copy"_s, &CorvatStrings::copy},
        {u"copied"_s, &CorvatStrings::copied},
        {u"language"_s, &CorvatStrings::language},
        {u"theme"_s, &CorvatStrings::theme},
        {u"themeLight"_s, &CorvatStrings::themeLight},
        {u"themeDark"_s, &CorvatStrings::themeDark},
        {u"themeSystem"_s, &CorvatStrings::themeSystem},
        {u"phoneNumber"_s, &CorvatStrings::phoneNumber},
        {u"phoneHint"_s, &CorvatStrings::phoneHint},
        {u"password"_s, &CorvatStrings::password},
        {u"showPassword"_s, &CorvatStrings::showPassword},
        {u"hidePassword"_s, &CorvatStrings::hidePassword},
        {u"signIn"_s, &CorvatStrings::signIn},
        {u"signingIn"_s, &CorvatStrings::signingIn},
        {u"forgotPassword"_s, &CorvatStrings::forgotPassword},
        {u"forgotTitle"_s, &CorvatStrings::forgotTitle},
        {u"forgotText"_s, &CorvatStrings::forgotText},
        {u"wrongPhoneOrPassword"_s, &CorvatStrings::wrongPhoneOrPassword},
        {u"phoneNeeded"_s, &CorvatStrings::phoneNeeded},
        {u"tooManyTries"_s, &CorvatStrings::tooManyTries},
        {u"directoryDown"_s, &CorvatStrings::directoryDown},
        {u"directoryUnavailable"_s, &CorvatStrings::directoryUnavailable},
        {u"serverError"_s, &CorvatStrings::serverError},
        {u"noConnection"_s, &CorvatStrings::noConnection},
        {u"cannotReachTarvo"_s, &CorvatStrings::cannotReachTarvo},
        {u"chooseNetworkTitle"_s, &CorvatStrings::chooseNetworkTitle},
        {u"chooseNetworkText"_s, &CorvatStrings::chooseNetworkText},
        {u"notMyNetwork"_s, &CorvatStrings::notMyNetwork},
        {u"networkLogo"_s, &CorvatStrings::networkLogo},
        {u"enrolTitle"_s, &CorvatStrings::enrolTitle},
        {u"enrolText"_s, &CorvatStrings::enrolText},
        {u"enrolRequiredText"_s, &CorvatStrings::enrolRequiredText},
        {u"totpKey"_s, &CorvatStrings::totpKey},
        {u"codeTitle"_s, &CorvatStrings::codeTitle},
        {u"codeText"_s, &CorvatStrings::codeText},
        {u"codeLabel"_s, &CorvatStrings::codeLabel},
        {u"useAppCode"_s, &CorvatStrings::useAppCode},
        {u"useBackupCode"_s, &CorvatStrings::useBackupCode},
        {u"backupCode"_s, &CorvatStrings::backupCode},
        {u"backupCodeText"_s, &CorvatStrings::backupCodeText},
        {u"backupTitle"_s, &CorvatStrings::backupTitle},
        {u"backupText"_s, &CorvatStrings::backupText},
        {u"copyCodes"_s, &CorvatStrings::copyCodes},
        {u"backupSaved"_s, &CorvatStrings::backupSaved},
        {u"newPasswordTitle"_s, &CorvatStrings::newPasswordTitle},
        {u"newPasswordText"_s, &CorvatStrings::newPasswordText},
        {u"newPasswordLabel"_s, &CorvatStrings::newPasswordLabel},
        {u"newPasswordAgain"_s, &CorvatStrings::newPasswordAgain},
        {u"newPasswordSame"_s, &CorvatStrings::newPasswordSame},
        {u"passwordsDiffer"_s, &CorvatStrings::passwordsDiffer},
        {u"newPasswordSave"_s, &CorvatStrings::newPasswordSave},
        {u"bindPoint"_s, &CorvatStrings::bindPoint},
        {u"bindIntro"_s, &CorvatStrings::bindIntro},
        {u"bindAction"_s, &CorvatStrings::bindAction},
        {u"binding"_s, &CorvatStrings::binding},
        {u"bindAgain"_s, &CorvatStrings::bindAgain},
        {u"bindNoBranches"_s, &CorvatStrings::bindNoBranches},
        {u"bindNoRight"_s, &CorvatStrings::bindNoRight},
        {u"bindOtherPerson"_s, &CorvatStrings::bindOtherPerson},
        {u"pointName"_s, &CorvatStrings::pointName},
        {u"pointNameHint"_s, &CorvatStrings::pointNameHint},
        {u"deviceUnbound"_s, &CorvatStrings::deviceUnbound},
        {u"unboundText"_s, &CorvatStrings::unboundText},
        {u"connectionSettings"_s, &CorvatStrings::connectionSettings},
        {u"connectionSettingsText"_s, &CorvatStrings::connectionSettingsText},
        {u"branchAddress"_s, &CorvatStrings::branchAddress},
        {u"branchAddressHelp"_s, &CorvatStrings::branchAddressHelp},
        {u"addressCleartext"_s, &CorvatStrings::addressCleartext},
        {u"updateAvailable"_s, &CorvatStrings::updateAvailable},
        {u"updateNow"_s, &CorvatStrings::updateNow},
        {u"updateLater"_s, &CorvatStrings::updateLater},
        {u"updateDownload"_s, &CorvatStrings::updateDownload},
        {u"updateDownloading"_s, &CorvatStrings::updateDownloading},
        {u"updateDownloadFailed"_s, &CorvatStrings::updateDownloadFailed},
        {u"updating"_s, &CorvatStrings::updating},
        {u"updateFailed"_s, &CorvatStrings::updateFailed},
        {u"updateInstallingTitle"_s, &CorvatStrings::updateInstallingTitle},
        {u"updateInstallingText"_s, &CorvatStrings::updateInstallingText},
        {u"updateRequiredTitle"_s, &CorvatStrings::updateRequiredTitle},
        {u"updateRequiredText"_s, &CorvatStrings::updateRequiredText},
        {u"updateHowServer"_s, &CorvatStrings::updateHowServer},
        {u"updateHowAsk"_s, &CorvatStrings::updateHowAsk},
        {u"updateHowPackage"_s, &CorvatStrings::updateHowPackage},
        {u"updateHowWeb"_s, &CorvatStrings::updateHowWeb},
        {u"updateHowAppStore"_s, &CorvatStrings::updateHowAppStore},
        {u"updateHowPlay"_s, &CorvatStrings::updateHowPlay},
        {u"updateHowApple"_s, &CorvatStrings::updateHowApple},
        {u"updateHowAndroid"_s, &CorvatStrings::updateHowAndroid},
        {u"updateOpenAppStore"_s, &CorvatStrings::updateOpenAppStore},
        {u"updateOpenPlay"_s, &CorvatStrings::updateOpenPlay},
        {u"updateOpenTestFlight"_s, &CorvatStrings::updateOpenTestFlight},
        {u"checkAgain"_s, &CorvatStrings::checkAgain},
        {u"testServer"_s, &CorvatStrings::testServer},
        {u"aboutTitle"_s, &CorvatStrings::aboutTitle},
        {u"aboutVersion"_s, &CorvatStrings::aboutVersion},
        {u"aboutDevice"_s, &CorvatStrings::aboutDevice},
        {u"aboutBranch"_s, &CorvatStrings::aboutBranch},
        {u"deleteAccount"_s, &CorvatStrings::deleteAccount},
        {u"deleteAccountDevice"_s, &CorvatStrings::deleteAccountDevice},
        {u"linkOnline"_s, &CorvatStrings::linkOnline},
        {u"linkSyncing"_s, &CorvatStrings::linkSyncing},
        {u"offline"_s, &CorvatStrings::offline},
        {u"tarvoCaption"_s, &CorvatStrings::tarvoCaption},
        {u"cancel"_s, &CorvatStrings::cancel},
        {u"newPasswordLength"_s, &CorvatStrings::newPasswordLength},
        {u"newPasswordRules"_s, &CorvatStrings::newPasswordRules},
    };
    // Hands out the shared list by reference, so repeated calls cost no copy and the entries keep
    // the order written above.
    return texts;
}

// Turns a language code, such as the one CorvatLanguage holds, into the matching set of texts. The
// reference stays tied to the language asked for: after a change of language the caller has to
// call again with the new code, because the object returned earlier goes on giving the old texts.
const CorvatStrings &corvatStringsFor(const QString &code)
{
    // Both objects are made on the first call, whichever code it brings, and are then shared by
    // all callers. They live until the program ends, so a caller may keep the reference but must
    // not delete the object.
    static const CorvatStrings ru;
    static const CorvatStringsKk kk;
    // An exact, case-sensitive comparison: "kk" selects Kazakh, while "KK", "kk-KZ" and an empty
    // string go on to Russian. Pass the bare language code, not a locale name.
    if (code == u"kk")
        return kk;
    // Every other code ends here, so the function has no failure result and callers need no check.
    // Keep what it returns as a reference: copying the Kazakh object into a plain CorvatStrings
    // would keep just the base part, and with it the Russian texts.
    return ru;
}
