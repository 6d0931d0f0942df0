#pragma once

#include <QByteArray>
#include <QObject>
#include <QString>
#include <QThread>
#include <QUrl>

#include <chrono>
#include <memory>

// The most an installer may be, whatever the manifest announces: a setup of the point
// is a few tens of megabytes, and a verified one is held whole until it has run.
inline constexpr qint64 maxInstallerBytes = 256 * 1024 * 1024;

// What to fetch and where the bytes go on the way.
struct InstallerRequest {
    QUrl url;
    QString partPath;                     // the partial file, made (with its folder) or emptied first
    QString sha256;                       // the digest it must have, lower-case hex
    qint64 limit = 0;                     // a body of more bytes is stopped there
    std::chrono::milliseconds timeout{0}; // for the answer's head, and again for its body
};

// How a fetch ended; the installer's bytes only when they are complete and verified.
struct InstallerDownload {
    enum class Outcome { verified, failed, tooLarge, timedOut, cancelled };
    Outcome outcome = Outcome::failed;
    int status = 0; // the HTTP status, 0 when none came
    qint64 received = 0;
    QByteArray bytes;
};

class InstallerFetchWorker;

// One installer fetched on a thread of its own, so that neither its bytes nor their
// hashing ever hold up the screens: the body is written to the partial file as it
// comes and hashed on the way, never more than a small buffer of it held, and the
// transfer is stopped as soon as it grows past the limit. A redirect is followed only
// within the same scheme, host and port. The partial file is removed at the end,
// whatever the outcome.
//
// Made and awaited on the screens' thread: ended() comes once, after result() is set.
class InstallerFetch : public QObject {
    Q_OBJECT

public:
    explicit InstallerFetch(InstallerRequest request, QObject *parent = nullptr);
    ~InstallerFetch() override;

    // Stops the transfer; the fetch then ends as cancelled.
    void cancel();
    bool done() const { return m_done; }
    const InstallerDownload &result() const;

signals:
    void ended();

private:
    QThread m_thread;
    InstallerFetchWorker *m_worker = nullptr;
    std::shared_ptr<InstallerDownload> m_result;
    bool m_done = false;
};
