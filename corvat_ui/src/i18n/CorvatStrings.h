/*
 * Gives each user-visible text a virtual method, so code holding a base reference gets the wording
 * of whichever edition is behind it. A caller asks corvatStringsFor for an edition, then either
 * calls a method directly or walks fixedTexts, whose member pointers dispatch virtually and so
 * serve both editions from one list. CorvatTexts does both: it builds its name-to-text map from
 * the list and forwards the methods that take parameters. A new fixed text therefore needs a base
 * method, a Kazakh override and a list entry, and the compiler does not report a forgotten
 * override or entry.
 */
#pragma once

#include <QList>
#include <QString>

#include <utility>

// The texts of the shared screens (sign-in, second factor, binding, connection
// settings, updates, about card, switches, logo captions, common actions).
// CorvatStrings is the Russian edition and the type of both; CorvatStringsKk gives the
// same members in Kazakh. Both are constant and stateless; corvatStringsFor hands out
// the one instance of each.
class CorvatStrings {
public:
    // Has to be spelled out: declaring a copy constructor, even a deleted one, suppresses the
    // implicit default constructor, and the Kazakh edition needs this one to construct its base.
    CorvatStrings() = default;
    // Editions are handed around by reference. Copying a CorvatStringsKk into a CorvatStrings
    // value would slice off its overrides and every call would then give Russian. With the copy
    // deleted and no move declared, "auto s = corvatStringsFor(code)" does not compile, while
    // "const auto &s = corvatStringsFor(code)" does.
    CorvatStrings(const CorvatStrings &) = delete;
    CorvatStrings &operator=(const CorvatStrings &) = delete;
    virtual ~CorvatStrings() = default;

    // Common actions and settings
    virtual QString back() const;
    virtual QString close() const;
    virtual QString retry() const;
    virtual QString save() const;
    virtual QString copy() const;
    virtual QString copied() const;
    // A text like its neighbours, not the language in force. CorvatTextsBase::language() has the
    // same name but returns the CorvatLanguage object, so in QML texts.t.language and
    // texts.language are different things.
    virtual QString language() const;
    virtual QString theme() const;
    virtual QString themeLight() const;
    virtual QString themeDark() const;
    virtual QString themeSystem() const;

    // Sign-in
    virtual QString phoneNumber() const;
    virtual QString phoneHint() const;
    virtual QString password() const;
    virtual QString showPassword() const;
    virtual QString hidePassword() const;
    virtual QString signIn() const;
    virtual QString signingIn() const;
    virtual QString forgotPassword() const;
    virtual QString forgotTitle() const;
    virtual QString forgotText() const;
    virtual QString wrongPhoneOrPassword() const;
    virtual QString phoneNeeded() const;
    virtual QString tooManyTries() const;
    virtual QString directoryDown() const;
    virtual QString directoryUnavailable() const;
    virtual QString serverError() const;
    virtual QString noConnection() const;
    virtual QString cannotReachTarvo() const;
    virtual QString chooseNetworkTitle() const;
    virtual QString chooseNetworkText() const;
    virtual QString notMyNetwork() const;
    virtual QString networkLogo() const;

    // Second factor
    virtual QString enrolTitle() const;
    virtual QString enrolText() const;
    virtual QString enrolRequiredText() const;
    // Takes no argument and the class has no fields, so this can only be wording. A key that
    // belongs to an account has to come from the caller and be shown beside it. The same holds for
    // backupCode().
    virtual QString totpKey() const;
    virtual QString codeTitle() const;
    virtual QString codeText() const;
    virtual QString codeLabel() const;
    virtual QString useAppCode() const;
    virtual QString useBackupCode() const;
    virtual QString backupCode() const;
    virtual QString backupCodeText() const;
    virtual QString backupTitle() const;
    virtual QString backupText() const;
    virtual QString copyCodes() const;
    virtual QString backupSaved() const;

    // New password
    virtual QString newPasswordTitle() const;
    virtual QString newPasswordText() const;
    virtual QString newPasswordLabel() const;
    virtual QString newPasswordAgain() const;
    virtual QString newPasswordSame() const;
    virtual QString passwordsDiffer() const;
    virtual QString newPasswordSave() const;

    // Binding and connection settings
    virtual QString bindPoint() const;
    virtual QString bindIntro() const;
    virtual QString bindAction() const;
    virtual QString binding() const;
    virtual QString bindAgain() const;
    virtual QString bindNoBranches() const;
    virtual QString bindNoRight() const;
    virtual QString bindOtherPerson() const;
    virtual QString pointName() const;
    virtual QString pointNameHint() const;
    virtual QString deviceUnbound() const;
    virtual QString unboundText() const;
    virtual QString connectionSettings() const;
    virtual QString connectionSettingsText() const;
    virtual QString branchAddress() const;
    virtual QString branchAddressHelp() const;
    virtual QString addressCleartext() const;

