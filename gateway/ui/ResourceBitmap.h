// The resource bitmaps moved to the UI kit (kit/ui), which every subsystem's windows use.
#pragma once

#include "kit/ui/ResourceBitmap.h"
