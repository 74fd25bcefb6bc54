#!/usr/bin/env python3
"""Generates Talvenko's MAVLink message code from the published XML definitions.

Reads a dialect file with its includes and writes, into the output directory:
  mavlink_enums.h             every enumeration of the dialect
  msgs/<name>.h               per message: ids, lengths, packed struct, pack/encode/decode
  mavlink_all_messages.h      includes every msgs/<name>.h (tests and tools only)
  mavlink_messages.cpp        the pack/encode/decode functions
  mavlink_message_table.cpp   the sorted message table and per-message field descriptions
  mavlink_test_support.cpp    type-erased encode/decode per message (linked by tests only)

Only Python's standard library is used so the build needs nothing beyond python3.
"""

import argparse
import os
import sys
import xml.etree.ElementTree as ET

TYPE_SIZES = {
    "char": 1, "int8_t": 1, "uint8_t": 1,
    "int16_t": 2, "uint16_t": 2,
    "int32_t": 4, "uint32_t": 4, "float": 4,
    "int64_t": 8, "uint64_t": 8, "double": 8,
}

# Field type codes shared with mavlink_message_info.h.
TYPE_CODES = {
    "char": "MAVLINK_TYPE_CHAR", "uint8_t": "MAVLINK_TYPE_UINT8_T", "int8_t": "MAVLINK_TYPE_INT8_T",
    "uint16_t": "MAVLINK_TYPE_UINT16_T", "int16_t": "MAVLINK_TYPE_INT16_T",
    "uint32_t": "MAVLINK_TYPE_UINT32_T", "int32_t": "MAVLINK_TYPE_INT32_T",
    "uint64_t": "MAVLINK_TYPE_UINT64_T", "int64_t": "MAVLINK_TYPE_INT64_T",
    "float": "MAVLINK_TYPE_FLOAT", "double": "MAVLINK_TYPE_DOUBLE",
}

CPP_KEYWORDS = {"class", "operator", "private", "public", "protected", "default", "delete", "new",
                "this", "template", "typename", "union", "namespace", "register", "signed", "unsigned"}


class Field:
    def __init__(self, el, extension):
        self.name = el.get("name")
        if self.name in CPP_KEYWORDS:
            raise SystemExit(f"field name {self.name} is a C++ keyword")
        t = el.get("type")
        self.array_length = 0
        if "[" in t:
            base, rest = t.split("[", 1)
            self.array_length = int(rest.rstrip("]"))
            t = base
        if t == "uint8_t_mavlink_version":
            t = "uint8_t"
        if t not in TYPE_SIZES:
            raise SystemExit(f"unknown field type {t}")
        self.type = t
        self.extension = extension
        self.units = el.get("units") or ""
        self.enum = el.get("enum") or ""
        self.offset = 0

    @property
    def size(self):
        return TYPE_SIZES[self.type]

    @property
    def wire_size(self):
        return self.size * max(1, self.array_length)


class Message:
    def __init__(self, el, source):
        self.id = int(el.get("id"))
        self.name = el.get("name")
        self.source = source
        self.fields = []
        extension = False
        for child in el:
            if child.tag == "extensions":
                extension = True
            elif child.tag == "field":
                self.fields.append(Field(child, extension))
        base = [f for f in self.fields if not f.extension]
        ext = [f for f in self.fields if f.extension]
        # Wire order: base fields by element size (largest first, stable), then extensions as declared.
        self.ordered = sorted(base, key=lambda f: -f.size) + ext
        offset = 0
        for f in self.ordered:
            f.offset = offset
            offset += f.wire_size
        self.max_len = offset
        self.min_len = sum(f.wire_size for f in base)
        if self.max_len > 255:
            raise SystemExit(f"message {self.name} payload too long")
        self.crc_extra = crc_extra(self.name, base_ordered=sorted(base, key=lambda f: -f.size))
        self.flags = 0
        self.target_system_ofs = 0
        self.target_component_ofs = 0
        for f in self.ordered:
            if f.name == "target_system":
                self.flags |= 1
                self.target_system_ofs = f.offset
            elif f.name == "target_component":
                self.flags |= 2
                self.target_component_ofs = f.offset

    @property
    def lower(self):
        return self.name.lower()


def crc_accumulate(byte, crc):
    tmp = byte ^ (crc & 0xFF)
    tmp = (tmp ^ (tmp << 4)) & 0xFF
    return ((crc >> 8) ^ (tmp << 8) ^ (tmp << 3) ^ (tmp >> 4)) & 0xFFFF


