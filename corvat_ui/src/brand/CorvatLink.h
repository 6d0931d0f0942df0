#pragma once

#include <QObject>

// The link state that the logo's dot shows. Screens map their own notion of the link
// onto it. In QML: CorvatLink.online, CorvatLink.syncing, CorvatLink.offline
// (BrandQmlTypes.h).
namespace CorvatLinkState {
Q_NAMESPACE

enum class Value { online, syncing, offline };
Q_ENUM_NS(Value)
} // namespace CorvatLinkState

using CorvatLink = CorvatLinkState::Value;
