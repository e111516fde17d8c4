"""Prints lines of "kind text bytes" as Python's own parsers see them; "-" stands for a refusal."""

import ipaddress
import random
import uuid

random.seed(1)


def case(kind, text):
    try:
        print(kind, text, ipaddress.ip_address(text).packed.hex())
    except ValueError:
        print(kind, text, "-")


for _ in range(300):
    case("ipv4", ".".join(str(random.randrange(280)) for _ in range(random.choice([3, 4, 4]))))
    sparse = bytes(random.choice([0, 0, 0, random.randrange(256)]) for _ in range(16))
    case("ipv6", ipaddress.IPv6Address(sparse).compressed)
    case("ipv6", ipaddress.IPv6Address(sparse).exploded.upper())
    guid = uuid.UUID(int=random.getrandbits(128))
    print("guid", random.choice([str.upper, str.lower])(str(guid)), guid.bytes_le.hex())

for _ in range(3000):
    groups = ["", "", "0", "1", "fe80", "Ab", "ffff", "1", "2", "00001"]
    case("ipv6", ":".join(random.choices(groups, k=random.randrange(2, 11))))
