#pragma once

#include <QObject>
#include <QtQml/qqmlregistration.h>

// The link state that the logo's dot shows. Screens map their own notion of the link
// onto it. QML reads an enumeration's keys only when they begin with a capital, so each
// value has a capitalised name too: CorvatLink.Online, CorvatLink.Syncing,
// CorvatLink.Offline.
namespace CorvatLinkState {
Q_NAMESPACE
QML_NAMED_ELEMENT(CorvatLink)

enum class Value { online, syncing, offline, Online = online, Syncing = syncing, Offline = offline };
Q_ENUM_NS(Value)
} // namespace CorvatLinkState

using CorvatLink = CorvatLinkState::Value;
