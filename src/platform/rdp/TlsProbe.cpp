#include "rdp/TlsProbe.h"

#include "tools/Error.h"

#include <QByteArray>
#include <QCryptographicHash>
#include <QDateTime>
#include <QSslCertificate>
#include <QSslSocket>
#include <QStringList>
#include <algorithm>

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
    case QAbstractSocket::SocketTimeoutError:
        throw Error("Der Rechner " + Where(host) + " antwortet nicht");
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

std::optional<ServerCertificate> TlsProbe::Fetch(const HostPort& host) {
    if (host.name.empty())
        throw Error("Kein Rechner angegeben");
    QSslSocket socket;
    socket.connectToHost(QString::fromStdString(host.name), host.port);
    if (!socket.waitForConnected(m_timeoutMs))
        Fail(host, socket);
    socket.write(kConnectionRequest);
    // The confirm: TPKT (4), X.224 connection confirm (7), negotiation response (8).
    QByteArray confirm;
    int want = 4;
    while (confirm.size() < want) {
        if (socket.bytesAvailable() == 0 && !socket.waitForReadyRead(m_timeoutMs))
            Fail(host, socket);
        confirm += socket.read(want - confirm.size());
        if (want == 4 && confirm.size() == 4) {
            if (confirm[0] != 3) // not a TPKT
                break;
            want = std::clamp((uchar(confirm[2]) << 8) | uchar(confirm[3]), 11, 64);
        }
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

    // The person judges the certificate; here it only has to be fetched.
    socket.setPeerVerifyMode(QSslSocket::QueryPeer);
    socket.startClientEncryption();
    if (!socket.waitForEncrypted(m_timeoutMs)) {
        if (socket.peerCertificate().isNull())
            throw Error("Der Server " + Where(host) +
                        " hat die verschlüsselte Verbindung abgebrochen");
    }
    const QSslCertificate c = socket.peerCertificate();
    socket.abort();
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

} // namespace tavorin
