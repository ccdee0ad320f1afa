#pragma once

#include <QImage>

// A deterministic picture with the statistics of a photo: smooth multi-scale structure, a few
// hard edges and fine sensor-like noise, opaque, Format_ARGB32_Premultiplied. Different seeds
// give different noise and objects.
QImage photoLike(int width, int height, quint32 seed = 1234);
