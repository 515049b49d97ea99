#pragma once

// What the template model takes from its XML reading: the element names of bands and objects, and
// the look a style's attributes give an object. Nothing outside the template files uses it.

#include <QString>

#include "reportengine/ReportTemplate.h"
#include "reportengine/XmlNode.h"

namespace reportengine::templatexml {

// The element name a band or object of this kind made here is saved under.
QString classNameOf(ObjectKind kind);
QString classNameOf(BandKind kind);

// Style values replace the object's own: the font, its colour, the fill and the frame.
ObjectLook styledLook(const ReportObject& o, const XmlNode& style);

}  // namespace reportengine::templatexml
