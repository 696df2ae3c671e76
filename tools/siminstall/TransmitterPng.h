#pragma once
// The node's logo for the simulated installation: a PNG file made here, uncompressed
// (stored deflate blocks), so it needs no compression library. Pure code, any thread.
#include <cstdint>
#include <string>
#include <vector>

// An RGBA picture of width x height showing a badge with text; the file's bytes.
std::vector<uint8_t> MakeLogoPng(int width, int height, const std::string& text);

// Encodes RGBA rows (width * 4 bytes each) as a PNG file.
std::vector<uint8_t> EncodePng(int width, int height, const std::vector<uint8_t>& rgba);
