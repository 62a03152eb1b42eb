#!/usr/bin/python3
"""Holds the C# and Python declarations of Morvana.dll and MorvanaGestures.dll
against the public headers: the same functions, each from its own DLL with
the same argument names and count, 32-bit signed arguments (a path's
waypoints: an array of the header's structure, its fields and size the
same), a 4-byte BOOL result (or an INT32 one), stdcall, the platform's last
error kept for the host; and the header's phase and mode values.

usage: check_declarations.py HEADER GESTURES_HEADER MONO LISTER ASSEMBLY PYTHON_FILE
  LISTER    ListDeclarations.exe, which prints what ASSEMBLY declares
  ASSEMBLY  examples/csharp/Morvana.cs compiled by mcs
"""
import ctypes
import os
import re
import subprocess
import sys
import types

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from fake_windows import FakeWindows  # noqa: E402

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", ".."))
from checking import fail, failures  # noqa: E402

# Each header, the macro its declarations carry, the DLL they come from and how many there are.
HEADERS = (("MORVANA_API", "Morvana.dll", 5), ("MORVANA_GESTURES_API", "MorvanaGestures.dll", 16))


def read_header(path, macro, dll, count):
    """The header's functions {name: (dll, return type, convention, [(type, name)])} and enum values {name: value}."""
    with open(path) as f:
        text = re.sub(r"/\*.*?\*/", "", f.read(), flags=re.S)
    exports = {}
    for returns, convention, name, arguments in re.findall(
            macro + r"\s+(\w+)\s+(\w+)\s+(\w+)\s*\(([^)]*)\)\s*;", text):
        # "const MORVANA_WAYPOINT* points": the type is everything before the name.
        listed = [(" ".join(a.split()[:-1]), a.split()[-1]) for a in arguments.split(",") if a.strip() != "void"]
        exports[name] = (dll, returns, convention, listed)
    constants = {}
    for body in re.findall(r"enum\s+\w+\s*\{([^}]*)\}", text):
        for entry in body.split(","):
            name, value = (part.strip() for part in entry.split("="))
            constants[name] = int(value)
    if len(exports) != count:
        fail(f"read {len(exports)} functions from {path}")
    return exports, constants


def read_structs(path):
    """The header's structures {name: [field]}, each field an INT32."""
    with open(path) as f:
        text = re.sub(r"/\*.*?\*/", "", f.read(), flags=re.S)
    structs = {}
    for name, body in re.findall(r"typedef\s+struct\s+(\w+)\s*\{([^}]*)\}\s*\1\s*;", text):
        fields = []
        for declaration in body.split(";"):
            if declaration.strip():
                kind, names = declaration.split(None, 1)
                if kind != "INT32":
                    fail(f"{name}: a field of type {kind}")
                fields += [n.strip() for n in names.split(",")]
        structs[name] = fields
    return structs


def compare(language, declared, header):
    """declared and header: {name: description}; reports every difference."""
    for name in sorted(header.keys() | declared.keys()):
        if name not in declared:
            fail(f"{language}: {name} missing")
        elif name not in header:
            fail(f"{language}: {name} is not in the header")
        elif declared[name] != header[name]:
            fail(f"{language}: {name} is {declared[name]}, the header has {header[name]}")


# What each header type and convention must become; a result type may differ from an argument's.
CSHARP = {"INT32": "System.Int32", "BOOL": "System.Boolean:Bool", "WINAPI": "StdCall", "INT32 result": "System.Int32:-",
          "WCHAR*": "System.Text.StringBuilder",
          "const MORVANA_WAYPOINT*": "MorvanaWaypoint[]", "const MORVANA_PAIR_WAYPOINT*": "MorvanaPairWaypoint[]"}
PYTHON = {"INT32": "32-bit signed", "BOOL": "32-bit signed", "WINAPI": "stdcall", "WCHAR*": "text",
          "const MORVANA_WAYPOINT*": "pointer to MORVANA_WAYPOINT",
          "const MORVANA_PAIR_WAYPOINT*": "pointer to MORVANA_PAIR_WAYPOINT"}
# The header's structures as each language names them.
CSHARP_STRUCTS = {"MORVANA_WAYPOINT": "MorvanaWaypoint", "MORVANA_PAIR_WAYPOINT": "MorvanaPairWaypoint"}


def expected(exports, types):
    result = lambda t: types.get(f"{t} result", types[t])
    return {name: (dll, result(returns), types[convention], [(types[t], n) for t, n in arguments])
            for name, (dll, returns, convention, arguments) in exports.items()}


def csharp_declarations(mono, lister, assembly):
    listed = subprocess.run([mono, lister, assembly], capture_output=True, text=True, check=True).stdout
    exports, constants, structs = {}, {}, {}
    for line in listed.splitlines():
        kind, name, *rest = line.split()
        if kind == "const":
            constants[name] = int(rest[0])
            continue
        if kind == "struct":
            structs[name] = (int(rest[0]), [tuple(f.split(":")) for f in rest[1:]])
            continue
        module, entry, convention, set_last_error, returns, marshal, *arguments = rest
        if (entry, set_last_error) != (name, "True"):
            fail(f"C#: {name} imports {entry} with SetLastError {set_last_error}")
        exports[name] = (module, f"{returns}:{marshal}", convention, [tuple(a.split(":")) for a in arguments])
    return exports, constants, structs


