# Development certificates for the local demo and test service, made at configure time with the
# openssl command so that the client can embed the authority (ORVANE_EXTRA_CA_FILE is read while
# configuring). Everything lives in the build folder; nothing here is ever committed.
#
#   orvane-dev-ca.pem           the local authority; its key is deleted once the two certificates
#                               below are signed, so nothing else can ever be issued under it
#   localhost.pem/.key          the service's certificate (DNS:localhost, IP:127.0.0.1), signed by it
#   untrusted-localhost.pem/.key  a self-signed twin that no build trusts, for tests
#   expired-localhost.pem/.key    signed by the local authority, but already expired (tests)
#   wrong-host.pem/.key           signed by the local authority for another host name (tests)
#   rogue-localhost.pem/.key      for localhost, signed by an authority no build trusts (tests)
#   proxied-host.pem/.key         signed by the local authority for service.orvane.test, a name
#                                 only the tests' proxy knows (Qt never proxies loopback addresses)
set(ORVANE_CERT_DIR ${PROJECT_BINARY_DIR}/certs)
set(ORVANE_DEV_CA_FILE ${ORVANE_CERT_DIR}/orvane-dev-ca.pem)

find_program(OPENSSL_COMMAND openssl REQUIRED)

function(orvane_openssl)
    execute_process(COMMAND ${OPENSSL_COMMAND} ${ARGN} WORKING_DIRECTORY ${ORVANE_CERT_DIR}
                    RESULT_VARIABLE result OUTPUT_QUIET ERROR_VARIABLE error)
    if(NOT result EQUAL 0)
        message(FATAL_ERROR "openssl ${ARGV0} failed: ${error}")
    endif()
endfunction()

set(orvane_cert_outputs orvane-dev-ca.pem localhost.pem localhost.key untrusted-localhost.pem
                        untrusted-localhost.key expired-localhost.pem expired-localhost.key
                        wrong-host.pem wrong-host.key rogue-localhost.pem rogue-localhost.key
                        proxied-host.pem proxied-host.key)
set(orvane_certs_complete TRUE)
foreach(file IN LISTS orvane_cert_outputs)
    if(NOT EXISTS ${ORVANE_CERT_DIR}/${file})
        set(orvane_certs_complete FALSE)
    endif()
endforeach()

