#include "rdp/TlsProbe.h"

#include "tools/Error.h"

#include <QByteArray>
#include <QCryptographicHash>
#include <QDateTime>
#include <QEventLoop>
#include <QSslCertificate>
#include <QSslSocket>
#include <QStringList>
#include <QTimer>
#include <algorithm>
#include <utility>

namespace tavorin {

namespace {

// TPKT header, X.224 connection request, RDP negotiation request for TLS, CredSSP and CredSSP
// with early user authorisation (PROTOCOL_SSL | PROTOCOL_HYBRID | PROTOCOL_HYBRID_EX).
const QByteArray kConnectionRequest = QByteArray::fromHex("030000130ee00000000000"
                                                          "010008000b000000");

std::string Where(const HostPort& host) {
    return "'" + host.name + "' (Port " + std::to_string(host.port) + ")";
}

[[noreturn]] void Fail(const HostPort& host, const QAbstractSocket& socket) {
    switch (socket.error()) {
    case QAbstractSocket::HostNotFoundError:
        throw Error("Der Rechner '" + host.name + "' ist unbekannt");
    case QAbstractSocket::ConnectionRefusedError:
        throw Error("Der Rechner " + Where(host) +
                    " ist nicht erreichbar: die Verbindung wurde abgelehnt");
    case QAbstractSocket::RemoteHostClosedError:
        throw Error("Der Server " + Where(host) + " hat die Verbindung getrennt");
    default:
        throw Error("Keine Verbindung zu " + Where(host) + ": " +
                    socket.errorString().toStdString());
    }
}

std::string Names(const QSslCertificate& c, bool issuer) {
    QStringList parts;
    for (const QByteArray& attribute :
         issuer ? c.issuerInfoAttributes() : c.subjectInfoAttributes())
        for (const QString& value : issuer ? c.issuerInfo(attribute) : c.subjectInfo(attribute))
            parts << QString::fromLatin1(attribute) + QLatin1Char('=') + value;
    return parts.join(QStringLiteral(", ")).toStdString();
}

std::string Date(const QDateTime& t) {
    return t.toLocalTime().toString(QStringLiteral("dd.MM.yyyy HH:mm")).toStdString();
}

} // namespace

// One wait of a fetch in an event loop of its own, ended by the socket, the deadline or a
// cancel; the first reason counts.
struct TlsProbe::Waiting {
    enum class Outcome { Cancelled, Confirmed, Encrypted, Failed, Late };
    QEventLoop loop;
    std::optional<Outcome> outcome;

    void Finish(Outcome why) {
        if (!outcome)
            outcome = why;
        loop.exit();
    }
    // Waits until something ends this step, unless something already has (a socket may fail
    // at once). An exit that is not ours (the program ending) gives up as a cancel does.
    Outcome Wait() {
        if (!outcome)
            loop.exec();
        return outcome.value_or(Outcome::Cancelled);
    }
};

std::optional<ServerCertificate> TlsProbe::Fetch(const HostPort& host) {
    if (host.name.empty())
        throw Error("Kein Rechner angegeben");
    using Outcome = Waiting::Outcome;
    Waiting waiting;
    QTimer deadline;
    deadline.setSingleShot(true);
    deadline.setTimerType(Qt::PreciseTimer);
    QObject::connect(&deadline, &QTimer::timeout, &waiting.loop,
                     [&] { waiting.Finish(Outcome::Late); });

    // The confirm: TPKT (4), X.224 connection confirm (7), negotiation response (8).
    QByteArray confirm;
    int want = 4;
    bool handshake = false;
    QSslSocket socket; // goes before what its signals reach
    QObject::connect(&socket, &QAbstractSocket::connected, &waiting.loop,
                     [&] { socket.write(kConnectionRequest); });
    QObject::connect(&socket, &QIODevice::readyRead, &waiting.loop, [&] {
        if (handshake)
            return;
        while (confirm.size() < want && socket.bytesAvailable() > 0) {
            confirm += socket.read(want - confirm.size());
            if (want == 4 && confirm.size() == 4) {
                if (confirm[0] != 3) // not a TPKT
                    break;
                want = std::clamp((uchar(confirm[2]) << 8) | uchar(confirm[3]), 11, 64);
            }
        }
        if (confirm.size() >= want || (confirm.size() == 4 && confirm[0] != 3))
            waiting.Finish(Outcome::Confirmed);
    });
    QObject::connect(&socket, &QSslSocket::encrypted, &waiting.loop,
                     [&] { waiting.Finish(Outcome::Encrypted); });
    QObject::connect(&socket, &QAbstractSocket::errorOccurred, &waiting.loop,
                     [&] { waiting.Finish(Outcome::Failed); });

    Waiting* const outer = std::exchange(m_waiting, &waiting);
    struct Restore {
        Waiting*& running;
        Waiting* outer;
        ~Restore() { running = outer; }
    } restore{m_waiting, outer};

    deadline.start(m_deadlineMs);
    socket.connectToHost(QString::fromStdString(host.name), host.port);
    switch (waiting.Wait()) {
    case Outcome::Cancelled:
        throw SilentAbort();
    case Outcome::Late:
        throw Error("Der Rechner " + Where(host) + " antwortet nicht");
    case Outcome::Failed:
        Fail(host, socket);
    default:
        break;
    }
    if (confirm.size() < 11 || confirm[0] != 3 || (uchar(confirm[5]) & 0xF0) != 0xD0)
        throw Error("Der Server " + Where(host) + " spricht kein Remotedesktop-Protokoll");
    // Without a negotiation response, or with plain RDP security, no TLS follows.
    if (confirm.size() < 19 || confirm[11] != 2)
        return std::nullopt;
    const quint32 selected = uchar(confirm[15]) | (uchar(confirm[16]) << 8) |
                             (uchar(confirm[17]) << 16) | (quint32(uchar(confirm[18])) << 24);
    if (selected == 0)
        return std::nullopt;

    // The person judges the certificate; here it only has to be fetched. A server that broke
    // off right after its confirm leaves nothing to encrypt.
    const std::string brokeOff =
        "Der Server " + Where(host) + " hat die verschlüsselte Verbindung abgebrochen";
    if (socket.state() != QAbstractSocket::ConnectedState)
        throw Error(brokeOff);
    handshake = true;
    waiting.outcome.reset();
    socket.setPeerVerifyMode(QSslSocket::QueryPeer);
    socket.startClientEncryption();
    const Outcome handshook = waiting.Wait();
    if (handshook == Outcome::Cancelled)
        throw SilentAbort();
    // A handshake that stops after the server showed its certificate still shows it.
    const QSslCertificate c = socket.peerCertificate();
    socket.abort();
    if (c.isNull() && handshook == Outcome::Late)
        throw Error("Der Rechner " + Where(host) + " antwortet nicht");
    if (c.isNull() && handshook == Outcome::Failed)
        throw Error(brokeOff);
    if (c.isNull())
        throw Error("Der Server " + Where(host) + " hat kein Zertifikat gezeigt");
    ServerCertificate facts;
    facts.subject = Names(c, false);
    facts.issuer = Names(c, true);
    facts.validFrom = Date(c.effectiveDate());
    facts.validTo = Date(c.expiryDate());
    facts.sha256 = c.digest(QCryptographicHash::Sha256).toHex(':').toLower().toStdString();
    return facts;
}

void TlsProbe::Cancel() {
    if (m_waiting)
        m_waiting->Finish(Waiting::Outcome::Cancelled);
}

} // namespace tavorin
