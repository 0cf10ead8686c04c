// The faces the program brings along, built into the executable: the
// caption and the dialog look the same on every machine, whatever fonts it
// has installed.
#pragma once

#include <QFont>

#include "platform.h"

// The caption's face for a canvas font, at the size the font asks for in
// points at 96 dpi (the picture's own pixels).
QFont CaptionFace(const plat::Font& font);

// The dialog's face; scale is screen pixels per layout pixel.
QFont DialogFace(bool bold, double scale);

// The fields' face: the dialog's, and for the control pictures it lacks
// (cp1252::ToField) the built-in face that has them.
QFont FieldFace(double scale);
