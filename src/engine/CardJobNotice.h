// The card jobs' request for a message box: posted to the notify window
// (wParam = the engine control, lParam = the string-table id of the text,
// shown with the information icon), since a job thread shows no window.
#pragma once

#include <cstdint>

constexpr uint32_t WM_JOB_NOTICE = 8046;
// "Make sure the disk capacity is adequate !!": a save that could not write.
constexpr intptr_t JOB_NOTICE_DISK_FULL = 353;
