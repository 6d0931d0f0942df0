#pragma once

#include <QList>
#include <QString>
#include <QStringList>

#include <utility>

class CorvatStrings;

// The check-in point's own texts. Strings is the Russian edition and the type of both;
// KkStrings gives every text in Kazakh. Both are constant and stateless; stringsFor
// hands out the one instance of each. common() gives the shared texts of the same
// language, so one lookup serves a whole screen.
class Strings {
public:
    Strings() = default;
    Strings(const Strings &) = delete;
    Strings &operator=(const Strings &) = delete;
    virtual ~Strings() = default;

    virtual QString appTitle() const;
    virtual QString title() const;
    virtual QString step1() const;
    virtual QString step2() const;
    virtual QString step3() const;
    virtual QString qrLabel() const;
    virtual QString printed() const;
    virtual QString waitingCode() const;
    virtual QString linkOnline() const;
    virtual QString linkByEdge() const;
    virtual QString linkOffline() const;
    virtual QString byEdgeNote() const;
    virtual QString offlineNote() const;
    virtual QString settings() const;
    virtual QString language() const;
    virtual QString theme() const;
    virtual QString disconnect() const;
    virtual QString disconnectIntro() const;
    virtual QString password() const;
    virtual QString disconnectConfirm() const;
    virtual QString cancel() const;
    virtual QString enterLoginPassword() const;
    virtual QString disconnectedOnDevice() const;
    virtual QString notAPoint() const;
    virtual QString deviceRevoked() const;
    virtual QString secureStore() const;
    virtual QString preferencesStore() const;
    virtual QString addressEmpty() const;
    virtual QString addressMalformed() const;

    // The countdown under the code, n whole seconds (0 to 30): its words joined by
    // single spaces. The parts are the words before the number, the number, and the
    // words after it, so a screen can lay out only the parts that change.
    QString refreshIn(int n) const;
    virtual QStringList refreshInParts(int n) const;
    // The shared catalogue of the same language.
    virtual const CorvatStrings &common() const;
    // The shared catalogue's text for an address that needs a secure connection.
    QString addressCleartext() const;

    // Every text without parameters by its member name, for lookups by name.
    using Text = QString (Strings::*)() const;
    static const QList<std::pair<QString, Text>> &fixedTexts();
};

class KkStrings final : public Strings {
public:
    QString appTitle() const override;
    QString title() const override;
    QString step1() const override;
    QString step2() const override;
    QString step3() const override;
    QString qrLabel() const override;
    QString printed() const override;
    QString waitingCode() const override;
    QString linkOnline() const override;
    QString linkByEdge() const override;
    QString linkOffline() const override;
    QString byEdgeNote() const override;
    QString offlineNote() const override;
    QString settings() const override;
    QString language() const override;
    QString theme() const override;
    QString disconnect() const override;
    QString disconnectIntro() const override;
    QString password() const override;
    QString disconnectConfirm() const override;
    QString cancel() const override;
    QString enterLoginPassword() const override;
    QString disconnectedOnDevice() const override;
    QString notAPoint() const override;
    QString deviceRevoked() const override;
    QString secureStore() const override;
    QString preferencesStore() const override;
    QString addressEmpty() const override;
    QString addressMalformed() const override;

    QStringList refreshInParts(int n) const override;
    const CorvatStrings &common() const override;
};

// The Kazakh edition for "kk", the Russian edition for every other code.
const Strings &stringsFor(const QString &code);