def crc_string(text, crc):
    for b in text.encode("ascii"):
        crc = crc_accumulate(b, crc)
    return crc


def crc_extra(name, base_ordered):
    crc = crc_string(name + " ", 0xFFFF)
    for f in base_ordered:
        crc = crc_string(f.type + " ", crc)
        crc = crc_string(f.name + " ", crc)
        if f.array_length:
            crc = crc_accumulate(f.array_length, crc)
    return (crc & 0xFF) ^ (crc >> 8)


class Enum:
    def __init__(self, name):
        self.name = name
        self.bitmask = False
        self.entries = []  # (name, value)
        self.names = {}


def parse_int(text):
    text = text.strip()
    if text.lower().startswith("0x"):
        return int(text, 16)
    if text.lower().startswith("0b"):
        return int(text, 2)
    if "**" in text:
        base, exp = text.split("**")
        return int(base) ** int(exp)
    return int(text)


def load_dialect(path):
    messages = {}
    enums = {}
    seen = set()

    def load(file_path):
        file_path = os.path.normpath(file_path)
        if file_path in seen:
            return
        seen.add(file_path)
        root = ET.parse(file_path).getroot()
        for inc in root.findall("include"):
            load(os.path.join(os.path.dirname(file_path), inc.text.strip()))
        for en in root.iter("enum"):
            name = en.get("name")
            e = enums.setdefault(name, Enum(name))
            if en.get("bitmask") == "true":
                e.bitmask = True
            next_value = (e.entries[-1][1] + 1) if e.entries else 0
            for entry in en.findall("entry"):
                ename = entry.get("name")
                value = parse_int(entry.get("value")) if entry.get("value") is not None else next_value
                next_value = value + 1
                if ename in e.names:
                    if e.names[ename] != value:
                        raise SystemExit(f"enum entry {ename} redefined with another value")
                    continue
                e.names[ename] = value
                e.entries.append((ename, value))
        for m in root.iter("message"):
            msg = Message(m, os.path.basename(file_path))
            if msg.id in messages:
                raise SystemExit(f"duplicate message id {msg.id}: {msg.name} and {messages[msg.id].name}")
            messages[msg.id] = msg

    load(path)
    names = {}
    for m in messages.values():
        if m.name in names:
            raise SystemExit(f"duplicate message name {m.name}")
        names[m.name] = m
    return [messages[k] for k in sorted(messages)], [enums[k] for k in sorted(enums)]


HEADER = "// Generated by scripts/mavlink/generate_mavlink.py from the MAVLink XML definitions. Do not edit.\n"


def write_if_changed(path, text):
    os.makedirs(os.path.dirname(path), exist_ok=True)
    if os.path.exists(path):
        with open(path, encoding="utf-8") as f:
            if f.read() == text:
                return
    with open(path, "w", encoding="utf-8", newline="\n") as f:
        f.write(text)


def c_value(value):
    if value > 0x7FFFFFFF:
        return f"{value}ULL" if value > 0xFFFFFFFF else f"{value}U"
    return str(value)


def gen_enums(enums):
    out = [HEADER, "#pragma once\n\n"]
    for e in enums:
        out.append(f"#ifndef HAVE_ENUM_{e.name}\n#define HAVE_ENUM_{e.name}\n")
        out.append(f"typedef enum {e.name}\n{{\n")
        for name, value in e.entries:
            out.append(f"    {name} = {c_value(value)},\n")
        end = (max(v for _, v in e.entries) + 1) if e.entries else 0
        out.append(f"    {e.name}_ENUM_END = {c_value(end)},\n}} {e.name};\n#endif\n\n")
    return "".join(out)


def param_decl(f):
    if f.array_length:
        return f"const {f.type}* {f.name}"
    return f"{f.type} {f.name}"


