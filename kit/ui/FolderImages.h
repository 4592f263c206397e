// The image strips of the message lists, drawn by the program: 14 x 14 cells,
// bitmap 12002 for the Inbox and 12001 for every other message list, with the
// fixed meaning of each index (read, unread, failure, delivered, ...).
#pragma once

#include <wx/imaglist.h>

namespace missivant {

// A new image list for bitmap `bitmapId` (12001 or 12002); the caller owns it.
wxImageList* MakeFolderImageList(int bitmapId);
// Number of images of the strip.
int FolderImageCount(int bitmapId);

}  // namespace missivant
