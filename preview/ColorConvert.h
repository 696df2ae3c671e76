#pragma once
// Colour conversion of preview pictures: YUV 4:2:0 planes (chroma row r / 2 serves picture
// row r) into 32-bit pixels B, G, R, 0. Pure functions, callable from any thread.
#include <cstdint>

// Converts the picture's width taken down to a multiple of 8 (nothing when it is below 8),
// every row, eight pixels per step with SSE2. Bytes beyond that width are left as they are.
void ConvertYV12ToRGB32(int width, int height, const uint8_t* y, const uint8_t* u, const uint8_t* v, int yStride,
                        int uvStride, uint8_t* dst, int dstPitch);

// The same formula one pixel at a time: the reference of the vector version.
void ConvertYV12ToRGB32Scalar(int width, int height, const uint8_t* y, const uint8_t* u, const uint8_t* v,
                              int yStride, int uvStride, uint8_t* dst, int dstPitch);
