// <windows.h> for the platform's sources. Windows names some of its
// functions through macros that would rename our own members (TextOut,
// CreateDialog); the platform calls the wide functions by their full names.
#pragma once

#include <windows.h>

#undef TextOut
#undef CreateDialog