def ctype_name(ctype):
    if ctype is ctypes.c_wchar_p:
        return "text"
    if isinstance(ctype, type) and issubclass(ctype, ctypes._Pointer):
        return f"pointer to {ctype._type_.__name__}"
    if ctype is None or not issubclass(ctype, ctypes._SimpleCData) or ctype._type_ not in "bBhHiIlLqQ":
        return repr(ctype)
    signed = ctype(-1).value == -1
    return f"{8 * ctypes.sizeof(ctype)}-bit {'signed' if signed else 'unsigned'}"


def python_declarations(path):
    windows = FakeWindows()
    with windows.installed():
        # The host's copy of the file, run as a module of its own.
        morvana = types.ModuleType("morvana")
        morvana.__file__ = path
        with open(path) as source:
            exec(compile(source.read(), path, "exec"), morvana.__dict__)
        morvana.load("Morvana.dll")
        morvana.load_gestures("MorvanaGestures.dll")
    exports = {}
    # Each loaded by full path, a bare name in the folder of the host's morvana.py.
    folder = os.path.dirname(os.path.abspath(path))
    for library in windows.libraries.values():
        if os.path.dirname(library.path) != folder:
            fail(f"Python: loaded {library.path}, not a full path in {folder}")
        if library.options != {"use_last_error": True}:
            fail(f"Python: {library.path} loaded with {library.options}, not use_last_error=True")
        for name, function in library.functions.items():
            names = {**morvana.EXPORTS, **morvana.GESTURES}.get(name, ())
            argtypes = function.argtypes or []
            if len(names) != len(argtypes):
                fail(f"Python: {name} names {len(names)} arguments and declares {len(argtypes)} argtypes")
            exports[name] = (os.path.basename(library.path), ctype_name(function.restype), library.convention,
                             [(ctype_name(t), n) for t, n in zip(argtypes, names)])
    # The header's CamelCase names, as Python constants: PhaseDown is PHASE_DOWN.
    # The gesture header's values keep their names.
    constants, gesture_constants = {}, {}
    for name, value in vars(morvana).items():
        if re.fullmatch(r"(PHASE|MODE)_[A-Z_]+", name):
            constants["".join(word.capitalize() for word in name.split("_"))] = value
        elif name.startswith("MORVANA_COORDINATES_"):
            gesture_constants[name] = value
    structs = {name: (ctypes.sizeof(kind), [(ctype_name(t), field) for field, t in kind._fields_])
               for name, kind in vars(morvana).items()
               if isinstance(kind, type) and issubclass(kind, ctypes.Structure)}
    return exports, constants, gesture_constants, structs


def expected_structs(structs, int_type, names=None):
    """Each structure of INT32 fields as a language lays it out: (size, [(type, field)])."""
    return {(names or {}).get(name, name): (4 * len(fields), [(int_type, f) for f in fields])
            for name, fields in structs.items()}


if __name__ == "__main__":
    header_path, gestures_header_path, mono, lister, assembly, python_path = sys.argv[1:]
    exports, constants = read_header(header_path, *HEADERS[0])
    if not constants:
        fail(f"read no phase or mode values from {header_path}")
    gesture_exports, gesture_constants = read_header(gestures_header_path, *HEADERS[1])
    exports.update(gesture_exports)
    if not gesture_constants:
        fail(f"read no coordinate values from {gestures_header_path}")
    # MORVANA_COORDINATES_CALLER is MorvanaCoordinatesCaller in C#, the same name in Python.
    camel = lambda name: "".join(word.capitalize() for word in name.split("_"))
    structs = read_structs(gestures_header_path)
    if set(structs) != {"MORVANA_WAYPOINT", "MORVANA_PAIR_WAYPOINT"}:
        fail(f"read the structures {sorted(structs)} from {gestures_header_path}")
    csharp_exports, csharp_constants, csharp_structs = csharp_declarations(mono, lister, assembly)
    compare("C#", csharp_exports, expected(exports, CSHARP))
    compare("C# constants", {n: v for n, v in csharp_constants.items() if re.match("Phase|Mode", n)}, constants)
    compare("C# structures", csharp_structs, expected_structs(structs, "System.Int32", CSHARP_STRUCTS))
    python_exports, python_constants, python_gesture_constants, python_structs = python_declarations(python_path)
    compare("Python", python_exports, expected(exports, PYTHON))
    compare("Python constants", python_constants, constants)
    compare("C# gesture constants", {n: v for n, v in csharp_constants.items() if n.startswith("MorvanaCoordinates")},
            {camel(n): v for n, v in gesture_constants.items()})
    compare("Python gesture constants", python_gesture_constants, gesture_constants)
    compare("Python structures", python_structs, expected_structs(structs, "32-bit signed"))
    print(f"declarations: {'FAILED' if failures else 'passed'} ({len(exports)} exports, "
          f"{len(constants) + len(gesture_constants)} constants)")
    sys.exit(1 if failures else 0)
