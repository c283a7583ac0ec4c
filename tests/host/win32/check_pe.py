#!/usr/bin/python3
"""Static checks of trovaleza.exe: PE32+ x86-64 GUI program, its version block, icon group and
manifest, and a static runtime. Needs python3-pefile (run with /usr/bin/python3)."""
import struct
import sys
import xml.etree.ElementTree as ET

import pefile

RT_ICON, RT_GROUP_ICON, RT_VERSION, RT_MANIFEST = 3, 14, 16, 24
VERSION_TEXT = "0.9.5-beta.2+2"
WINDOWS_10 = "{8e0f7a12-bfb3-4fe8-b9a5-48fd50a15a9a}"
# Runtime libraries that must be linked in, never imported.
RUNTIME_DLLS = ("libstdc++", "libgcc", "libwinpthread")

failures = []


def check(condition, message):
    if not condition:
        failures.append(message)


def resources(pe, type_id):
    """{resource id: data bytes} of one resource type (first language of each)."""
    found = {}
    for entry in pe.DIRECTORY_ENTRY_RESOURCE.entries:
        if entry.id != type_id:
            continue
        for item in entry.directory.entries:
            language = item.directory.entries[0]
            rva, size = language.data.struct.OffsetToData, language.data.struct.Size
            found[item.id] = pe.get_data(rva, size)
    return found


def check_header(pe):
    check(pe.FILE_HEADER.Machine == 0x8664, "machine is not x86-64")
    check(pe.OPTIONAL_HEADER.Magic == 0x20B, "not PE32+")
    check(pe.OPTIONAL_HEADER.Subsystem == 2, "subsystem is not Windows GUI")
    imported = [e.dll.decode().lower() for e in pe.DIRECTORY_ENTRY_IMPORT]
    for dll in imported:
        check(not dll.startswith(RUNTIME_DLLS), f"imports the runtime library {dll}")
        check(not dll.startswith("trovaleza_"), f"imports {dll} instead of loading it by path")


def check_version(pe):
    fixed = pe.VS_FIXEDFILEINFO[0]
    check((fixed.FileVersionMS, fixed.FileVersionLS) == (0x00000009, 0x00050002),
          "numeric file version is not 0.9.5.2")
    check((fixed.ProductVersionMS, fixed.ProductVersionLS) == (0x00000009, 0x00050002),
          "numeric product version is not 0.9.5.2")
    expected = {
        "FileDescription": "trovaleza",
        "InternalName": "trovaleza",
        "ProductName": "trovaleza",
        "OriginalFilename": "trovaleza.exe",
        "FileVersion": VERSION_TEXT,
        "ProductVersion": VERSION_TEXT,
    }
    tables = {}
    translations = []
    for info in pe.FileInfo[0]:
        if info.Key == b"StringFileInfo":
            for table in info.StringTable:
                tables[table.LangID.decode().lower()] = {
                    k.decode(): v.decode() for k, v in table.entries.items()}
        elif info.Key == b"VarFileInfo":
            for var in info.Var:
                translations.extend(var.entry.values())
    check(list(tables) == ["040904e4"], f"string tables {list(tables)}, expected 040904e4")
    strings = tables.get("040904e4", {})
    for key, value in expected.items():
        check(strings.get(key) == value, f"{key} is {strings.get(key)!r}, expected {value!r}")
    check(translations == ["0x0409 0x04e4"], f"translation {translations}, expected 0x0409 0x04e4")


def check_icon(pe):
    groups = resources(pe, RT_GROUP_ICON)
    check(list(groups) == [101], f"icon groups {list(groups)}, expected [101]")
    if 101 not in groups:
        return
    data = groups[101]
    _, kind, count = struct.unpack_from("<HHH", data, 0)
    check(kind == 1 and count == 4, f"icon group 101 holds {count} images, expected 4")
    icons = resources(pe, RT_ICON)
    sizes = []
    for i in range(count):
        width, height, _, _, _, _, size, icon_id = struct.unpack_from("<BBBBHHIH", data, 6 + 14 * i)
        sizes.append(width or 256)
        check(icon_id in icons and len(icons[icon_id]) == size, f"icon image {icon_id} is missing")
    check(len(set(sizes)) == 4, f"icon sizes {sizes} are not four different sizes")


def check_manifest(pe):
    manifests = resources(pe, RT_MANIFEST)
    check(list(manifests) == [1], f"manifests {list(manifests)}, expected one with id 1")
    if 1 not in manifests:
        return
    root = ET.fromstring(manifests[1])
    ns = {
        "v1": "urn:schemas-microsoft-com:asm.v1",
        "v3": "urn:schemas-microsoft-com:asm.v3",
        "ws": "http://schemas.microsoft.com/SMI/2016/WindowsSettings",
        "c": "urn:schemas-microsoft-com:compatibility.v1",
    }
    level = root.find("v3:trustInfo/v3:security/v3:requestedPrivileges/"
                      "v3:requestedExecutionLevel", ns)
    check(level is not None and level.get("level") == "asInvoker", "execution level not asInvoker")
    check(level is not None and level.get("uiAccess") == "false", "uiAccess is not false")
    awareness = root.find("v3:application/v3:windowsSettings/ws:dpiAwareness", ns)
    check(awareness is not None and awareness.text == "PerMonitorV2",
          "DPI awareness is not PerMonitorV2")
    systems = [e.get("Id") for e in root.findall("c:compatibility/c:application/c:supportedOS", ns)]
    check(WINDOWS_10 in systems, f"supported systems {systems} lack Windows 10")


def main(path):
    pe = pefile.PE(path)
    for step in (check_header, check_version, check_icon, check_manifest):
        try:
            step(pe)
        except (AttributeError, IndexError, KeyError, struct.error, ET.ParseError) as error:
            failures.append(f"{step.__name__}: unreadable ({error!r})")
    for failure in failures:
        print(f"FAIL {path}: {failure}")
    print("static checks:", "PASS" if not failures else f"{len(failures)} failure(s)")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1]))
