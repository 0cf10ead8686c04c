#!/usr/bin/env python3
"""Moves the pointer to X Y the moment a window of the given name is on
screen, within milliseconds, where xdotool's polling takes a quarter of a
second.   early_move.py NAME X Y [SECONDS]"""

import ctypes
import sys
import time

IS_VIEWABLE = 2


class Attributes(ctypes.Structure):
    _fields_ = [("x", ctypes.c_int), ("y", ctypes.c_int), ("width", ctypes.c_int),
                ("height", ctypes.c_int), ("border_width", ctypes.c_int),
                ("depth", ctypes.c_int), ("visual", ctypes.c_void_p), ("root", ctypes.c_ulong),
                ("class_", ctypes.c_int), ("bit_gravity", ctypes.c_int),
                ("win_gravity", ctypes.c_int), ("backing_store", ctypes.c_int),
                ("backing_planes", ctypes.c_ulong), ("backing_pixel", ctypes.c_ulong),
                ("save_under", ctypes.c_int), ("colormap", ctypes.c_ulong),
                ("map_installed", ctypes.c_int), ("map_state", ctypes.c_int),
                ("all_event_masks", ctypes.c_long), ("your_event_mask", ctypes.c_long),
                ("do_not_propagate_mask", ctypes.c_long), ("override_redirect", ctypes.c_int),
                ("screen", ctypes.c_void_p)]


def main():
    name, x, y = sys.argv[1].encode(), int(sys.argv[2]), int(sys.argv[3])
    seconds = float(sys.argv[4]) if len(sys.argv) > 4 else 10.0
    xlib = ctypes.cdll.LoadLibrary("libX11.so.6")
    xlib.XOpenDisplay.restype = ctypes.c_void_p
    xlib.XOpenDisplay.argtypes = [ctypes.c_char_p]
    xlib.XDefaultRootWindow.restype = ctypes.c_ulong
    xlib.XDefaultRootWindow.argtypes = [ctypes.c_void_p]
    xlib.XQueryTree.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.POINTER(ctypes.c_ulong),
                                ctypes.POINTER(ctypes.c_ulong),
                                ctypes.POINTER(ctypes.POINTER(ctypes.c_ulong)),
                                ctypes.POINTER(ctypes.c_uint)]
    xlib.XFetchName.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.POINTER(ctypes.c_char_p)]
    xlib.XGetWindowAttributes.argtypes = [ctypes.c_void_p, ctypes.c_ulong,
                                          ctypes.POINTER(Attributes)]
    xlib.XWarpPointer.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_ulong, ctypes.c_int,
                                  ctypes.c_int, ctypes.c_uint, ctypes.c_uint, ctypes.c_int,
                                  ctypes.c_int]
    xlib.XFree.argtypes = [ctypes.c_void_p]
    xlib.XFlush.argtypes = [ctypes.c_void_p]
    xlib.XSync.argtypes = [ctypes.c_void_p, ctypes.c_int]
    dpy = xlib.XOpenDisplay(None)
    if not dpy:
        return 2
    root = xlib.XDefaultRootWindow(dpy)
    deadline = time.monotonic() + seconds
    while time.monotonic() < deadline:
        parent, top = ctypes.c_ulong(), ctypes.c_ulong()
        children, count = ctypes.POINTER(ctypes.c_ulong)(), ctypes.c_uint()
        xlib.XQueryTree(dpy, root, ctypes.byref(top), ctypes.byref(parent),
                        ctypes.byref(children), ctypes.byref(count))
        found = False
        for i in range(count.value):
            title = ctypes.c_char_p()
            attributes = Attributes()
            if (xlib.XFetchName(dpy, children[i], ctypes.byref(title)) and
                    title.value == name and
                    xlib.XGetWindowAttributes(dpy, children[i], ctypes.byref(attributes)) and
                    attributes.map_state == IS_VIEWABLE):
                found = True
        if children:
            xlib.XFree(children)
        if found:
            xlib.XWarpPointer(dpy, 0, root, 0, 0, 0, 0, x, y)
            xlib.XSync(dpy, 0)
            return 0
        time.sleep(0.002)
    return 1


if __name__ == "__main__":
    sys.exit(main())
