#include "oslayer/x11/x11_keys.h"

#include <X11/keysym.h>

namespace orvane::os::linux_backend::x11 {

namespace {

struct Pair {
    KeySym sym;
    unsigned vk;
};
// The first symbol of a virtual key is the one it is pressed with.
constexpr Pair kKeys[] = {
    {XK_BackSpace, 0x08}, {XK_Tab, 0x09},       {XK_ISO_Left_Tab, 0x09}, {XK_Return, 0x0D},  {XK_KP_Enter, 0x0D},
    {XK_Escape, 0x1B},    {XK_space, 0x20},     {XK_Prior, 0x21},        {XK_Next, 0x22},    {XK_End, 0x23},
    {XK_Home, 0x24},      {XK_Left, 0x25},      {XK_Up, 0x26},           {XK_Right, 0x27},   {XK_Down, 0x28},
    {XK_Insert, 0x2D},    {XK_Delete, 0x2E},    {XK_Shift_L, 0xA0},      {XK_Shift_R, 0xA1}, {XK_Control_L, 0xA2},
    {XK_Control_R, 0xA3}, {XK_Alt_L, 0xA4},     {XK_Meta_L, 0xA4},       {XK_Alt_R, 0xA5},   {XK_Meta_R, 0xA5},
    {XK_Super_L, 0x5B},   {XK_Hyper_L, 0x5B},   {XK_Super_R, 0x5C},      {XK_Hyper_R, 0x5C},
};

}  // namespace

unsigned vk_of_keysym(KeySym sym) {
    if (sym >= XK_a && sym <= XK_z) return 0x41u + static_cast<unsigned>(sym - XK_a);
    if (sym >= XK_A && sym <= XK_Z) return 0x41u + static_cast<unsigned>(sym - XK_A);
    if (sym >= XK_0 && sym <= XK_9) return 0x30u + static_cast<unsigned>(sym - XK_0);
    if (sym >= XK_F1 && sym <= XK_F24) return 0x70u + static_cast<unsigned>(sym - XK_F1);
    for (const Pair& p : kKeys)
        if (p.sym == sym) return p.vk;
    return ORDINARY_VK;
}

KeySym keysym_of_vk(unsigned vk) {
    if (vk >= 0x41 && vk <= 0x5A) return XK_a + (vk - 0x41);
    if (vk >= 0x30 && vk <= 0x39) return XK_0 + (vk - 0x30);
    if (vk >= 0x70 && vk <= 0x87) return XK_F1 + (vk - 0x70);
    switch (vk) {
        case 0x10: return XK_Shift_L;
        case 0x11: return XK_Control_L;
        case 0x12: return XK_Alt_L;
        default: break;
    }
    for (const Pair& p : kKeys)
        if (p.vk == vk) return p.sym;
    return NoSymbol;
}

}  // namespace orvane::os::linux_backend::x11
