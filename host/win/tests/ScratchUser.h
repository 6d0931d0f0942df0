#pragma once

// Gives the test a registry of its own for the current user: while it lives,
// HKEY_CURRENT_USER in this process is an empty scratch key, deleted afterwards, so a
// test sets the user's settings without touching the real ones or another test's.

#include <windows.h>

#include <string>

class ScratchUser {
public:
    ScratchUser()
    {
        m_path = L"Software\\TarvoHostTest\\" + std::to_wstring(GetCurrentProcessId());
        RegCreateKeyExW(HKEY_CURRENT_USER, m_path.c_str(), 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &m_key, nullptr);
        RegOverridePredefKey(HKEY_CURRENT_USER, m_key);
    }
    ~ScratchUser()
    {
        RegOverridePredefKey(HKEY_CURRENT_USER, nullptr);
        RegCloseKey(m_key);
        RegDeleteTreeW(HKEY_CURRENT_USER, m_path.c_str());
    }
    ScratchUser(const ScratchUser &) = delete;
    ScratchUser &operator=(const ScratchUser &) = delete;

    bool ready() const { return m_key != nullptr; }

    static void setDword(const wchar_t *key, const wchar_t *name, DWORD value)
    {
        RegSetKeyValueW(HKEY_CURRENT_USER, key, name, REG_DWORD, &value, sizeof value);
    }
    static void setText(const wchar_t *key, const wchar_t *name, const wchar_t *value)
    {
        RegSetKeyValueW(HKEY_CURRENT_USER, key, name, REG_SZ, value,
                        static_cast<DWORD>((std::wcslen(value) + 1) * sizeof(wchar_t)));
    }
    static void remove(const wchar_t *key, const wchar_t *name) { RegDeleteKeyValueW(HKEY_CURRENT_USER, key, name); }

private:
    std::wstring m_path;
    HKEY m_key = nullptr;
};

inline constexpr const wchar_t *personalizeKey = L"Software\\Microsoft\\Windows\\CurrentVersion\\Themes\\Personalize";
inline constexpr const wchar_t *accessibilityKey = L"Software\\Microsoft\\Accessibility";
