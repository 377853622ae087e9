// Control-related types: handles handed across interfaces as 32-bit values.
#pragma once

#include "ocidl.h"

// A bitmap or other handle passed through an interface: 32 bits wide.
typedef UINT OLE_HANDLE;
typedef DWORD OLE_COLOR;
typedef LONG OLE_XPOS_PIXELS;
typedef LONG OLE_YPOS_PIXELS;