def gen_message_header(m):
    up = m.name
    low = m.lower
    out = [HEADER, "#pragma once\n\n#include \"mavlink_types.h\"\n\n"]
    out.append(f"#define MAVLINK_MSG_ID_{up} {m.id}\n")
    out.append(f"#define MAVLINK_MSG_ID_{up}_LEN {m.max_len}\n")
    out.append(f"#define MAVLINK_MSG_ID_{up}_MIN_LEN {m.min_len}\n")
    out.append(f"#define MAVLINK_MSG_ID_{m.id}_LEN {m.max_len}\n")
    out.append(f"#define MAVLINK_MSG_ID_{m.id}_MIN_LEN {m.min_len}\n")
    out.append(f"#define MAVLINK_MSG_ID_{up}_CRC {m.crc_extra}\n")
    out.append(f"#define MAVLINK_MSG_ID_{m.id}_CRC {m.crc_extra}\n")
    for f in m.ordered:
        if f.array_length:
            out.append(f"#define MAVLINK_MSG_{up}_FIELD_{f.name.upper()}_LEN {f.array_length}\n")
    out.append("\n#pragma pack(push, 1)\n")
    out.append(f"typedef struct __mavlink_{low}_t\n{{\n")
    for f in m.ordered:
        arr = f"[{f.array_length}]" if f.array_length else ""
        ext = " // extension" if f.extension else ""
        out.append(f"    {f.type} {f.name}{arr};{ext}\n")
    out.append(f"}} mavlink_{low}_t;\n#pragma pack(pop)\n\n")
    out.append(f"static_assert(sizeof(mavlink_{low}_t) == {m.max_len}, \"wire layout of {up}\");\n\n")
    params = ", ".join(param_decl(f) for f in m.fields)
    sep = ", " if params else ""
    out.append("// Packs the fields (declaration order) and finishes the frame for the given channel; returns the frame length.\n")
    out.append(f"uint16_t mavlink_pack_{low}(uint8_t system_id, uint8_t component_id, uint8_t chan, "
               f"mavlink_message_t* msg{sep}{params});\n")
    out.append(f"uint16_t mavlink_encode_{low}(uint8_t system_id, uint8_t component_id, uint8_t chan, "
               f"mavlink_message_t* msg, const mavlink_{low}_t* {low});\n")
    out.append("// Copies the received payload into the struct; fields beyond the received length are zero.\n")
    out.append(f"void mavlink_decode_{low}(const mavlink_message_t* msg, mavlink_{low}_t* {low});\n")
    return "".join(out)


def gen_messages_cpp(messages):
    out = [HEADER, "#include \"mavlink_all_messages.h\"\n#include \"mavlink_wire.h\"\n\n#include <cstring>\n\n"]
    out.append("namespace {\n"
               "template <typename T>\n"
               "inline void copyArray(T* dst, const T* src, size_t n)\n"
               "{\n    if (src) std::memcpy(dst, src, n * sizeof(T)); else std::memset(dst, 0, n * sizeof(T));\n}\n"
               "// Strings are copied up to their terminator and never read beyond the field's size.\n"
               "inline void copyString(char* dst, const char* src, size_t n)\n"
               "{\n    size_t i = 0;\n    if (src) for (; i < n && src[i]; ++i) dst[i] = src[i];\n"
               "    for (; i < n; ++i) dst[i] = 0;\n}\n"
               "} // namespace\n\n")
    for m in messages:
        low = m.lower
        up = m.name
        params = ", ".join(param_decl(f) for f in m.fields)
        sep = ", " if params else ""
        out.append(f"uint16_t mavlink_pack_{low}(uint8_t system_id, uint8_t component_id, uint8_t chan, "
                   f"mavlink_message_t* msg{sep}{params})\n{{\n")
        out.append(f"    mavlink_{low}_t packet;\n")
        for f in m.ordered:
            if f.array_length and f.type == "char":
                out.append(f"    copyString(packet.{f.name}, {f.name}, {f.array_length});\n")
            elif f.array_length:
                out.append(f"    copyArray(packet.{f.name}, {f.name}, {f.array_length});\n")
            else:
                out.append(f"    packet.{f.name} = {f.name};\n")
        if m.max_len:
            out.append(f"    std::memcpy(_MAV_PAYLOAD_NON_CONST(msg), &packet, sizeof(packet));\n")
        else:
            out.append("    (void)packet;\n")
        out.append(f"    msg->msgid = MAVLINK_MSG_ID_{up};\n")
        out.append(f"    return mavlink_complete_frame(msg, system_id, component_id, mavlink_get_channel_status(chan), "
                   f"MAVLINK_MSG_ID_{up}_MIN_LEN, MAVLINK_MSG_ID_{up}_LEN, MAVLINK_MSG_ID_{up}_CRC);\n}}\n\n")
        args = ", ".join(f"{low}->{f.name}" for f in m.fields)
        sep2 = ", " if args else ""
        out.append(f"uint16_t mavlink_encode_{low}(uint8_t system_id, uint8_t component_id, uint8_t chan, "
                   f"mavlink_message_t* msg, const mavlink_{low}_t* {low})\n{{\n")
        out.append(f"    return mavlink_pack_{low}(system_id, component_id, chan, msg{sep2}{args});\n}}\n\n")
        out.append(f"void mavlink_decode_{low}(const mavlink_message_t* msg, mavlink_{low}_t* {low})\n{{\n")
        if m.max_len:
            out.append(f"    const size_t len = msg->len < MAVLINK_MSG_ID_{up}_LEN ? msg->len : MAVLINK_MSG_ID_{up}_LEN;\n")
            out.append(f"    std::memset({low}, 0, MAVLINK_MSG_ID_{up}_LEN);\n")
            out.append(f"    std::memcpy({low}, _MAV_PAYLOAD(msg), len);\n")
        else:
            out.append(f"    (void)msg;\n    (void){low};\n")
        out.append("}\n\n")
    return "".join(out)