if(NOT orvane_certs_complete)
    message(STATUS "Making the local development certificates in ${ORVANE_CERT_DIR}")
    file(REMOVE_RECURSE ${ORVANE_CERT_DIR})
    file(MAKE_DIRECTORY ${ORVANE_CERT_DIR})
    file(CHMOD ${ORVANE_CERT_DIR} DIRECTORY_PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE)
    file(WRITE ${ORVANE_CERT_DIR}/server.ext
         "basicConstraints=critical,CA:FALSE\n"
         "keyUsage=critical,digitalSignature,keyEncipherment\n"
         "extendedKeyUsage=serverAuth\n"
         "subjectAltName=DNS:localhost,IP:127.0.0.1\n")
    orvane_openssl(req -x509 -newkey rsa:2048 -nodes -sha256 -days 825
                   -keyout ca.key -out orvane-dev-ca.pem -subj "/CN=Orvane local development CA"
                   -addext "basicConstraints=critical,CA:TRUE,pathlen:0"
                   -addext "keyUsage=critical,keyCertSign,cRLSign")
    orvane_openssl(req -newkey rsa:2048 -nodes -sha256 -keyout localhost.key -out localhost.csr
                   -subj "/CN=localhost")
    orvane_openssl(x509 -req -in localhost.csr -CA orvane-dev-ca.pem -CAkey ca.key
                   -CAcreateserial -days 825 -sha256 -extfile server.ext -out localhost.pem)
    # Ends the day before it begins: expired from the moment it is made.
    orvane_openssl(req -newkey rsa:2048 -nodes -sha256 -keyout expired-localhost.key
                   -out expired.csr -subj "/CN=localhost")
    orvane_openssl(x509 -req -in expired.csr -CA orvane-dev-ca.pem -CAkey ca.key
                   -CAcreateserial -days -1 -sha256 -extfile server.ext
                   -out expired-localhost.pem)
    file(WRITE ${ORVANE_CERT_DIR}/wrong-host.ext
         "basicConstraints=critical,CA:FALSE\n"
         "keyUsage=critical,digitalSignature,keyEncipherment\n"
         "extendedKeyUsage=serverAuth\n"
         "subjectAltName=DNS:wrong-host.example\n")
    orvane_openssl(req -newkey rsa:2048 -nodes -sha256 -keyout wrong-host.key -out wrong-host.csr
                   -subj "/CN=wrong-host.example")
    orvane_openssl(x509 -req -in wrong-host.csr -CA orvane-dev-ca.pem -CAkey ca.key
                   -CAcreateserial -days 825 -sha256 -extfile wrong-host.ext -out wrong-host.pem)
    file(WRITE ${ORVANE_CERT_DIR}/proxied-host.ext
         "basicConstraints=critical,CA:FALSE\n"
         "keyUsage=critical,digitalSignature,keyEncipherment\n"
         "extendedKeyUsage=serverAuth\n"
         "subjectAltName=DNS:service.orvane.test\n")
    orvane_openssl(req -newkey rsa:2048 -nodes -sha256 -keyout proxied-host.key
                   -out proxied-host.csr -subj "/CN=service.orvane.test")
    orvane_openssl(x509 -req -in proxied-host.csr -CA orvane-dev-ca.pem -CAkey ca.key
                   -CAcreateserial -days 825 -sha256 -extfile proxied-host.ext
                   -out proxied-host.pem)
    orvane_openssl(req -x509 -newkey rsa:2048 -nodes -sha256 -days 825 -keyout rogue-ca.key
                   -out rogue-ca.pem -subj "/CN=Orvane rogue CA"
                   -addext "basicConstraints=critical,CA:TRUE,pathlen:0"
                   -addext "keyUsage=critical,keyCertSign,cRLSign")
    orvane_openssl(req -newkey rsa:2048 -nodes -sha256 -keyout rogue-localhost.key
                   -out rogue.csr -subj "/CN=localhost")
    orvane_openssl(x509 -req -in rogue.csr -CA rogue-ca.pem -CAkey rogue-ca.key
                   -CAcreateserial -days 825 -sha256 -extfile server.ext
                   -out rogue-localhost.pem)
    orvane_openssl(req -x509 -newkey rsa:2048 -nodes -sha256 -days 825
                   -keyout untrusted-localhost.key -out untrusted-localhost.pem -subj "/CN=localhost"
                   -addext "subjectAltName=DNS:localhost,IP:127.0.0.1")
    file(REMOVE ${ORVANE_CERT_DIR}/ca.key ${ORVANE_CERT_DIR}/localhost.csr
         ${ORVANE_CERT_DIR}/server.ext ${ORVANE_CERT_DIR}/orvane-dev-ca.srl
         ${ORVANE_CERT_DIR}/expired.csr ${ORVANE_CERT_DIR}/wrong-host.csr
         ${ORVANE_CERT_DIR}/wrong-host.ext ${ORVANE_CERT_DIR}/rogue.csr
         ${ORVANE_CERT_DIR}/proxied-host.csr ${ORVANE_CERT_DIR}/proxied-host.ext
         ${ORVANE_CERT_DIR}/rogue-ca.key ${ORVANE_CERT_DIR}/rogue-ca.pem
         ${ORVANE_CERT_DIR}/rogue-ca.srl)
    file(CHMOD ${ORVANE_CERT_DIR}/localhost.key ${ORVANE_CERT_DIR}/untrusted-localhost.key
         ${ORVANE_CERT_DIR}/expired-localhost.key ${ORVANE_CERT_DIR}/wrong-host.key
         ${ORVANE_CERT_DIR}/rogue-localhost.key ${ORVANE_CERT_DIR}/proxied-host.key
         PERMISSIONS OWNER_READ OWNER_WRITE)
endif()
