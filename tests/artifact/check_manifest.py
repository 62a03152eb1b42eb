#!/usr/bin/python3
"""Holds a Windows program's manifest resource to the kit's per-monitor-aware
manifest: per-monitor (V2) DPI awareness in both the 2016 and the 2005
elements, and the invoker's execution level. Under Wine a manifest changes
nothing (every program starts per-monitor aware), so the file is what is checked.

usage: check_manifest.py PROGRAM...
"""
import os
import sys
import xml.etree.ElementTree as ElementTree

import pefile

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), ".."))
from checking import check, exit_status  # noqa: E402

RT_MANIFEST = 24
PROCESS_MANIFEST = 1
SETTINGS_2005 = "{http://schemas.microsoft.com/SMI/2005/WindowsSettings}"
SETTINGS_2016 = "{http://schemas.microsoft.com/SMI/2016/WindowsSettings}"
ASM_V3 = "{urn:schemas-microsoft-com:asm.v3}"


def manifest_of(path):
    """The text of the program's process manifest (resource 1 of RT_MANIFEST); None when it has none."""
    pe = pefile.PE(path)
    resources = pe.DIRECTORY_ENTRY_RESOURCE.entries if hasattr(pe, "DIRECTORY_ENTRY_RESOURCE") else []
    for kind in resources:
        if kind.id != RT_MANIFEST:
            continue
        for entry in kind.directory.entries:
            if entry.id == PROCESS_MANIFEST:
                data = entry.directory.entries[0].data.struct
                return pe.get_data(data.OffsetToData, data.Size).decode("utf-8")
    return None


def check_per_monitor_aware(path):
    text = manifest_of(path)
    check(text is not None, f"{path}: no process manifest resource")
    if text is None:
        return
    root = ElementTree.fromstring(text)
    settings = root.find(f"{ASM_V3}application/{ASM_V3}windowsSettings")
    check(settings is not None, f"{path}: the manifest has no application settings")
    if settings is None:
        return
    awareness = settings.find(f"{SETTINGS_2016}dpiAwareness")
    aware = settings.find(f"{SETTINGS_2005}dpiAware")
    check(awareness is not None and awareness.text == "PerMonitorV2, PerMonitor",
          f"{path}: dpiAwareness is {None if awareness is None else awareness.text!r}")
    check(aware is not None and aware.text == "true/pm", f"{path}: dpiAware is {None if aware is None else aware.text!r}")
    level = root.find(f"{ASM_V3}trustInfo/{ASM_V3}security/{ASM_V3}requestedPrivileges/{ASM_V3}requestedExecutionLevel")
    check(level is not None and level.get("level") == "asInvoker", f"{path}: not the invoker's execution level")


if __name__ == "__main__":
    for program in sys.argv[1:]:
        check_per_monitor_aware(program)
    print(f"manifests: {'FAILED' if exit_status() else 'per-monitor aware'}")
    sys.exit(exit_status())
