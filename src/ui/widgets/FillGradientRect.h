// The vertical two-colour gradient of list headers and the grid's fixed
// cells: solid strips from the bottom colour up to the top colour. UI thread.
#pragma once

#include <QPainter>
#include <QRect>

#include <cstdint>

// Fills rect (its height h) with strips of h / 255 pixels (at least 1),
// counted up from the bottom: strip k (k = 1, 2, ...) has, per channel,
// bottom + (top - bottom) * k * s / h, truncated, so the top strip is exactly
// `top`. Colours are 0x00BBGGRR. Nothing is painted outside rect.
void FillGradientRect(QPainter& painter, const QRect& rect, uint32_t top, uint32_t bottom);
