// The platform layer, whole. The program includes this (or the area headers) and
// never SDL, FreeType or fontconfig directly.
#pragma once

#include "platform/types.h"
#include "platform/memory.h"
#include "platform/rect.h"
#include "platform/lifecycle.h"
#include "platform/window.h"
#include "platform/message.h"
#include "platform/input.h"
#include "platform/gdi.h"
#include "platform/font.h"
#include "platform/codepage.h"
#include "platform/display.h"
#include "platform/file.h"
#include "platform/profile.h"
#include "platform/thread.h"
#include "platform/system.h"
