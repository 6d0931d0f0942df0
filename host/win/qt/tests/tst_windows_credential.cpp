// The point's secure store on Windows, under wine: the device token is a generic
// credential of the Credential Manager named after the program, "tarvo-checkin/deviceToken",
// never the bare "deviceToken" another program's store could read or overwrite.

#include "platform/SecureStore.h"

#include <QCoreApplication>
#include <QCoroTask>

#include <windows.h>
#include <wincred.h>

#include <cstdio>
#include <optional>

namespace {

int failures = 0;

void check(bool ok, const char *what)
{
    std::printf("%s %s\n", ok ? "PASS" : "FAIL", what);
    failures += ok ? 0 : 1;
}

bool credentialExists(const wchar_t *name)
{
    PCREDENTIALW credential = nullptr;
    if (!CredReadW(name, CRED_TYPE_GENERIC, 0, &credential))
        return false;
    CredFree(credential);
    return true;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication application(argc, argv);
    KeychainSecureStore store;

    QCoro::waitFor(store.writeToken(QStringLiteral("token-1")));
    check(credentialExists(L"tarvo-checkin/deviceToken"), "written as tarvo-checkin/deviceToken");
    check(!credentialExists(L"deviceToken"), "no credential named deviceToken alone");
    const std::optional<QString> read = QCoro::waitFor(store.readToken());
    check(read == QStringLiteral("token-1"), "read back");

    QCoro::waitFor(store.deleteToken());
    check(!credentialExists(L"tarvo-checkin/deviceToken"), "deleted");
    check(!QCoro::waitFor(store.readToken()).has_value(), "nothing to read after the deletion");
    return failures == 0 ? 0 : 1;
}
