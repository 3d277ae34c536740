#!/usr/bin/env python3
"""Writes throw-away certificates for the TLS tests into a folder.

ca.pem/ca.key          a test CA
localhost.pem/.key     a server certificate for "localhost" signed by the CA
other.pem/.key         a server certificate for "other.example" signed by the CA
expired.pem/.key       "localhost", valid until yesterday
future.pem/.key        "localhost", valid from tomorrow
chain.pem/.key         "localhost" signed by an intermediate, followed by the intermediate
selfsigned.pem/.key    "localhost", signed by itself
"""

import datetime
import os
import sys

from cryptography import x509
from cryptography.hazmat.primitives import hashes, serialization
from cryptography.hazmat.primitives.asymmetric import ec
from cryptography.x509.oid import NameOID

NOW = datetime.datetime.now(datetime.timezone.utc)
DAY = datetime.timedelta(days=1)


def new_key():
    return ec.generate_private_key(ec.SECP256R1())


def name(common):
    return x509.Name([x509.NameAttribute(NameOID.COMMON_NAME, common)])


def certificate(subject, key, issuer, issuer_key, ca=False, dns=None, start=NOW - DAY, end=NOW + 30 * DAY):
    builder = (x509.CertificateBuilder().subject_name(name(subject)).issuer_name(name(issuer))
               .public_key(key.public_key()).serial_number(x509.random_serial_number())
               .not_valid_before(start).not_valid_after(end)
               .add_extension(x509.BasicConstraints(ca=ca, path_length=None), critical=True))
    if dns:
        builder = builder.add_extension(x509.SubjectAlternativeName([x509.DNSName(dns)]), critical=False)
    return builder.sign(issuer_key, hashes.SHA256())


def pem(cert):
    return cert.public_bytes(serialization.Encoding.PEM)


def write(folder, stem, certs, key):
    with open(os.path.join(folder, stem + ".pem"), "wb") as out:
        out.write(b"".join(pem(c) for c in certs))
    with open(os.path.join(folder, stem + ".key"), "wb") as out:
        out.write(key.private_bytes(serialization.Encoding.PEM, serialization.PrivateFormat.PKCS8,
                                    serialization.NoEncryption()))


def main(folder):
    ca_key = new_key()
    ca = certificate("QEN Test CA", ca_key, "QEN Test CA", ca_key, ca=True)
    write(folder, "ca", [ca], ca_key)
    for stem, dns, start, end in [("localhost", "localhost", NOW - DAY, NOW + 30 * DAY),
                                  ("other", "other.example", NOW - DAY, NOW + 30 * DAY),
                                  ("expired", "localhost", NOW - 30 * DAY, NOW - DAY),
                                  ("future", "localhost", NOW + DAY, NOW + 30 * DAY)]:
        key = new_key()
        write(folder, stem, [certificate(dns, key, "QEN Test CA", ca_key, dns=dns, start=start, end=end)], key)
    middle_key = new_key()
    middle = certificate("QEN Test Intermediate", middle_key, "QEN Test CA", ca_key, ca=True)
    leaf_key = new_key()
    leaf = certificate("localhost", leaf_key, "QEN Test Intermediate", middle_key, dns="localhost")
    write(folder, "chain", [leaf, middle], leaf_key)
    self_key = new_key()
    write(folder, "selfsigned", [certificate("localhost", self_key, "localhost", self_key, ca=True,
                                             dns="localhost")], self_key)


if __name__ == "__main__":
    main(sys.argv[1])
