#!/usr/bin/python3
"""Checks the built Morvana.dll as a file: machine, entry point, exports with
their ordinals, the exact import list, and the version and manifest resources.
With "dry-run" it checks the dry-run module instead: the same exports (and
the one it lists gesture calls through, ordinal 6) and resources, its own FileDescription, and imports without touch injection.
With "gestures" it checks MorvanaGestures.dll: its exports with their
ordinals, and imports from Morvana.dll and system DLLs only.
With "table HEADER" it holds the module's import table (module_imports.h),
from which the recorder, the stand-in and the fakes take their imports, to
the list below: an import the module may not have is never let through by
the table alone."""
import os
import re
import sys
import xml.etree.ElementTree as ET

import pefile

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), ".."))
from checking import check, failures  # noqa: E402

EXPORTS = {
    1: "TwoFingerInjection",
    2: "OneFingerInjection",
    3: "OneFingerInjectionRelative",
    4: "TwoFingerInjectionAbsolute",
    5: "TwoFingerInjectionTovi",
}
IMPORTS = {
    "USER32.dll": {"InitializeTouchInjection", "InjectTouchInput", "GetCursorPos", "WindowFromPoint",
                   "GetAncestor", "GetClassNameW", "GetWindowRect", "GetSystemMetrics"},
    "KERNEL32.dll": {"Sleep", "lstrcmpW"},
}
STRINGS = [
    ("CompanyName", None),
    ("FileDescription", "Tarnell Touch Injection module"),
    ("FileVersion", "1.0.0.13"),
    ("InternalName", "Morvana.dll"),
    ("LegalCopyright", None),
    ("OriginalFilename", "Morvana.dll"),
    ("ProductName", "Morvana.dll"),
    ("ProductVersion", "1.0.0.13"),
]
MACHINES = {"x86": (0x14C, 0x10B), "x64": (0x8664, 0x20B)}
# The dry run answers touch injection itself and links the MinGW runtime in:
# besides the system libraries it may import only the C runtime every
# Windows has.
DRY_RUN_SUFFIX = " (dry run: injects nothing)"
DRY_RUN_LIBRARIES = {"KERNEL32.dll", "USER32.dll", "msvcrt.dll"}
TOUCH_INJECTION = {"InitializeTouchInjection", "InjectTouchInput"}

GESTURE_EXPORTS = {
    1: "MorvanaTap",
    2: "MorvanaDoubleTap",
    3: "MorvanaHold",
    4: "MorvanaDrag",
    5: "MorvanaTwoFingerTap",
    6: "MorvanaPinch",
    7: "MorvanaRotate",
    8: "MorvanaPan",
    9: "MorvanaSetGestureInterval",
    10: "MorvanaCancelGesture",
    11: "MorvanaSetRestTime",
    12: "MorvanaFlick",
    13: "MorvanaPath",
    14: "MorvanaPairPath",
    15: "MorvanaGetGestureProblem",
    16: "MorvanaSetCoordinates",
}
GESTURE_IMPORTS = {
    "Morvana.dll": {"OneFingerInjectionRelative", "TwoFingerInjectionAbsolute"},
    "KERNEL32.dll": {"AcquireSRWLockExclusive", "ReleaseSRWLockExclusive", "GetLastError", "SetLastError",
                     "GetModuleHandleW", "GetProcAddress", "QueryPerformanceCounter", "QueryPerformanceFrequency",
                     "Sleep", "TlsAlloc", "TlsFree", "TlsGetValue", "TlsSetValue", "GetProcessHeap", "HeapAlloc",
                     "HeapFree"},
    # SetThreadDpiAwarenessContext is looked up at run time: Windows 8 lacks it.
    "USER32.dll": {"GetSystemMetrics", "EnumDisplayMonitors", "GetMonitorInfoW"},
    "WINMM.DLL": {"timeBeginPeriod", "timeEndPeriod"},
}
# The loader matches DLL names without regard to case, and the import libraries differ in it.
GESTURE_IMPORTS = {dll.upper(): names for dll, names in GESTURE_IMPORTS.items()}



def check_exports(pe, dry_run):
    directory = pe.DIRECTORY_ENTRY_EXPORT
    check(directory.name == b"Morvana.dll", f"export directory names {directory.name!r}")
    found = {symbol.ordinal: (symbol.name or b"").decode() for symbol in directory.symbols}
    # The dry run has two more, after the five: the gesture library lists its calls through them.
    expected = {**EXPORTS, 6: "MorvanaDryRunGestureCall", 7: "MorvanaDryRunGesture"} if dry_run else EXPORTS
    check(found == expected, f"exports {found}")


def check_imports(pe, dry_run):
    found = {entry.dll.decode(): {imp.name.decode() for imp in entry.imports if imp.name}
             for entry in pe.DIRECTORY_ENTRY_IMPORT}
    if dry_run:
        check(set(found) <= DRY_RUN_LIBRARIES, f"imported libraries {sorted(found)}")
        for dll, names in IMPORTS.items():
            wanted = names - TOUCH_INJECTION
            check(wanted <= found.get(dll, set()), f"{dll} lacks {sorted(wanted - found.get(dll, set()))}")
        check(not TOUCH_INJECTION & found.get("USER32.dll", set()), "the dry run imports touch injection")
        return
    check(set(found) == set(IMPORTS), f"imported libraries {sorted(found)}")
    for dll, names in found.items():
        check(names == IMPORTS.get(dll, set()), f"{dll} imports {sorted(names)}")


def resources(pe):
    for kind in pe.DIRECTORY_ENTRY_RESOURCE.entries:
        for name in kind.directory.entries:
            for language in name.directory.entries:
                yield kind.id, name.id, language.id, language.data.struct


