// The QML modules inside the shared library, registered when it is loaded.
#include <QtQml/qqmlextensionplugin.h>

Q_IMPORT_QML_PLUGIN(CorvatPlugin)
Q_IMPORT_QML_PLUGIN(CheckinPlugin)
