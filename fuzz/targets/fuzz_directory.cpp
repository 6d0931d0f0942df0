// The directory's answer to a phone: any status, "retry-after" header and body, never
// a crash and never an exception but the directory's own; the servers given are
// acceptable addresses without trailing slashes or repeats, and a wait is never negative.
#include "FuzzSupport.h"

#include "connect/NetworkDirectory.h"

#include <QSet>
#include <QUrl>

#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const HttpResponse response = fuzzResponse(data, size, "Retry-After");
    if (response.status == 0)
        return 0;
    // The directory on the internet, and a local one over plain http.
    for (const QString &base : {QStringLiteral("https://directory.example"), QStringLiteral("http://127.0.0.1:8080")}) {
        try {
            const QStringList servers = NetworkDirectory::_servers(response, base);
            if (response.status != 200 && response.status != 201)
                std::abort();
            if (QSet<QString>(servers.begin(), servers.end()).size() != servers.size())
                std::abort();
            for (const QString &server : servers) {
                if (server.endsWith(u'/') || server.isEmpty())
                    std::abort();
                // (The scheme's letters are of any case, as in any address.)
                if (base.startsWith(u"https:") && QUrl(server).scheme() != u"https")
                    std::abort();
            }
        } catch (const NetworkConnectError &error) {
            if (error.problem == NetworkConnectProblem::tooManyTries) {
                if (response.status != 429 || (error.retryAfter && error.retryAfter->count() < 0))
                    std::abort();
            } else if (error.message || error.retryAfter) {
                std::abort();
            }
            (void)error.text();
        }
    }
    return 0;
}
