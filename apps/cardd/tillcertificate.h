// The till named by the client certificate of a TLS session.
#pragma once

#include <string>

namespace qiantai::cardd {

// The common name of the certificate the peer of `gnutlsSession` (a
// gnutls_session_t) presented; empty when it presented none, or one that
// the server's trusted authority did not sign, that is out of date, or
// that is not for client authentication (extended key usage clientAuth).
std::string CertificateTill(void* gnutlsSession);

} // namespace qiantai::cardd
