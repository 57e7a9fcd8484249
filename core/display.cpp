/*
 * Finds the screen segment and whether DESQview is present, and keeps both in globals.
 * DETECT_DISPLAY chooses a segment by adapter, then VIDEO_BUFFER asks for a replacement if
 * DV_DETECT found DESQview.
 */
#include "core/display.h"

#include "platform/platform.h"

uint8_t monochrome = 0;
uint16_t screen_segment = 0xB800;
uint16_t screen_offset = 0;
uint16_t dv_present = 0;

void reset_display() {
    monochrome = 0;
    screen_segment = 0xB800;
    screen_offset = 0;
    dv_present = 0;
}

void DETECT_DISPLAY() {
    uint16_t equipment = platform::bios_equipment_list();
    // Both bits of 0x30 must be set for monochrome: 0x30 selects segment 0xB000, while 0x20
    // selects 0xB800.
    if ((equipment & 0x30) == 0x30) {
        screen_segment = 0xB000;
        monochrome = 1;
    } else {
        screen_segment = 0xB800;
        monochrome = 0;
    }
    screen_segment = VIDEO_BUFFER(screen_segment);
    screen_offset = 0;
}

uint16_t DV_DETECT() {
    dv_present = 0;
    platform::DesqviewReply reply = platform::desqview_check();
    if (reply.al == 0xFF) return 0;
    dv_present = 1;
    return reply.bx;
}

uint16_t VIDEO_BUFFER(uint16_t segment) {
    DV_DETECT();
    if (!dv_present) return segment;
    return platform::video_buffer_segment(segment);
}

void DV_API(uint16_t function) {
    platform::desqview_interrupt(0x101A);
    platform::desqview_interrupt(function);
    platform::desqview_interrupt(0x1025);
}
