#pragma once

#include <QPainter>

#include "reportengine/PreparedReport.h"
#include "reportengine/ShapedTexts.h"

namespace reportengine {

// Draws one prepared page. The painter must already map screen units (96 per inch) to the device;
// preview, print and every export go through this one routine, so they all look the same.
// Printing and exports pass one ShapedTexts for all their pages, so each text is shaped once.
void paintPage(QPainter& painter, const PreparedPage& page, ShapedTexts* shaped = nullptr);

// Sets up a painter on a device of the given resolution so that paintPage draws true to size.
void scaleToUnits(QPainter& painter, double deviceDpi);

}  // namespace reportengine
