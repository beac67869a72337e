/*
 * Does rectangle arithmetic on half-open boxes, where left and top belong to the box and right and
 * bottom do not, plus one rounded multiply-and-divide. The combining calls lean on IsRectEmpty to
 * decide between storing a real result and reporting FALSE. No state is kept, and a null pointer
 * yields FALSE, except that IsRectEmpty counts it as empty.
 */
#include "platform/user/rect.h"

#include <algorithm>
#include <cmath>

BOOL SetRect(RECT *r, int left, int top, int right, int bottom) {
    if (!r)
        return FALSE;
    *r = RECT{left, top, right, bottom};
    return TRUE;
}

BOOL SetRectEmpty(RECT *r) { return SetRect(r, 0, 0, 0, 0); }

BOOL CopyRect(RECT *dst, const RECT *src) {
    if (!dst || !src)
        return FALSE;
    *dst = *src;
    return TRUE;
}

BOOL IsRectEmpty(const RECT *r) { return !r || r->right <= r->left || r->bottom <= r->top; }

BOOL PtInRect(const RECT *r, POINT pt) {
    return r && pt.x >= r->left && pt.x < r->right && pt.y >= r->top && pt.y < r->bottom;
}

BOOL OffsetRect(RECT *r, int dx, int dy) {
    if (!r)
        return FALSE;
    r->left += dx;
    r->right += dx;
    r->top += dy;
    r->bottom += dy;
    return TRUE;
}

BOOL InflateRect(RECT *r, int dx, int dy) {
    if (!r)
        return FALSE;
    r->left -= dx;
    r->right += dx;
    r->top -= dy;
    r->bottom += dy;
    return TRUE;
}

BOOL IntersectRect(RECT *dst, const RECT *a, const RECT *b) {
    if (!dst || !a || !b)
        return FALSE;
    // Built in a local, so dst may be a or b itself. Boxes that merely touch, such as 0..10 and
    // 10..20 across, give left 10 and right 10, which counts as empty.
    RECT r{std::max(a->left, b->left), std::max(a->top, b->top), std::min(a->right, b->right),
           std::min(a->bottom, b->bottom)};
    if (IsRectEmpty(&r)) {
        SetRectEmpty(dst);
        return FALSE;
    }
    *dst = r;
    return TRUE;
}

BOOL UnionRect(RECT *dst, const RECT *a, const RECT *b) {
    if (!dst || !a || !b)
        return FALSE;
    // An empty box adds nothing, so its coordinates must not stretch the union.
    bool ea = IsRectEmpty(a), eb = IsRectEmpty(b);
    if (ea && eb) {
        SetRectEmpty(dst);
        return FALSE;
    }
    if (ea) {
        *dst = *b;
        return TRUE;
    }
    if (eb) {
        *dst = *a;
        return TRUE;
    }
    *dst = RECT{std::min(a->left, b->left), std::min(a->top, b->top), std::max(a->right, b->right),
                std::max(a->bottom, b->bottom)};
    return TRUE;
}

// a minus b, when the result is a rectangle; otherwise a itself.
BOOL SubtractRect(RECT *dst, const RECT *a, const RECT *b) {
    if (!dst || !a || !b)
        return FALSE;
    RECT r = *a, i;
    if (IntersectRect(&i, a, b)) {
        // Cutting works when b spans a's full height or width and reaches one edge: 0..10 minus
        // 0..4 across leaves 4..10.
        if (i.top == r.top && i.bottom == r.bottom) {
            if (i.left == r.left)
                r.left = i.right;
            else if (i.right == r.right)
                r.right = i.left;
        } else if (i.left == r.left && i.right == r.right) {
            if (i.top == r.top)
                r.top = i.bottom;
            else if (i.bottom == r.bottom)
                r.bottom = i.top;
        }
    }
    *dst = r;
    return !IsRectEmpty(dst);
}

BOOL EqualRect(const RECT *a, const RECT *b) {
    return a && b && a->left == b->left && a->top == b->top && a->right == b->right && a->bottom == b->bottom;
}

int MulDiv(int number, int numerator, int denominator) {
    if (denominator == 0)
        return -1;
    // The product is widened first. For 7 * 3 / 2 the magnitude is (21 + 1) / 2 = 11, and the sign
    // is put back afterwards.
    long long v = (long long)number * numerator;
    // Rounds half away from zero, like the platform's own.
    long long q = (std::llabs(v) + std::llabs((long long)denominator) / 2) / std::llabs((long long)denominator);
    if ((v < 0) != (denominator < 0))
        q = -q;
    if (q > INT32_MAX || q < INT32_MIN)
        return -1;
    return (int)q;
}
