// Object show and hide effects inside the effects folder: the animations, the mask-wipe
// engine's drawing result, and the services the launchers call (replaceable by tests).
#pragma once

#include <cstdint>

#include "core/document/records.h"
#include "platform/types.h"

// ---- Mask wipe and cross-fade ----------------------------------------------------------------
// The engines behind DoMaskEffectCore(24) and CrossFadeBlock(24) for 4 or 3 bytes a pixel.
// 1 when the rectangle ends showing the new picture; 0 when nothing was drawn (engine not
// ready, no mask picture, no memory).
int RunMaskWipe(HDC target, const EffectDescriptor *effect, const uint8_t *fresh, int x, int y, int w, int h,
                int bytesPerPixel);
int RunCrossFade(HDC target, const EffectDescriptor *effect, const uint8_t *fresh, int x, int y, int w, int h,
                 int bytesPerPixel);

// ---- Built-in animations (codes -26..-2; any other code is a plain copy) -----------------
void RunObjectShowAnimation(HDC target, int x, int y, HDC source, int sx, int sy, int w, int h,
                            const EffectDescriptor *effect);
void RunObjectHideAnimation(HDC target, int x, int y, HDC background, HDC old, int sx, int sy, int w, int h,
                            const EffectDescriptor *effect);

// ---- What the launchers call -----------------------------------------------------------------
struct ObjectEffectServices {
    int (*busyChannels)(int all);
    int (*playSoundOnce)(SoundRecord *record, int code, int parameter);
    int (*playSoundDelayed)(SoundRecord *record, int loop, int code, int parameter);
    void (*sleep)(DWORD milliseconds);
    int (*waitTrigger)(EffectTrigger *trigger);
    int (*random)();
};
// The sound engine, Sleep, the playout's trigger wait and the runtime generator.
ObjectEffectServices DefaultObjectEffectServices();
// Test-only: replaces the services (null restores the defaults).
void SetObjectEffectServices(const ObjectEffectServices *services);
// The built-in code that a random code (minus code ending in 99) stands for, else the code.
int PickObjectAnimationCode(int code, int random);
