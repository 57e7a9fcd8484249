// The display adapter and DESQview, found once at start.
#pragma once

#include <cstdint>

extern uint8_t monochrome;
extern uint16_t screen_segment;
extern uint16_t screen_offset;
extern uint16_t dv_present;

// The display fields as before DETECT_DISPLAY.
void reset_display();
void DETECT_DISPLAY();
uint16_t DV_DETECT();
uint16_t VIDEO_BUFFER(uint16_t segment);

// DESQview's API: switch to its stack, call the function, switch back.
void DV_API(uint16_t function);
