#pragma once
// The server certificate fetched before the client starts, the way the client will meet it:
// an RDP connection request that asks for TLS or network level authentication, its confirm,
// then the TLS handshake. Only the host the person chose is contacted.
#include "rdp/ClientLogon.h"

namespace tavorin {

class TlsProbe : public CertificateProbe {
public:
    // `timeoutMs` bounds each step (connect, confirm, handshake).
    explicit TlsProbe(int timeoutMs = 5000) : m_timeoutMs(timeoutMs) {}
    std::optional<ServerCertificate> Fetch(const HostPort& host) override;

private:
    int m_timeoutMs;
};

} // namespace tavorin
