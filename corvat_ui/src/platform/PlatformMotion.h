#pragma once

#include <QObject>

#include <memory>

// Whether the platform asks applications to switch animations off.
//
// Windows: the system's "client area animation" setting (off means reduced motion),
// followed while the program runs. Linux: GTK's gtk-enable-animations in
// $XDG_CONFIG_HOME/gtk-3.0/settings.ini, read when asked.
// A platform that does not say counts as not reduced.
class PlatformMotion : public QObject {
    Q_OBJECT

public:
    explicit PlatformMotion(QObject *parent = nullptr);
    ~PlatformMotion() override;

    // Reads the platform's setting now.
    bool reduced() const;

signals:
    // The platform's setting may have changed; read reduced() again.
    void changed();

private:
    struct Watch;
    std::unique_ptr<Watch> m_watch;
};
