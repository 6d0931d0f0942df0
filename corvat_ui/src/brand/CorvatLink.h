#pragma once

#include <QObject>
#include <QtQml/qqmlregistration.h>

// The link state that the logo's dot shows. Screens map their own notion of the link
// onto it. The values begin with a capital, as QML reads them: CorvatLink.Online,
// CorvatLink.Syncing, CorvatLink.Offline.
namespace CorvatLinkState {
Q_NAMESPACE
QML_NAMED_ELEMENT(CorvatLink)

enum class Value { Online, Syncing, Offline };
Q_ENUM_NS(Value)
} // namespace CorvatLinkState

using CorvatLink = CorvatLinkState::Value;
