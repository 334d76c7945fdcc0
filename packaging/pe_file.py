"""Reading a PE file's headers, its sections and its version block (VS_VERSIONINFO), from its
bytes: for set_version_string.py, which changes one string of the block in place, and for the
package tests, which read what every shipped file says of itself. A malformed file raises
ValueError."""

import struct

RT_VERSION = 16


def _section_table(data):
    """The file offset of the section table and the number of its entries (40 bytes each)."""
    header = struct.unpack_from("<I", data, 0x3C)[0]
    count = struct.unpack_from("<H", data, header + 6)[0]
    optional_size = struct.unpack_from("<H", data, header + 20)[0]
    return header + 24 + optional_size, count


def sections(data):
    """(name, characteristics) of each section of a PE file, and its DllCharacteristics."""
    header = struct.unpack_from("<I", data, 0x3C)[0]
    dll_characteristics = struct.unpack_from("<H", data, header + 24 + 70)[0]
    table, count = _section_table(data)
    result = []
    for index in range(count):
        entry = table + index * 40
        name = data[entry:entry + 8].rstrip(b"\0").decode("ascii", "replace")
        result.append((name, struct.unpack_from("<I", data, entry + 36)[0]))
    return result, dll_characteristics


def rva_to_offset(data, rva):
    table, count = _section_table(data)
    for index in range(count):
        entry = table + index * 40
        size, address, raw_size, raw = struct.unpack_from("<IIII", data, entry + 8)
        if address <= rva < address + max(size, raw_size):
            return raw + rva - address
    raise ValueError("address %#x lies in no section" % rva)


def version_resource(data):
    """(offset, size) in the file of the first RT_VERSION resource (its first name, its first
    language); None when the file has none."""
    header = struct.unpack_from("<I", data, 0x3C)[0]
    optional = header + 24
    magic = struct.unpack_from("<H", data, optional)[0]
    directories = optional + (112 if magic == 0x20B else 96)
    resource_rva, resource_size = struct.unpack_from("<II", data, directories + 2 * 8)
    if resource_size == 0:
        return None
    root = rva_to_offset(data, resource_rva)

    def entries(offset):
        named, numbered = struct.unpack_from("<HH", data, offset + 12)
        return [struct.unpack_from("<II", data, offset + 16 + index * 8)
                for index in range(named + numbered)]

    version = [target for ident, target in entries(root) if ident == RT_VERSION]
    if not version:
        return None
    target = version[0]
    while target & 0x80000000:  # the first name, then the first language
        target = entries(root + (target & 0x7FFFFFFF))[0][1]
    data_rva, size = struct.unpack_from("<II", data, root + target)
    return rva_to_offset(data, data_rva), size


def version_block(data):
    """The version block of a PE file as (file version numbers, product version numbers,
    {string: value}); None when the file has none."""
    found = version_resource(data)
    if found is None:
        return None
    start, size = found
    block = data[start:start + size]

    def node(offset):
        """(key, value, children, length) of the node at offset: a key, a value (text or
        bytes) and child nodes, each on a 4-byte boundary."""
        length, value_length, kind = struct.unpack_from("<HHH", block, offset)
        end = offset + 6
        while block[end:end + 2] != b"\0\0":
            end += 2
        key = block[offset + 6:end].decode("utf-16-le")
        value_at = (end + 2 + 3) & ~3
        value_size = value_length * 2 if kind == 1 else value_length
        value = block[value_at:value_at + value_size]
        if kind == 1:
            value = value.decode("utf-16-le").split("\0")[0]
        children = []
        child = (value_at + value_size + 3) & ~3
        while child < offset + length:
            children.append(node(child))
            child = (child + max(children[-1][3], 1) + 3) & ~3
        return key, value, children, length

    key, fixed, children, _ = node(0)
    if key != "VS_VERSION_INFO" or len(fixed) < 52:
        raise ValueError("a broken version block")
    signature, _, file_ms, file_ls, product_ms, product_ls = struct.unpack_from("<6I", fixed)
    if signature != 0xFEEF04BD:
        raise ValueError("a version block without VS_FIXEDFILEINFO")

    def numbers(ms, ls):
        return "%d.%d.%d.%d" % (ms >> 16, ms & 0xFFFF, ls >> 16, ls & 0xFFFF)

    strings = {}
    for child_key, _, tables, _ in children:
        if child_key == "StringFileInfo":
            for _, _, values, _ in tables:
                strings.update((name, text) for name, text, _, _ in values)
    return numbers(file_ms, file_ls), numbers(product_ms, product_ls), strings
