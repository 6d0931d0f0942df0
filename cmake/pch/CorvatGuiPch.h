// The precompiled headers of what builds on Qt Quick (corvat_ui and everything over
// it): those of every target, and Qt Gui, QML and Quick.
#pragma once

#include "CorvatPch.h"

#include <QColor>
#include <QFont>
#include <QImage>
#include <QPainter>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QtQml/qqml.h>
#include <QtQml/qqmlregistration.h>
