#pragma once
// Skin pictures of the display panel's tiles and wall information panels: each kind loads
// its picture once, on first use, into one image that all its windows share; a picture
// that cannot be read is tried again at the next paint. User-interface thread only.
#include "framework/Image.h"
#include <string>

// The picture file of the skin folder, loaded into image when it is still empty;
// premultiplied right after loading when it is drawn with per-pixel alpha. False while the
// image is empty.
bool LoadTileSkin(CImage& image, const char* file, bool premultiply);
// The same for a full path (the logo).
bool LoadTileImage(CImage& image, const std::wstring& path, bool premultiply);