    // Updates
    virtual QString updateAvailable() const;
    virtual QString updateNow() const;
    virtual QString updateLater() const;
    virtual QString updateDownload() const;
    virtual QString updateDownloading() const;
    virtual QString updateDownloadFailed() const;
    virtual QString updating() const;
    virtual QString updateFailed() const;
    virtual QString updateInstallingTitle() const;
    virtual QString updateInstallingText() const;
    virtual QString updateRequiredTitle() const;
    virtual QString updateRequiredText() const;
    // None of the updateHow texts takes an argument or looks at the platform. Choosing the one
    // that fits is left to the caller, and each edition has to word all of them.
    virtual QString updateHowServer() const;
    virtual QString updateHowAsk() const;
    virtual QString updateHowPackage() const;
    virtual QString updateHowWeb() const;
    virtual QString updateHowAppStore() const;
    virtual QString updateHowPlay() const;
    virtual QString updateHowApple() const;
    virtual QString updateHowAndroid() const;
    virtual QString updateOpenAppStore() const;
    virtual QString updateOpenPlay() const;
    virtual QString updateOpenTestFlight() const;
    virtual QString checkAgain() const;
    virtual QString testServer() const;

    // About, account and link state
    virtual QString aboutTitle() const;
    virtual QString aboutVersion() const;
    virtual QString aboutDevice() const;
    virtual QString aboutBranch() const;
    virtual QString deleteAccount() const;
    virtual QString deleteAccountDevice() const;
    virtual QString linkOnline() const;
    virtual QString linkSyncing() const;
    virtual QString offline() const;
    virtual QString tarvoCaption() const;

    // The secondary button that closes the connection settings screen
    virtual QString cancel() const;

    // Texts with parameters; names and versions are inserted unchanged
    virtual QString network(const QString &name) const;
    // A method with a parameter does not match the Text type, so it cannot go into fixedTexts and
    // has no key in texts.t. QML reaches it through a forwarding Q_INVOKABLE method in
    // CorvatTexts, and a new text of this kind needs such a forwarder as well as the Kazakh
    // override.
    virtual QString totpAccount(const QString &account) const;
    virtual QString bindSignedInAs(const QString &name) const;
    // The build is 64 bits wide here and in the CorvatTexts forwarder, so a number such as
    // 3000000000, which does not fit a 32-bit int, arrives whole. Narrowing either signature would
    // lose that.
    virtual QString versionAndBuild(const QString &version, qint64 build) const;
    virtual QString updateOpenFailed(const QString &store) const;
    // Both parameters are strings, so swapped arguments compile and give a wrong sentence. To keep
    // the values unchanged, fill both placeholders in one arg(current, needed) call: with chained
    // arg() calls, a current value containing "%2" would have that part replaced by needed.
    virtual QString updateVersions(const QString &current, const QString &needed) const;
    // The limits 10 and 128 are part of the texts.
    virtual QString newPasswordLength() const;
    // Takes no parameter although it stands among texts that do, so it fits Text and can be listed
    // in fixedTexts. As the limits are not passed in, changing one means editing the wording in
    // both editions.
    virtual QString newPasswordRules() const;

    // Every text without parameters by its member name, for lookups by name.
    using Text = QString (CorvatStrings::*)() const;
    // Each entry pairs a key with a pointer to a base method. Calling &CorvatStrings::signIn
    // through its pointer on a CorvatStringsKk runs the Kazakh override, so one list is enough.
    // The key is a plain string that QML uses: renaming a method does not rename it. Keys should
    // be unique, since textsOf inserts them into a map and a later duplicate replaces the earlier
    // text.
    static const QList<std::pair<QString, Text>> &fixedTexts();
};

// The base methods are not pure, so a text left out here still compiles and appears in Russian
// amid Kazakh ones. What the compiler does catch is the opposite slip: override rejects a method
// whose name, parameters or constness no longer match the base.
class CorvatStringsKk final : public CorvatStrings {
public:
    // Common actions and settings
    QString back() const override;
    QString close() const override;
    QString retry() const override;
    QString save() const override;
    QString copy() const override;
    QString copied() const override;
    QString language() const override;
    QString theme() const override;
    QString themeLight() const override;
    QString themeDark() const override;
    QString themeSystem() const override;

