// The precompiled headers of the tests over Qt Quick: those of the libraries over it,
// and Qt Test.
#pragma once

#include "CorvatGuiPch.h"

#include <QSignalSpy>
#include <QTest>
