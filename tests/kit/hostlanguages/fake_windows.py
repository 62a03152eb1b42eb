"""The Windows side of ctypes, faked on Linux, so that the Python host files
run here: ctypes.WinDLL (stdcall), ctypes.CDLL and the last-error functions
are replaced by fakes that record what a host declared and called. Calls
check their arguments against the declared argtypes as ctypes does.

    windows = FakeWindows(cursor=(10, 20))
    with windows.installed():
        import morvana
        ...
    windows.libraries["Morvana.dll"].functions["OneFingerInjection"].argtypes
    windows.calls  # [(library path, function name, arguments)]
"""
import contextlib
import ctypes

SM_CXSCREEN, SM_CYSCREEN = 0, 1


class FakeFunction:
    def __init__(self, library, name):
        self.library, self.__name__ = library, name
        self.argtypes, self.restype = None, ctypes.c_int  # ctypes' defaults

    def __call__(self, *arguments):
        if self.argtypes is not None:
            if len(arguments) != len(self.argtypes):
                raise TypeError(f"{self.__name__} takes {len(self.argtypes)} arguments ({len(arguments)} given)")
            for argtype, value in zip(self.argtypes, arguments):
                if issubclass(argtype, ctypes._SimpleCData):
                    argtype(value)  # raises TypeError as ctypes would, for instance for a float
        windows = self.library.windows
        windows.calls.append((self.library.path, self.__name__, arguments))
        return windows.answer(self.__name__, arguments)


class FakeLibrary:
    def __init__(self, windows, path, convention, options):
        self.windows, self.path, self.convention, self.options = windows, path, convention, options
        self.functions = {}

    def __getattr__(self, name):
        if name.startswith("__"):
            raise AttributeError(name)
        return self.functions.setdefault(name, FakeFunction(self, name))


class FakeWindows:
    """A desktop of one screen with the cursor somewhere on it. GetCursorPos
    and GetSystemMetrics answer from it; every other function returns 1."""

    def __init__(self, cursor=(0, 0), screen=(1920, 1080)):
        self.cursor, self.screen = cursor, screen
        self.libraries, self.calls = {}, []
        self.last_error = 0

    def answer(self, name, arguments):
        if name == "GetCursorPos":
            point = arguments[0]._obj  # the structure passed by ctypes.byref
            point.x, point.y = self.cursor
        elif name == "GetSystemMetrics":
            return {SM_CXSCREEN: self.screen[0], SM_CYSCREEN: self.screen[1]}.get(arguments[0], 0)
        return 1

    def _loader(self, convention):
        def load(path, **options):
            return self.libraries.setdefault(path, FakeLibrary(self, path, convention, options))
        return load

    def _set_last_error(self, value):
        previous, self.last_error = self.last_error, value
        return previous

    @contextlib.contextmanager
    def installed(self):
        names = ("WinDLL", "CDLL", "get_last_error", "set_last_error")
        saved = {name: getattr(ctypes, name, None) for name in names}
        ctypes.WinDLL, ctypes.CDLL = self._loader("stdcall"), self._loader("cdecl")
        ctypes.get_last_error, ctypes.set_last_error = lambda: self.last_error, self._set_last_error
        try:
            yield self
        finally:
            for name, value in saved.items():
                if value is None:
                    delattr(ctypes, name)
                else:
                    setattr(ctypes, name, value)