    // Sign-in
    QString phoneNumber() const override;
    QString phoneHint() const override;
    QString password() const override;
    QString showPassword() const override;
    QString hidePassword() const override;
    QString signIn() const override;
    QString signingIn() const override;
    QString forgotPassword() const override;
    QString forgotTitle() const override;
    QString forgotText() const override;
    QString wrongPhoneOrPassword() const override;
    QString phoneNeeded() const override;
    QString tooManyTries() const override;
    QString directoryDown() const override;
    QString directoryUnavailable() const override;
    QString serverError() const override;
    QString noConnection() const override;
    QString cannotReachTarvo() const override;
    QString chooseNetworkTitle() const override;
    QString chooseNetworkText() const override;
    QString notMyNetwork() const override;
    QString networkLogo() const override;

    // Second factor
    QString enrolTitle() const override;
    QString enrolText() const override;
    QString enrolRequiredText() const override;
    QString totpKey() const override;
    QString codeTitle() const override;
    QString codeText() const override;
    QString codeLabel() const override;
    QString useAppCode() const override;
    QString useBackupCode() const override;
    QString backupCode() const override;
    QString backupCodeText() const override;
    QString backupTitle() const override;
    QString backupText() const override;
    QString copyCodes() const override;
    QString backupSaved() const override;

    // New password
    QString newPasswordTitle() const override;
    QString newPasswordText() const override;
    QString newPasswordLabel() const override;
    QString newPasswordAgain() const override;
    QString newPasswordSame() const override;
    QString passwordsDiffer() const override;
    QString newPasswordSave() const override;

    // Binding and connection settings
    QString bindPoint() const override;
    QString bindIntro() const override;
    QString bindAction() const override;
    QString binding() const override;
    QString bindAgain() const override;
    QString bindNoBranches() const override;
    QString bindNoRight() const override;
    QString bindOtherPerson() const override;
    QString pointName() const override;
    QString pointNameHint() const override;
    QString deviceUnbound() const override;
    QString unboundText() const override;
    QString connectionSettings() const override;
    QString connectionSettingsText() const override;
    QString branchAddress() const override;
    QString branchAddressHelp() const override;
    QString addressCleartext() const override;

    // Updates
    QString updateAvailable() const override;
    QString updateNow() const override;
    QString updateLater() const override;
    QString updateDownload() const override;
    QString updateDownloading() const override;
    QString updateDownloadFailed() const override;
    QString updating() const override;
    QString updateFailed() const override;
    QString updateInstallingTitle() const override;
    QString updateInstallingText() const override;
    QString updateRequiredTitle() const override;
    QString updateRequiredText() const override;
    // A caller picks an updateHow text without knowing the edition, so each must give the same
    // instruction as its Russian counterpart, not just fill the same slot.
    QString updateHowServer() const override;
    QString updateHowAsk() const override;
    QString updateHowPackage() const override;
    QString updateHowWeb() const override;
    QString updateHowAppStore() const override;
    QString updateHowPlay() const override;
    QString updateHowApple() const override;
    QString updateHowAndroid() const override;
    QString updateOpenAppStore() const override;
    QString updateOpenPlay() const override;
    QString updateOpenTestFlight() const override;
    QString checkAgain() const override;
    QString testServer() const override;

    // About, account and link state
    QString aboutTitle() const override;
    QString aboutVersion() const override;
    QString aboutDevice() const override;
    QString aboutBranch() const override;
    QString deleteAccount() const override;
    QString deleteAccountDevice() const override;
    QString linkOnline() const override;
    QString linkSyncing() const override;
    QString offline() const override;
    QString tarvoCaption() const override;

    // The secondary button that closes the connection settings screen
    QString cancel() const override;

    // Texts with parameters; names and versions are inserted unchanged
    QString network(const QString &name) const override;
    QString totpAccount(const QString &account) const override;
    QString bindSignedInAs(const QString &name) const override;
    QString versionAndBuild(const QString &version, qint64 build) const override;
    QString updateOpenFailed(const QString &store) const override;
    // The sentence may name needed before current if Kazakh grammar asks for it, by ordering its
    // numbered placeholders. The parameters keep the base order, because callers go through a
    // CorvatStrings reference and pass the same arguments to either edition.
    QString updateVersions(const QString &current, const QString &needed) const override;
    // The limits 10 and 128 are part of the texts.
    QString newPasswordLength() const override;
    // States the same limits as the Russian text. Nothing links the two wordings, so they have to
    // be changed together.
    QString newPasswordRules() const override;
};

// The Kazakh edition for "kk", the Russian edition for every other code.
const CorvatStrings &corvatStringsFor(const QString &code);
