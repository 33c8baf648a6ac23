/*
 * Gets the till name from a TLS peer. The session's peer chain must verify, and its first
 * certificate must list client authentication among its key purposes. The certificate's common
 * name is then returned, or an empty string on any failure.
 */
#include "tillcertificate.h"

#include <gnutls/gnutls.h>
#include <gnutls/x509.h>

#include <cstring>

namespace qiantai::cardd {

namespace {

// Whether the certificate names client authentication among its purposes.
bool ForClients(gnutls_x509_crt_t certificate)
{
    // Walks the key purposes by index. A purpose too long for the buffer is skipped, and any other
    // error, including running past the last purpose, ends with false.
    for (unsigned i = 0;; ++i) {
        char oid[128];
        size_t size = sizeof oid;
        const int found = gnutls_x509_crt_get_key_purpose_oid(certificate, i, oid, &size, nullptr);
        if (found == GNUTLS_E_SHORT_MEMORY_BUFFER)
            continue;
        if (found != GNUTLS_E_SUCCESS)
            return false;
        if (std::strcmp(oid, GNUTLS_KP_TLS_WWW_CLIENT) == 0)
            return true;
    }
}

} // namespace

std::string CertificateTill(void* gnutlsSession)
{
    const auto session = static_cast<gnutls_session_t>(gnutlsSession);
    if (!session)
        return {};
    unsigned status = 0;
    // A nonzero status carries the reasons verification failed, so both the call and the status
    // must succeed.
    if (gnutls_certificate_verify_peers2(session, &status) != GNUTLS_E_SUCCESS || status != 0)
        return {};
    unsigned count = 0;
    const gnutls_datum_t* chain = gnutls_certificate_get_peers(session, &count);
    if (!chain || count == 0)
        return {};
    gnutls_x509_crt_t certificate = nullptr;
    if (gnutls_x509_crt_init(&certificate) != GNUTLS_E_SUCCESS)
        return {};
    std::string name;
    char text[256];
    size_t size = sizeof text;
    if (gnutls_x509_crt_import(certificate, &chain[0], GNUTLS_X509_FMT_DER) == GNUTLS_E_SUCCESS &&
        ForClients(certificate) &&
        gnutls_x509_crt_get_dn_by_oid(certificate, GNUTLS_OID_X520_COMMON_NAME, 0, 0, text, &size) ==
            GNUTLS_E_SUCCESS)
        name.assign(text, size);
    gnutls_x509_crt_deinit(certificate);
    return name;
}

} // namespace qiantai::cardd
