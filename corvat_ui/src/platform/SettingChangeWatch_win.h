#pragma once

// The system broadcasts WM_SETTINGCHANGE to every top-level window when the user changes a
// setting; Qt hands each such message to the application's native event filters. This one
// calls back with the message's two parameters for as long as it lives.

#include <QAbstractNativeEventFilter>
#include <QByteArray>
#include <QCoreApplication>

#include <windows.h>

#include <functional>
#include <utility>

class SettingChangeWatch : public QAbstractNativeEventFilter {
public:
    using Callback = std::function<void(WPARAM wparam, LPARAM lparam)>;

    explicit SettingChangeWatch(Callback callback) : m_callback(std::move(callback))
    {
        if (QCoreApplication *application = QCoreApplication::instance())
            application->installNativeEventFilter(this);
    }
    ~SettingChangeWatch() override
    {
        if (QCoreApplication *application = QCoreApplication::instance())
            application->removeNativeEventFilter(this);
    }
    SettingChangeWatch(const SettingChangeWatch &) = delete;
    SettingChangeWatch &operator=(const SettingChangeWatch &) = delete;

    bool nativeEventFilter(const QByteArray &eventType, void *message, qintptr *) override
    {
        if (eventType != "windows_generic_MSG")
            return false;
        const MSG *msg = static_cast<const MSG *>(message);
        if (msg->message == WM_SETTINGCHANGE)
            m_callback(msg->wParam, msg->lParam);
        return false;
    }

private:
    Callback m_callback;
};