def c_string(text):
    return '"' + text.replace("\\", "\\\\").replace('"', '\\"') + '"'


def gen_table_cpp(messages):
    out = [HEADER, "#include \"mavlink_message_info.h\"\n#include \"mavlink_wire.h\"\n\n"]
    out.append(f"static_assert({len(messages)} == MAVLINK_MESSAGE_COUNT, \"message count of the dialect\");\n\n")
    out.append("const mavlink_message_table_entry_t mavlink_message_table[MAVLINK_MESSAGE_COUNT] = {\n")
    for m in messages:
        out.append(f"    {{{m.id}, {m.crc_extra}, {m.min_len}, {m.max_len}, {m.flags}, "
                   f"{m.target_system_ofs}, {m.target_component_ofs}}}, // {m.name}\n")
    out.append("};\n\n")
    for m in messages:
        if not m.ordered:
            continue
        out.append(f"static const mavlink_field_info_t fields_{m.lower}[] = {{\n")
        for f in m.ordered:
            out.append(f"    {{{c_string(f.name)}, {TYPE_CODES[f.type]}, {f.array_length}, {f.offset}, "
                       f"{1 if f.extension else 0}, {c_string(f.units)}, {c_string(f.enum)}}},\n")
        out.append("};\n")
    out.append("\nconst mavlink_message_info_t mavlink_message_infos[MAVLINK_MESSAGE_COUNT] = {\n")
    for m in messages:
        fields = f"fields_{m.lower}" if m.ordered else "nullptr"
        out.append(f"    {{{m.id}, {c_string(m.name)}, {len(m.ordered)}, {fields}}},\n")
    out.append("};\n")
    return "".join(out)


def gen_test_support(messages):
    out = [HEADER, "#include \"mavlink_test_support.h\"\n#include \"mavlink_all_messages.h\"\n\n"]
    out.append("const mavlink_test_codec_t mavlink_test_codecs[MAVLINK_MESSAGE_COUNT] = {\n")
    for m in messages:
        low = m.lower
        out.append(f"    {{{m.id}, sizeof(mavlink_{low}_t),\n"
                   f"     [](uint8_t s, uint8_t c, uint8_t ch, mavlink_message_t* msg, const void* p) -> uint16_t {{\n"
                   f"         return mavlink_encode_{low}(s, c, ch, msg, static_cast<const mavlink_{low}_t*>(p)); }},\n"
                   f"     [](const mavlink_message_t* msg, void* p) {{ mavlink_decode_{low}(msg, static_cast<mavlink_{low}_t*>(p)); }}}},\n")
    out.append("};\n")
    return "".join(out)


def main():
    ap = argparse.ArgumentParser(description=__doc__)
    ap.add_argument("--dialect", required=True, help="path of the dialect XML (all.xml)")
    ap.add_argument("--output", required=True, help="output directory")
    args = ap.parse_args()
    messages, enums = load_dialect(args.dialect)
    out = args.output
    write_if_changed(os.path.join(out, "mavlink_enums.h"), gen_enums(enums))
    for m in messages:
        write_if_changed(os.path.join(out, "msgs", f"{m.lower}.h"), gen_message_header(m))
    all_h = HEADER + "#pragma once\n\n" + "".join(f"#include \"msgs/{m.lower}.h\"\n" for m in messages)
    write_if_changed(os.path.join(out, "mavlink_all_messages.h"), all_h)
    write_if_changed(os.path.join(out, "mavlink_messages.cpp"), gen_messages_cpp(messages))
    write_if_changed(os.path.join(out, "mavlink_message_table.cpp"), gen_table_cpp(messages))
    write_if_changed(os.path.join(out, "mavlink_test_support.cpp"), gen_test_support(messages))
    count = HEADER + f"#pragma once\n#define MAVLINK_MESSAGE_COUNT {len(messages)}\n"
    write_if_changed(os.path.join(out, "mavlink_message_count.h"), count)
    return 0


if __name__ == "__main__":
    sys.exit(main())
