// The resource bitmaps moved to the shell's kit, which every subsystem's windows use.
#pragma once

#include "kit/ui/ResourceBitmap.h"
