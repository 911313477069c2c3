#pragma once
// The server certificate fetched before the client starts, the way the client will meet it:
// an RDP connection request that asks for TLS or network level authentication, its confirm,
// then the TLS handshake. Only the host the person chose is contacted.
#include "rdp/ClientLogon.h"

namespace tavorin {

class TlsProbe : public CertificateProbe {
public:
    // `deadlineMs` bounds the whole fetch, from the name lookup to the handshake.
    explicit TlsProbe(int deadlineMs = kDeadlineMs) : m_deadlineMs(deadlineMs) {}
    std::optional<ServerCertificate> Fetch(const HostPort& host) override;
    void Cancel() override;

private:
    struct Waiting;
    int m_deadlineMs;
    Waiting* m_waiting = nullptr; // the running fetch's
};

} // namespace tavorin
