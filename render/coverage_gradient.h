// The five gradient kinds of the coverage fill (Linear, Circular, Rect, Rounded, Ellipse),
// each as a 32-bit and a 24-bit member taking the arguments of FillCoverageWithColor and
// composing pixels by its rules (render/coverage_fill.h).
#pragma once

#include "render/coverage_fill.h"

// Linear: normalises the angle into 0..359 in the record, then picks the member below.
void FillCoverageLinear32(COVERAGE_FILL_ARGS);
void FillCoverageLinear24(COVERAGE_FILL_ARGS);
// 0 and 180 degrees: one colour per row over the gradient frame.
void FillCoverageLinearVertical32(COVERAGE_FILL_ARGS);
void FillCoverageLinearVertical24(COVERAGE_FILL_ARGS);
// 90 and 270 degrees: one colour per column over the width passed as gradientHeight.
void FillCoverageLinearHorizontal32(COVERAGE_FILL_ARGS);
void FillCoverageLinearHorizontal24(COVERAGE_FILL_ARGS);
// Any other angle: projected distance from the first-stop corner of the frame.
void FillCoverageLinearOblique32(COVERAGE_FILL_ARGS);
void FillCoverageLinearOblique24(COVERAGE_FILL_ARGS);

// Circular: rings around a centre given in percent of the width and of the gradient height.
void FillCoverageCircular32(COVERAGE_FILL_ARGS);
void FillCoverageCircular24(COVERAGE_FILL_ARGS);
// Rect: rectangular rings from the buffer edges to its middle.
void FillCoverageRect32(COVERAGE_FILL_ARGS);
void FillCoverageRect24(COVERAGE_FILL_ARGS);
// Rounded: a capsule around the long centre line; fades out towards its rim. The 32-bit
// member sets the fourth byte of every pixel outside the capsule to 255.
void FillCoverageRounded32(COVERAGE_FILL_ARGS);
void FillCoverageRounded24(COVERAGE_FILL_ARGS);
// Ellipse: the squared normalised distance from the middle against the raw stop positions.
void FillCoverageEllipse32(COVERAGE_FILL_ARGS);
void FillCoverageEllipse24(COVERAGE_FILL_ARGS);
