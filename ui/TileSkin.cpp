/*
 * Fills a caller's image from disk while it is null, so repeated paints cost one check once a load
 * has succeeded.
 */
#include "ui/TileSkin.h"
#include "app/Helpers.h"
#include "app/PexoraApp.h"

bool LoadTileImage(CImage& image, const std::wstring& path, bool premultiply) {
    // Also keeps Premultiply from running twice on the same pixels, which would darken them.
    if (!image.IsNull()) return true;
    if (path.empty() || FAILED(image.Load(path.c_str()))) return false;
    if (premultiply) image.Premultiply();
    return true;
}

bool LoadTileSkin(CImage& image, const char* file, bool premultiply) {
    if (!image.IsNull()) return true;
    return LoadTileImage(image, AnsiToWString(theApp.m_strSkinDir + file), premultiply);
}
