#!/usr/bin/env python3
"""Refreshes resources/i18n/*.ts from the sources, keeping every translation already made.

kvx_source_<locale>.ts: every qsTr/tr text of src/ and qml/, by lupdate.
kvx_json_<locale>.ts: every text of the JSON metadata files that the program translates at load, by
the same rule as JsonHelper: the keys listed in the file's "translateKeys" (or the defaults of its
file type), anywhere in the file, with the file name as context.

Usage: scripts/i18n/update_translations.py [path to lupdate]
"""
import json
import os
import subprocess
import sys
import xml.etree.ElementTree as ET
from pathlib import Path

LOCALES = [
    "az_AZ", "bg_BG", "de_DE", "el_GR", "es_ES", "fi_FI", "fr_FR", "he_IL", "it_IT", "ja_JP", "ko_KR",
    "nl_NL", "no_NO", "pl_PL", "pt_PT", "ru_RU", "sv_SE", "tr_TR", "uk_UA", "zh_CN", "zh_TW",
]

DEFAULT_TRANSLATE_KEYS = {
    "MavCmdInfo": "label,enumStrings,friendlyName,description,category",
    "FactMetaData": "shortDesc,longDesc,enumStrings",
}

ROOT = Path(__file__).resolve().parents[2]
I18N = ROOT / "resources" / "i18n"


def run_lupdate(lupdate):
    targets = [str(I18N / f"kvx_source_{locale}.ts") for locale in LOCALES]
    subprocess.run([lupdate, "-locations", "relative", "-no-obsolete", "-extensions", "cpp,h,qml,js",
                    "src", "qml", "-ts", *targets], cwd=ROOT, check=True)


def json_texts():
    """(context, source) pairs in file order, each once."""
    seen = set()
    texts = []
    for path in sorted((ROOT / "resources" / "json").rglob("*.json")):
        try:
            root = json.loads(path.read_text(encoding="utf-8"))
        except ValueError:
            continue
        if not isinstance(root, dict):
            continue
        keys = root.get("translateKeys", DEFAULT_TRANSLATE_KEYS.get(root.get("fileType"), ""))
        keys = [key for key in keys.split(",") if key]
        if not keys:
            continue

        def walk(value, key=None):
            if isinstance(value, dict):
                for child_key, child in value.items():
                    walk(child, child_key)
            elif isinstance(value, list):
                for child in value:
                    if isinstance(child, (dict, list)):
                        walk(child)
            elif isinstance(value, str) and key in keys and value and not value.startswith("KVX.MetaData.Defines."):
                entry = (path.name, value)
                if entry not in seen:
                    seen.add(entry)
                    texts.append(entry)

        walk(root)
    return texts


def write_json_ts(locale, texts):
    target = I18N / f"kvx_json_{locale}.ts"
    kept = {}
    if target.exists():
        for context in ET.parse(target).getroot().iter("context"):
            name = context.findtext("name")
            for message in context.iter("message"):
                translation = message.find("translation")
                if translation is not None and translation.text and translation.get("type") != "unfinished":
                    kept[(name, message.findtext("source"))] = translation.text
    root = ET.Element("TS", version="2.1", language=locale)
    contexts = {}
    for name, source in texts:
        if name not in contexts:
            context = ET.SubElement(root, "context")
            ET.SubElement(context, "name").text = name
            contexts[name] = context
        message = ET.SubElement(contexts[name], "message")
        ET.SubElement(message, "source").text = source
        translation = ET.SubElement(message, "translation")
        if (name, source) in kept:
            translation.text = kept[(name, source)]
        else:
            translation.set("type", "unfinished")
    ET.indent(root, space="    ")
    with open(target, "w", encoding="utf-8") as out:
        out.write('<?xml version="1.0" encoding="utf-8"?>\n<!DOCTYPE TS>\n')
        out.write(ET.tostring(root, encoding="unicode"))
        out.write("\n")


def main():
    lupdate = sys.argv[1] if len(sys.argv) > 1 else os.environ.get("LUPDATE", "/usr/lib/qt6/bin/lupdate")
    run_lupdate(lupdate)
    texts = json_texts()
    for locale in LOCALES:
        write_json_ts(locale, texts)


if __name__ == "__main__":
    main()
