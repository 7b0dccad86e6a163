"""MP3 decoding through libmpg123 (the game's own decoder), via ctypes.

decode(path, gapless=True) -> (rate, mono 16-bit samples as array('h')).
With gapless on, the encoder delay and padding named in the LAME header are
removed, so sample 0 is the first sample the encoder was given.
"""
from __future__ import annotations

import ctypes
import ctypes.util
from array import array

_MPG123_ADD_FLAGS = 2
_MPG123_REMOVE_FLAGS = 13
_MPG123_GAPLESS = 0x40
_MPG123_QUIET = 0x20
_MPG123_MONO = 1
_MPG123_ENC_SIGNED_16 = 0xD0
_MPG123_OK = 0
_MPG123_DONE = -12
_MPG123_NEW_FORMAT = -11

_lib = None


def _load():
    global _lib
    if _lib is None:
        name = ctypes.util.find_library("mpg123") or "libmpg123.so.0"
        lib = ctypes.CDLL(name)
        lib.mpg123_new.restype = ctypes.c_void_p
        lib.mpg123_new.argtypes = [ctypes.c_char_p, ctypes.POINTER(ctypes.c_int)]
        lib.mpg123_param.argtypes = [ctypes.c_void_p, ctypes.c_int, ctypes.c_long, ctypes.c_double]
        lib.mpg123_open.argtypes = [ctypes.c_void_p, ctypes.c_char_p]
        lib.mpg123_format_none.argtypes = [ctypes.c_void_p]
        lib.mpg123_format.argtypes = [ctypes.c_void_p, ctypes.c_long, ctypes.c_int, ctypes.c_int]
        lib.mpg123_getformat.argtypes = [ctypes.c_void_p, ctypes.POINTER(ctypes.c_long),
                                         ctypes.POINTER(ctypes.c_int), ctypes.POINTER(ctypes.c_int)]
        lib.mpg123_read.argtypes = [ctypes.c_void_p, ctypes.c_void_p, ctypes.c_size_t,
                                    ctypes.POINTER(ctypes.c_size_t)]
        lib.mpg123_close.argtypes = [ctypes.c_void_p]
        lib.mpg123_delete.argtypes = [ctypes.c_void_p]
        lib.mpg123_init()
        _lib = lib
    return _lib


def decode(path: str, gapless: bool = True, rate: int = 44100) -> tuple[int, array]:
    lib = _load()
    err = ctypes.c_int(0)
    mh = lib.mpg123_new(None, ctypes.byref(err))
    if not mh:
        raise RuntimeError(f"mpg123_new failed ({err.value})")
    try:
        lib.mpg123_param(mh, _MPG123_ADD_FLAGS, _MPG123_QUIET, 0.0)
        lib.mpg123_param(mh, _MPG123_ADD_FLAGS if gapless else _MPG123_REMOVE_FLAGS, _MPG123_GAPLESS, 0.0)
        lib.mpg123_format_none(mh)
        lib.mpg123_format(mh, rate, _MPG123_MONO, _MPG123_ENC_SIGNED_16)
        if lib.mpg123_open(mh, path.encode()) != _MPG123_OK:
            raise RuntimeError(f"cannot open {path}")
        out = array("h")
        buf = ctypes.create_string_buffer(65536)
        done = ctypes.c_size_t(0)
        while True:
            rc = lib.mpg123_read(mh, buf, len(buf), ctypes.byref(done))
            if done.value:
                out.frombytes(buf.raw[:done.value])
            if rc == _MPG123_DONE:
                break
            if rc not in (_MPG123_OK, _MPG123_NEW_FORMAT):
                raise RuntimeError(f"decode error {rc} in {path}")
        lib.mpg123_close(mh)
        return rate, out
    finally:
        lib.mpg123_delete(mh)
