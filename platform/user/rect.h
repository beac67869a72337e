// Rectangle and point helpers.
#pragma once
#include "platform/types.h"

BOOL SetRect(RECT *r, int left, int top, int right, int bottom);
BOOL SetRectEmpty(RECT *r);
BOOL CopyRect(RECT *dst, const RECT *src);
BOOL IsRectEmpty(const RECT *r);
BOOL PtInRect(const RECT *r, POINT pt);
BOOL OffsetRect(RECT *r, int dx, int dy);
BOOL InflateRect(RECT *r, int dx, int dy);
// This and the next two calls return TRUE only when dst ends up holding a non-empty rectangle; dst
// may be the same object as a or b.
BOOL IntersectRect(RECT *dst, const RECT *a, const RECT *b);
BOOL UnionRect(RECT *dst, const RECT *a, const RECT *b);
BOOL SubtractRect(RECT *dst, const RECT *a, const RECT *b);
BOOL EqualRect(const RECT *a, const RECT *b);
int MulDiv(int number, int numerator, int denominator);
