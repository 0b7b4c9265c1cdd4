"""Reads the resources of a Windows program (a PE file): enough to check the
icon, the manifest, the version information and the string table that the
build puts in."""
import struct

RT_STRING, RT_GROUP_ICON, RT_VERSION, RT_MANIFEST, RT_ICON = 6, 14, 16, 24, 3


def resources(path):
    """{(type, id, language): bytes} of the program at `path`."""
    with open(path, "rb") as file:
        data = file.read()
    if data[:2] != b"MZ":
        raise ValueError(f"{path}: not a Windows program")
    pe = struct.unpack_from("<I", data, 0x3C)[0]
    if data[pe : pe + 4] != b"PE\0\0":
        raise ValueError(f"{path}: no PE header")
    sections, optional_size = struct.unpack_from("<H12xH", data, pe + 6)
    optional = pe + 24
    if struct.unpack_from("<H", data, optional)[0] != 0x20B:
        raise ValueError(f"{path}: not a 64-bit program")
    rsrc_rva, rsrc_size = struct.unpack_from("<II", data, optional + 112 + 2 * 8)
    if not rsrc_size:
        return {}
    table = optional + optional_size

    def offset(rva):
        for i in range(sections):
            size, address, raw_size, raw = struct.unpack_from("<IIII", data, table + 40 * i + 8)
            if address <= rva < address + max(size, raw_size):
                return raw + rva - address
        raise ValueError(f"{path}: address {rva:#x} in no section")

    base = offset(rsrc_rva)

    def directory(at):
        named, numbered = struct.unpack_from("<HH", data, base + at + 12)
        for i in range(named + numbered):
            name, target = struct.unpack_from("<II", data, base + at + 16 + 8 * i)
            if name & 0x80000000:
                length = struct.unpack_from("<H", data, base + (name & 0x7FFFFFFF))[0]
                start = base + (name & 0x7FFFFFFF) + 2
                name = data[start : start + 2 * length].decode("utf-16-le")
            yield name, target

    found = {}
    for kind, types in directory(0):
        for ident, languages in directory(types & 0x7FFFFFFF):
            for language, entry in directory(languages & 0x7FFFFFFF):
                rva, size = struct.unpack_from("<II", data, base + entry)
                start = offset(rva)
                found[(kind, ident, language)] = data[start : start + size]
    return found


def version_strings(block):
    """The StringFileInfo values of a VS_VERSIONINFO resource, as a dict."""
    values = {}

    def walk(at, end):
        while at + 6 <= end:
            length, value_length, kind = struct.unpack_from("<HHH", block, at)
            if length == 0:
                break
            key_end = at + 6
            while block[key_end : key_end + 2] != b"\0\0":
                key_end += 2
            key = block[at + 6 : key_end].decode("utf-16-le")
            value_at = (key_end + 2 + 3) & ~3
            if kind == 1 and value_length:
                text = block[value_at : value_at + 2 * value_length].decode("utf-16-le").rstrip("\0")
                values[key] = text
                children = value_at + 2 * value_length
            else:
                children = value_at + value_length
            walk((children + 3) & ~3, at + length)
            at = (at + length + 3) & ~3

    walk(0, len(block))
    return values


def string_table_entry(found, number):
    """String `number` of the string table, or None."""
    for (kind, ident, _), block in found.items():
        if kind != RT_STRING or ident != number // 16 + 1:
            continue
        at = 0
        for index in range(16):
            length = struct.unpack_from("<H", block, at)[0]
            if index == number % 16:
                return block[at + 2 : at + 2 + 2 * length].decode("utf-16-le") if length else None
            at += 2 + 2 * length
    return None
