// The precompiled headers of the tests: those of the libraries and Qt Test.
#pragma once

#include "CorvatPch.h"

#include <QSignalSpy>
#include <QTest>