def check_version(pe, dry_run):
    fixed = pe.VS_FIXEDFILEINFO[0]
    check((fixed.FileVersionMS, fixed.FileVersionLS) == (0x10000, 13), "FILEVERSION")
    check((fixed.ProductVersionMS, fixed.ProductVersionLS) == (0x10000, 13), "PRODUCTVERSION")
    check(fixed.FileFlagsMask == 0x3F and fixed.FileFlags == 0, "FILEFLAGSMASK / FILEFLAGS")
    check(fixed.FileOS == 0x40004 and fixed.FileType == 2 and fixed.FileSubtype == 0, "FILEOS / FILETYPE")
    check(fixed.FileDateMS == 0 and fixed.FileDateLS == 0, "file date")
    tables, translations = [], []
    for info in pe.FileInfo[0]:
        if info.Key == b"StringFileInfo":
            tables = info.StringTable
        elif info.Key == b"VarFileInfo":
            translations = [var.entry for var in info.Var]
    check(len(tables) == 1 and tables[0].LangID == b"041104b0", "one string table 041104b0")
    if tables:
        entries = [(key.decode(), value.decode()) for key, value in tables[0].entries.items()]
        check([key for key, _ in entries] == [key for key, _ in STRINGS], f"string keys {entries}")
        for (key, value), (_, expected) in zip(entries, STRINGS):
            if dry_run and key == "FileDescription":
                expected += DRY_RUN_SUFFIX
            check(expected is None or value == expected, f"{key} = {value!r}")
    check(translations == [{b"Translation": "0x0411 0x04b0"}], f"Translation {translations}")


def check_manifest(pe, offset, size):
    text = pe.get_data(offset, size).decode("utf-8")
    root = ET.fromstring(text)
    ns1, ns3 = "{urn:schemas-microsoft-com:asm.v1}", "{urn:schemas-microsoft-com:asm.v3}"
    check(root.tag == ns1 + "assembly" and root.get("manifestVersion") == "1.0", "manifest root")
    children = list(root)
    check(len(children) == 1 and children[0].tag == ns3 + "trustInfo", "manifest holds only trustInfo")
    levels = root.findall(f"{ns3}trustInfo/{ns3}security/{ns3}requestedPrivileges/{ns3}requestedExecutionLevel")
    check(len(levels) == 1, "one requestedExecutionLevel")
    if levels:
        check(levels[0].attrib == {"level": "asInvoker", "uiAccess": "false"}, f"level {levels[0].attrib}")


def check_gestures(pe):
    directory = pe.DIRECTORY_ENTRY_EXPORT
    check(directory.name == b"MorvanaGestures.dll", f"export directory names {directory.name!r}")
    found = {symbol.ordinal: (symbol.name or b"").decode() for symbol in directory.symbols}
    check(found == GESTURE_EXPORTS, f"exports {found}")
    imports = {entry.dll.decode().upper(): {imp.name.decode() for imp in entry.imports if imp.name}
               for entry in pe.DIRECTORY_ENTRY_IMPORT}
    check(imports == GESTURE_IMPORTS, f"imports {imports}")


def check_table(header):
    """The rows of MORVANA_MODULE_IMPORTS: (library, function, required)."""
    with open(header, encoding="utf-8") as f:
        text = f.read()
    body = text[text.index("#define MORVANA_MODULE_IMPORTS(X)"):]
    rows = re.findall(r"\bX\((\w+),\s*[^,]+,\s*(\w+),\s*\([^)]*\),\s*(true|false),", body)
    check(rows, f"no rows read from {header}")
    table = {(library + ".dll", function) for library, function, _ in rows}
    allowed = {(dll, function) for dll, names in IMPORTS.items() for function in names}
    check(not table - allowed, f"the table lists imports the module may not have: {sorted(table - allowed)}")
    check(not allowed - table, f"the table lacks the module's imports {sorted(allowed - table)}")
    required = {function for _, function, required in rows if required == "true"}
    check(required == TOUCH_INJECTION, f"the hosts must redirect {sorted(required)}, not {sorted(TOUCH_INJECTION)}")
    check(len(rows) == len(table), "a function has two rows")
    return report(header)


def main(path, machine="x86", variant="module"):
    if path == "table":
        return check_table(machine)
    dry_run = variant == "dry-run"
    pe = pefile.PE(path)
    want_machine, want_magic = MACHINES[machine]
    check(pe.FILE_HEADER.Machine == want_machine, f"machine {pe.FILE_HEADER.Machine:#x}")
    check(pe.OPTIONAL_HEADER.Magic == want_magic, f"optional header magic {pe.OPTIONAL_HEADER.Magic:#x}")
    check(pe.FILE_HEADER.Characteristics & 0x2000, "not marked as a DLL")
    check(pe.OPTIONAL_HEADER.AddressOfEntryPoint != 0, "no entry point")
    check(pe.OPTIONAL_HEADER.Subsystem == 2, f"subsystem {pe.OPTIONAL_HEADER.Subsystem}, not Windows GUI")
    if variant == "gestures":
        check_gestures(pe)
        return report(path)
    check_exports(pe, dry_run)
    check_imports(pe, dry_run)
    found = {(kind, name, language): data for kind, name, language, data in resources(pe)}
    check(set(found) == {(16, 1, 0x0411), (24, 2, 0x0409)}, f"resources (type, id, language) {sorted(found)}")
    check_version(pe, dry_run)
    manifest = found.get((24, 2, 0x0409))
    if manifest:
        check_manifest(pe, manifest.OffsetToData, manifest.Size)
    return report(path)


def report(path):
    print(f"{path}: {'ok' if not failures else f'{len(failures)} problems'}")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main(*sys.argv[1:]))
