#pragma once

#include <QList>
#include <QObject>
#include <QPair>
#include <QString>
#include <QVariantList>
#include <QVariantMap>
#include <QtQml/qqmlregistration.h>

#include <optional>

class CorvatStrings;
class CorvatUpdate;
class QQuickItem;

// How the user can get the new version.
// `package`: the platform's own package of the program, where no installer of ours runs.
enum class UpdateWay { install, package, server, play, appStore, testFlight, apple, android, web, ask };

// What the update bar, the covers and the about card show, decided from the controller
// without a window. The views read it through CorvatUpdateViewModel, which follows the
// controller and the language in force (CorvatSharedTexts); the QML singleton
// `CorvatUpdateLook` gives what needs no controller.
class CorvatUpdateLook : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON

public:
    explicit CorvatUpdateLook(QObject *parent = nullptr);

    // One message part of a cover: its key, its text, and whether the progress line
    // follows it.
    struct Part {
        QString key;
        QString text;
        bool progress = false;
        friend bool operator==(const Part &, const Part &) = default;
    };
    // A button of the required screen: "main" or "secondary", and what it calls
    // ("install", "openStore" or "checkAgain").
    struct Action {
        QString key;
        QString text;
        QString kind;
        bool enabled = true;
        QString calls;
        friend bool operator==(const Action &, const Action &) = default;
    };
    using Row = QPair<QString, std::optional<QString>>;

    // The cover over everything: "launch", "required" or none ("").
    static QString coverOf(const CorvatUpdate *update);

    // The update bar: hidden after "later", while launching, and in the states that
    // offer nothing; its message ("updating", "updateFailed" or "updateAvailable"); its
    // action ("retry", "download", "now" or none); the later button in every state but
    // installing; one row from 520 × the text scale, two lines below.
    static bool barShown(const CorvatUpdate &update);
    static QString barMessageKey(const CorvatUpdate &update);
    static QString barAction(const CorvatUpdate &update);
    static bool barLater(const CorvatUpdate &update);
    static bool barIsRow(double width, double textScale);

    // How the user gets the new version where this controller runs.
    static UpdateWay wayOf(const CorvatUpdate &update);
    // The store a way names ("Google Play", "App Store", "TestFlight"), none for the others.
    static std::optional<QString> storeName(UpdateWay way);
    static QList<Part> requiredParts(const CorvatUpdate &update, const CorvatStrings &strings);
    static QList<Action> requiredActions(const CorvatUpdate &update, const CorvatStrings &strings);

    // The about card: the given rows without blank values and with their values
    // trimmed, then the version line when a controller is given; lines stacked below
    // 340 × the text scale.
    static QList<QPair<QString, QString>> aboutLines(const QList<Row> &rows, const CorvatUpdate *update,
                                                     const CorvatStrings &strings);
    // The version line alone: none without a controller or a version.
    static std::optional<QPair<QString, QString>> versionLine(const CorvatUpdate *update, const CorvatStrings &strings);
    static bool aboutStacked(double width, double textScale);

    // The controller of the nearest update scope above the item (or, for an item in a
    // dialog or sheet over the window, of the scope in its window); null without one.
    Q_INVOKABLE static CorvatUpdate *maybeOf(QQuickItem *item);

    // The same for QML: rows as [label, value] pairs, the version line as a
    // CorvatUpdateViewModel gives it ({label, value}, or empty for none).
    Q_INVOKABLE static bool barRow(double width, double textScale);
    Q_INVOKABLE static QVariantList about(const QVariantList &rows, const QVariantMap &versionLine);
    Q_INVOKABLE static bool aboutStack(double width, double textScale);
};
